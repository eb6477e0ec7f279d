#pragma once

#include <QImage>
#include <QTransform>

#include <map>
#include <string>
#include <utility>

#include "Platform/Sim/View/MacScene.h"

class QPainter;

namespace sim::view {

// Draws a scene as a person sees the Mac: desktop pictures, icons, windows in
// their stacking order, the menu bar, the Dock and the notification banners.
// One painter serves the live view and the PNG pictures. It keeps the desktop
// pictures scaled to the device, so a frame that changes only a window or an
// icon costs no picture scaling.
class MacPainter {
 public:
  // `toDevice` maps the Mac's top-left points to the device (scale and offset).
  void paint(QPainter& painter, const Scene& scene, const QTransform& toDevice);

 private:
  const QImage& wallpaper(const std::string& path, QSize size);
  const QImage* thumbnail(const std::string& path);

  struct Cached {
    qint64 modified = 0;
    QImage image;
    bool used = false;  // by the frame being drawn
  };
  std::map<std::pair<std::string, std::pair<int, int>>, Cached> wallpapers_;
  std::map<std::string, Cached> thumbnails_;
};

// Reads an image by its content, whatever its name says (the demo's .heic
// pictures hold PNG data). A null image when it cannot be read.
QImage readImage(const std::string& path);

}  // namespace sim::view
