#include "Platform/Sim/View/MacScene.h"

#include <algorithm>

namespace sim::view {

namespace {

constexpr double bannerWidth = 340, bannerHeight = 66, bannerGap = 8;
constexpr std::size_t maxBanners = 4;

double menuBarHeight(const Screen& main) {
  const Frame& f = main.frame;
  const Frame& v = main.visibleFrame;
  double height = (f.y + f.h) - (v.y + v.h);
  return v.w > 0 && height > 0 && height < f.h / 4 ? height : 25;
}

// The Dock shows the Finder first, then the installed apps that have a Dock
// icon, then whatever else runs with one.
std::vector<DockTile> dockTiles(const Mac& mac) {
  std::vector<DockTile> tiles;
  auto add = [&](const std::string& name, const std::string& bundleID) {
    for (const auto& tile : tiles)
      if (tile.bundleID == bundleID && tile.name == name) return;
    DockTile tile;
    tile.name = name;
    tile.bundleID = bundleID;
    const RunningApp* running = bundleID.empty() ? mac.runningByName(name) : mac.runningByBundleID(bundleID);
    if (running) {
      tile.pid = running->pid;
      tile.hidden = running->hidden;
    }
    tiles.push_back(tile);
  };
  for (const auto& app : mac.installed)
    if (app.bundleID == "com.apple.finder") add(app.name, app.bundleID);
  for (const auto& app : mac.running)
    if (app.bundleID == "com.apple.finder") add(app.name, app.bundleID);
  for (const auto& app : mac.installed)
    if (app.policy == "regular") add(app.name, app.bundleID);
  for (const auto& app : mac.running)
    if (app.policy == "regular") add(app.name, app.bundleID);
  return tiles;
}

void placeDock(Scene& scene, const Mac& mac, const QRectF& main) {
  const double tile = std::clamp(mac.dock.tilesize, 16, 128);
  const double pad = std::max(3.0, tile * 0.12);
  const auto count = static_cast<double>(scene.tiles.size());
  const double length = count * tile + (count + 1) * pad, thickness = tile + 2 * pad;
  const std::string& side = mac.dock.orientation;
  if (side == "left" || side == "right") {
    double x = side == "left" ? main.left() + 4 : main.right() - 4 - thickness;
    scene.dock = QRectF(x, main.center().y() - length / 2, thickness, length);
    for (std::size_t i = 0; i < scene.tiles.size(); ++i)
      scene.tiles[i].rect = QRectF(x + pad, scene.dock.top() + pad + static_cast<double>(i) * (tile + pad), tile, tile);
  } else {
    double y = main.bottom() - 4 - thickness;
    scene.dock = QRectF(main.center().x() - length / 2, y, length, thickness);
    for (std::size_t i = 0; i < scene.tiles.size(); ++i)
      scene.tiles[i].rect =
          QRectF(scene.dock.left() + pad + static_cast<double>(i) * (tile + pad), y + pad, tile, tile);
  }
  scene.dockOrientation = side == "left" || side == "right" ? side : "bottom";
}

}  // namespace

QRectF topLeftRect(const Mac& mac, const Frame& frame) {
  const Frame main = mac.screens.empty() ? frame : mac.screens.front().frame;
  return QRectF(frame.x - main.x, (main.y + main.h) - (frame.y + frame.h), frame.w, frame.h);
}

Scene layout(const Mac& mac, const std::vector<DesktopItem>& items, const SceneOptions& options) {
  Scene scene;
  scene.dark = mac.system.dark;
  scene.clock = options.clock;
  scene.iconSize = std::clamp(mac.finder.desktopView.iconSize, 16, 128);
  scene.volume = mac.system.volume.output;
  scene.muted = mac.system.volume.muted;
  scene.brightness = mac.system.brightness;
  scene.doNotDisturb = mac.system.doNotDisturb;
  if (!mac.wifi.interfaces.empty()) {
    scene.wifiOn = mac.wifi.interfaces.front().power;
    scene.ssid = mac.joinedSSID(mac.wifi.interfaces.front().name);
  }
  scene.cable = mac.cableConnected();
  if (mac.screens.empty()) return scene;

  for (std::size_t i = 0; i < mac.screens.size(); ++i) {
    SceneScreen screen;
    screen.number = static_cast<int>(i) + 1;
    screen.rect = topLeftRect(mac, mac.screens[i].frame);
    if (i < mac.desktops.size()) screen.picture = mac.desktops[i].picture;
    scene.bounds = scene.bounds.united(screen.rect);
    scene.screens.push_back(screen);
  }
  const QRectF main = scene.screens.front().rect;
  scene.menuBar = QRectF(main.left(), main.top(), main.width(), menuBarHeight(mac.screens.front()));
  const RunningApp* front = mac.runningByPid(mac.frontmost);
  scene.menuApp = QString::fromStdString(front ? front->name : "Finder");

  const double size = scene.iconSize;
  const double labelWidth = std::max(size + 36, 96.0);
  for (const auto& item : items) {
    SceneIcon icon;
    icon.item = item;
    icon.image = QRectF(item.position.x - size / 2, item.position.y - size / 2, size, size);
    icon.label = QRectF(item.position.x - labelWidth / 2, icon.image.bottom() + 3, labelWidth, 32);
    icon.opacity = item.hidden ? 0.4 : 1;
    scene.icons.push_back(std::move(icon));
  }

  // Back to front: the other apps in launch order, the frontmost one on top;
  // each app's first window is its front one.
  std::vector<const RunningApp*> order;
  for (const auto& app : mac.running)
    if (app.pid != mac.frontmost) order.push_back(&app);
  if (front) order.push_back(front);
  for (const RunningApp* app : order) {
    if (app->hidden) continue;
    for (std::size_t i = app->windows.size(); i-- > 0;) {
      const Window& w = app->windows[i];
      if (!w.visible || w.w <= 0 || w.h <= 0) continue;
      SceneWindow window;
      window.pid = app->pid;
      window.index = i;
      window.appName = app->name;
      window.bundleID = app->bundleID;
      window.window = w;
      window.frame = QRectF(w.x, w.y, w.w, w.h);
      window.key = app == front && i == 0;
      window.browser = Mac::isBrowser(app->bundleID);
      window.finder = app->bundleID == "com.apple.finder";
      scene.windows.push_back(std::move(window));
    }
  }

  scene.tiles = dockTiles(mac);
  if (!mac.dock.autohide || options.revealDock) placeDock(scene, mac, main);
  else scene.tiles.clear();

  for (std::size_t i = 0; i < options.banners.size() && i < maxBanners; ++i) {
    double top = scene.menuBar.bottom() + 10 + static_cast<double>(i) * (bannerHeight + bannerGap);
    scene.banners.push_back(
        Banner{options.banners[i], QRectF(main.right() - bannerWidth - 12, top, bannerWidth, bannerHeight)});
  }

  const auto prompts = pendingPrompts(mac);
  if (!prompts.empty()) {
    constexpr double promptWidth = 300, promptHeight = 210, buttonHeight = 28;
    PromptDialog dialog;
    dialog.prompt = prompts.front();
    dialog.waiting = prompts.size() - 1;
    dialog.rect =
        QRectF(main.center().x() - promptWidth / 2, main.top() + main.height() * 0.22, promptWidth, promptHeight);
    const double buttonWidth = (promptWidth - 16 * 2 - 8) / 2;
    const double buttonTop = dialog.rect.bottom() - 16 - buttonHeight;
    dialog.refuse = QRectF(dialog.rect.left() + 16, buttonTop, buttonWidth, buttonHeight);
    dialog.accept = QRectF(dialog.refuse.right() + 8, buttonTop, buttonWidth, buttonHeight);
    scene.prompt = dialog;
  }
  return scene;
}

Hit hitTest(const Scene& scene, QPointF point) {
  using Kind = Hit::Kind;
  // The system's prompt is modal: a click elsewhere on its screen does nothing.
  if (scene.prompt) {
    if (scene.prompt->refuse.contains(point)) return {Kind::promptRefuse, 0};
    if (scene.prompt->accept.contains(point)) return {Kind::promptAccept, 0};
    if (scene.prompt->rect.contains(point)) return {Kind::prompt, 0};
  }
  for (std::size_t i = 0; i < scene.banners.size(); ++i)
    if (scene.banners[i].rect.contains(point)) return {Kind::banner, i};
  if (scene.menuBar.contains(point)) return {Kind::menuBar, 0};
  if (scene.dock.contains(point)) {
    for (std::size_t i = 0; i < scene.tiles.size(); ++i)
      if (scene.tiles[i].rect.contains(point)) return {Kind::dockTile, i};
    return {Kind::nothing, 0};
  }
  for (std::size_t i = scene.windows.size(); i-- > 0;) {
    const SceneWindow& w = scene.windows[i];
    if (!w.frame.contains(point)) continue;
    if (w.corner().contains(point)) return {Kind::resize, i};
    if (w.titleBar().contains(point)) return {Kind::titleBar, i};
    return {Kind::window, i};
  }
  for (std::size_t i = scene.icons.size(); i-- > 0;)
    if (scene.icons[i].image.contains(point) || scene.icons[i].label.contains(point)) return {Kind::icon, i};
  for (std::size_t i = 0; i < scene.screens.size(); ++i)
    if (scene.screens[i].rect.contains(point)) return {Kind::desktop, i};
  return {};
}

}  // namespace sim::view
