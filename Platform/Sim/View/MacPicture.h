#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "Platform/Sim/View/MacPainter.h"
#include "Platform/Sim/View/MacScene.h"

namespace sim::view {

// The menu bar clock's text for now ("Wed 30 Dec 09:41").
QString clockText();

// The Mac's desktop folder items and the scene of `mac` as it stands.
Scene sceneOf(const Mac& mac, const std::string& desktopFolder, const SceneOptions& options);

struct PictureOptions {
  int screen = 0;       // 1-based; 0 draws the whole arrangement
  double scale = 1;     // device pixels per point
  QString clock;        // empty: now
  bool banner = false;  // show the last delivered notification as a banner
};

// The drawing of `mac` as an image; null (with `error` set) when there is
// nothing to draw or the screen does not exist.
QImage picture(const Mac& mac, const std::string& desktopFolder, const PictureOptions& options, std::string& error);

// Draws the part `area` of `scene` at `scale` into a fresh image.
QImage render(const Scene& scene, const QRectF& area, double scale, MacPainter& painter);

}  // namespace sim::view
