#pragma once

#include <memory>
#include <vector>

#include "Platform/StatusBar.h"

class QMenu;
class QWidget;

namespace qtbackend {

// The status item is a tray icon where the desktop has a tray; elsewhere a
// small always-on-top bar window showing the item's image or title that
// opens the same menu on a click.
class QtStatusBar final : public platform::StatusBar {
 public:
  QtStatusBar();
  ~QtStatusBar() override;

  std::shared_ptr<platform::StatusItem> statusItem(double length) override;
  // Coalesced: the item is shown anew once the event loop gets to it.
  void itemDidChange(platform::StatusItem& item) override;

  // The item's rendered menu, after pending changes were applied.
  QMenu* menu(const platform::StatusItem& item);
  // The bar window standing in for a missing tray, after pending changes.
  QWidget* barWindow(const platform::StatusItem& item);

 private:
  class ItemMirror;
  ItemMirror* find(const platform::StatusItem& item) const;
  std::vector<std::unique_ptr<ItemMirror>> items_;
};

}  // namespace qtbackend
