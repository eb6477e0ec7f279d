#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/StatusBar.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qtbackend {

// The status item is a tray icon while the desktop has a tray; otherwise a
// small always-on-top bar window showing the item's image or title that opens
// the same menu on a click. The tray is watched: when it goes, the bar takes
// over, and when it comes back, the icon returns. A busy item spins an arc
// over its icon; messages show as tray balloons or, without them, as a small
// transient label under the bar.
class QtStatusBar final : public platform::StatusBar {
 public:
  QtStatusBar();
  ~QtStatusBar() override;

  std::shared_ptr<platform::StatusItem> statusItem(double length) override;
  // Coalesced: the item is shown anew once the event loop gets to it.
  void itemDidChange(platform::StatusItem& item) override;
  void showMessage(const std::string& title, const std::string& body) override;

  // The item's rendered menu, after pending changes were applied.
  QMenu* menu(const platform::StatusItem& item);
  // The bar window while it stands in for a missing tray, after pending changes.
  QWidget* barWindow(const platform::StatusItem& item);
  // The tray icon while the item lives in the tray, after pending changes.
  QSystemTrayIcon* trayIcon(const platform::StatusItem& item);
  // The transient message label while it is up.
  QWidget* messageWindow() const;

  // Moves every item into the tray or out of it as the tray is there or not;
  // runs every two seconds and at once when called.
  void followTray();
  // Decides whether a tray exists, instead of the desktop.
  void setTrayAvailability(std::function<bool()> available);
  // Whether the tray can show messages (balloons or desktop notifications).
  void setTrayShowsMessages(std::function<bool()> shows);

 private:
  class ItemMirror;
  ItemMirror* find(const platform::StatusItem& item) const;
  std::vector<std::unique_ptr<ItemMirror>> items_;
  std::function<bool()> trayAvailable_;
  std::function<bool()> trayShowsMessages_;
  QTimer trayWatch_;
  std::unique_ptr<QWidget> message_;
  QTimer messageTimer_;
};

}  // namespace qtbackend
