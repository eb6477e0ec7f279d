#include "Platform/Sim/View/MacPicture.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace sim::view {

QString clockText() { return QLocale::c().toString(QDateTime::currentDateTime(), "ddd d MMM HH:mm"); }

Scene sceneOf(const Mac& mac, const std::string& desktopFolder, const SceneOptions& options) {
  return layout(mac, mac.desktopItems(desktopFolder), options);
}

QImage render(const Scene& scene, const QRectF& area, double scale, MacPainter& painter) {
  QSize size(static_cast<int>(std::ceil(area.width() * scale)), static_cast<int>(std::ceil(area.height() * scale)));
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  QTransform toDevice;
  toDevice.scale(scale, scale);
  toDevice.translate(-area.left(), -area.top());
  painter.paint(p, scene, toDevice);
  p.end();
  return image;
}

QImage picture(const Mac& mac, const std::string& desktopFolder, const PictureOptions& options, std::string& error) {
  if (mac.screens.empty()) {
    error = "this Mac has no screens (kivora-sim demo creates one)";
    return {};
  }
  if (options.screen < 0 || options.screen > static_cast<int>(mac.screens.size())) {
    error =
        "no screen " + std::to_string(options.screen) + " (this Mac has " + std::to_string(mac.screens.size()) + ")";
    return {};
  }
  if (!(options.scale > 0 && options.scale <= 8)) {
    error = "the scale must be above 0 and at most 8";
    return {};
  }
  SceneOptions sceneOptions;
  sceneOptions.clock = options.clock.isEmpty() ? clockText() : options.clock;
  if (options.banner && !mac.notifications.empty() && !mac.notifications.back().silenced)
    sceneOptions.banners = {mac.notifications.back()};
  Scene scene = sceneOf(mac, desktopFolder, sceneOptions);
  QRectF area = options.screen == 0 ? scene.bounds : scene.screens[static_cast<size_t>(options.screen - 1)].rect;
  MacPainter painter;
  return render(scene, area, options.scale, painter);
}

}  // namespace sim::view
