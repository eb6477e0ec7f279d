#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"
#include "Platform/Sim/View/MacPainter.h"
#include "Platform/Sim/View/MacScene.h"

namespace sim::view {

// A window onto the simulated Mac. It follows mac.json and the desktop folder
// by file watching (no polling: idle, it only wakes for the menu bar clock once
// a minute) and lets a person handle the Mac with the mouse: drag icons and
// windows (resize at the corner), click a window or a Dock icon to bring it
// forward or start it, and right-click for the rest. Every change goes through
// MacState as kivora-sim's commands do, so the app sees a person at the Mac.
class MacView : public QWidget {
  Q_OBJECT

 public:
  MacView(std::string root, std::string desktopFolder, QWidget* parent = nullptr);

  // One entry of the context menu: "Wi-Fi/Join/Office" puts it in submenus.
  // Entries that name something of the Mac (a window title may be a URL) give
  // their submenus and title in `parts`, so a '/' in a name splits nothing.
  struct Action {
    QString path;
    std::function<void()> run;
    QStringList parts = {};
  };
  std::vector<Action> actionsAt(QPointF widgetPoint);

  const Scene& scene() const { return scene_; }
  const Mac& mac() const { return mac_; }
  // Mac points to widget pixels: the whole arrangement fitted into the widget.
  QTransform toWidget() const;
  QPointF toMac(QPointF widgetPoint) const;
  // A fixed clock text (the pictures of the tests); empty: the real time.
  void setClock(const QString& text);
  // How long a notification's banner stays.
  static constexpr std::chrono::milliseconds bannerTime{5000};

 signals:
  // mac.json or the desktop was read again and something changed.
  void reloaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 public:
  QSize sizeHint() const override;

 private:
  void reload();
  void watch();
  void relayout();
  void change(const std::function<void(Mac&)>& fn);
  void post(const nlohmann::json& event);
  void say(const std::string& message);
  void armBannerTimer();
  void armClockTimer();
  // A launch or quit under way changes the Mac when it comes due, with no file changing.
  void armPendingTimer();
  std::vector<std::string> hiddenItemNames() const;

  MacState state_;
  std::string desktopFolder_;
  Mac mac_;
  std::vector<DesktopItem> items_;
  Scene scene_;
  MacPainter painter_;
  // Children of the view, so that what it has running is there to see.
  QFileSystemWatcher watcher_{this};
  QTimer reloadSoon_{this};  // folds a burst of file events into one read
  QTimer bannerTimer_{this};
  QTimer clockTimer_{this};
  QTimer pendingTimer_{this};
  QString fixedClock_;
  bool revealDock_ = false;
  std::size_t notificationsSeen_ = 0;
  bool firstRead_ = true;
  struct Shown {
    Notification notification;
    std::chrono::steady_clock::time_point until;
  };
  std::vector<Shown> banners_;  // newest first

  struct Drag {
    Hit hit;
    QPointF start;  // in Mac points
    QRectF original;
    bool moved = false;
  };
  std::optional<Drag> drag_;
  bool reloadAfterDrag_ = false;
};

}  // namespace sim::view
