#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Service.h"
#include "Platform/Views.h"

namespace platform {

// What a menu item hands its action: nothing, a string, an integer or a double.
using MenuValue = std::variant<std::monostate, std::string, std::int64_t, double>;

struct Menu;

// One menu item as a value. A menu is rebuilt whole on every change, so items
// are plain data; the backend renders the tree and calls `action` on a click.
struct MenuItem {
  // The item's stable action id ("restore", "language.set"): what code and
  // tests find it by, whatever its title says. Empty for separators.
  std::string identifier;
  std::string title;
  bool isSeparator = false;
  bool enabled = true;
  bool checked = false;
  // A title colour (the accent colour of the active profile).
  SystemColor titleColor = SystemColor::none;
  // "q" with `commandModifier` for Quit; empty for none.
  std::string keyEquivalent;
  bool commandModifier = false;
  MenuValue represented;
  std::function<void(const MenuItem&)> action;
  std::shared_ptr<Menu> submenu;
  // Shown while the pointer rests on the item; empty for none.
  std::string toolTip;

  static MenuItem separator() {
    MenuItem item;
    item.isSeparator = true;
    return item;
  }
  const std::string* representedString() const { return std::get_if<std::string>(&represented); }
  const std::int64_t* representedInteger() const { return std::get_if<std::int64_t>(&represented); }
  const double* representedDouble() const { return std::get_if<double>(&represented); }
};

struct Menu {
  std::vector<MenuItem> items;
  bool autoenablesItems = true;
};

class StatusItem;

// The system status bar, its items and their menus. Main thread only.
class StatusBar : public Service<StatusBar> {
 public:
  static constexpr double variableLength = -1;
  virtual ~StatusBar() = default;
  virtual std::shared_ptr<StatusItem> statusItem(double length) = 0;
  // The item's image, title, menu, tool tip or busy state changed.
  virtual void itemDidChange(StatusItem& item) = 0;
  // Shows a short message for a few seconds at the app's status item (the
  // first one; nothing while there is none): the feedback where the desktop
  // shows no notifications.
  virtual void showMessage(const std::string& title, const std::string& body) = 0;
};

// The item in the menu bar: an image or a title, and its menu.
class StatusItem {
 public:
  explicit StatusItem(StatusBar& bar) : bar_(bar) {}

  void setImage(std::optional<Image> image) {
    image_ = std::move(image);
    bar_.itemDidChange(*this);
  }
  const std::optional<Image>& image() const { return image_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    bar_.itemDidChange(*this);
  }
  const std::string& title() const { return title_; }
  void setMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    bar_.itemDidChange(*this);
  }
  const std::shared_ptr<Menu>& menu() const { return menu_; }
  void setToolTip(std::string toolTip) {
    toolTip_ = std::move(toolTip);
    bar_.itemDidChange(*this);
  }
  const std::string& toolTip() const { return toolTip_; }
  // While the app works (a switch, a save) the item looks busy: an animated icon.
  void setBusy(bool busy) {
    busy_ = busy;
    bar_.itemDidChange(*this);
  }
  bool isBusy() const { return busy_; }
  void setAutosaveName(std::string name) { autosaveName_ = std::move(name); }
  const std::string& autosaveName() const { return autosaveName_; }

 private:
  StatusBar& bar_;
  std::optional<Image> image_;
  std::string title_;
  std::shared_ptr<Menu> menu_;
  std::string toolTip_;
  bool busy_ = false;
  std::string autosaveName_;
};

}  // namespace platform
