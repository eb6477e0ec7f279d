#pragma once

// Where everything of the simulated Mac is drawn, worked out once per state:
// the layout the painter draws and the view's mouse hits are tested against.
// All rectangles are in the Mac's top-left points: the origin at the top left
// of the main screen, y growing downwards (System Events' and the Finder's
// coordinates), so a window's frame is its rectangle here unchanged.

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"
#include "Platform/Sim/Prompts.h"

namespace sim::view {

constexpr double titleBarHeight = 28;
constexpr double tabStripHeight = 30;
constexpr double toolbarHeight = 32;
constexpr double resizeCorner = 14;

struct SceneScreen {
  int number = 0;  // 1-based, as kivora-sim counts desktops
  QRectF rect;
  std::string picture;
};

struct SceneIcon {
  DesktopItem item;
  QRectF image;  // icon size square centred on the Finder's position
  QRectF label;
  double opacity = 1;  // hidden items shown faint when the Finder shows all files
  QRectF bounds() const { return image.united(label); }
};

struct SceneWindow {
  std::int32_t pid = 0;
  std::size_t index = 0;  // in the app's list, 0 = its front window
  std::string appName;
  std::string bundleID;
  Window window;
  QRectF frame;
  bool key = false;  // the front window of the frontmost app
  bool browser = false;
  bool finder = false;
  QRectF titleBar() const { return {frame.x(), frame.y(), frame.width(), std::min(titleBarHeight, frame.height())}; }
  QRectF corner() const {
    return {frame.right() - resizeCorner, frame.bottom() - resizeCorner, resizeCorner, resizeCorner};
  }
};

struct DockTile {
  std::string name;
  std::string bundleID;
  std::int32_t pid = 0;  // 0: not running
  bool hidden = false;
  QRectF rect;
};

struct Banner {
  Notification notification;
  QRectF rect;
};

// The system's permission prompt in front of everything, on the main screen:
// the oldest of those that are up; the others wait behind it.
struct PromptDialog {
  Prompt prompt;
  QRectF rect;
  QRectF refuse;            // the left button
  QRectF accept;            // the default button
  std::size_t waiting = 0;  // prompts behind this one
};

// What the drawing needs besides the Mac.
struct SceneOptions {
  QString clock;                      // the menu bar's clock text
  std::vector<Notification> banners;  // newest first
  bool revealDock = false;            // a Dock that hides itself shows while the pointer is at its edge
};

struct Scene {
  QRectF bounds;  // all screens
  std::vector<SceneScreen> screens;
  QRectF menuBar;   // along the main screen's top
  QString menuApp;  // the frontmost app's name
  QString clock;
  std::vector<SceneIcon> icons;
  std::vector<SceneWindow> windows;  // back to front
  QRectF dock;                       // empty while the Dock hides itself
  std::vector<DockTile> tiles;
  std::string dockOrientation;
  std::vector<Banner> banners;
  std::optional<PromptDialog> prompt;
  bool dark = false;
  int iconSize = 64;
  int volume = 0;
  bool muted = false;
  double brightness = 0;
  bool doNotDisturb = false;
  bool wifiOn = false;
  std::string ssid;
  bool cable = false;
};

Scene layout(const Mac& mac, const std::vector<DesktopItem>& items, const SceneOptions& options = {});

// Screen frames (bottom-left origin, y up) in the Mac's top-left points.
QRectF topLeftRect(const Mac& mac, const Frame& frame);

struct Hit {
  enum class Kind {
    nothing,
    desktop,
    icon,
    window,
    titleBar,
    resize,
    dockTile,
    menuBar,
    banner,
    prompt,
    promptRefuse,
    promptAccept
  };
  Kind kind = Kind::nothing;
  std::size_t index = 0;  // into icons, windows, tiles, banners or screens
};

// What is under a point, front to back.
Hit hitTest(const Scene& scene, QPointF point);

}  // namespace sim::view
