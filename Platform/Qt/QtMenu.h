#pragma once

#include <QMenu>
#include <string>

#include "Platform/StatusBar.h"

namespace qtbackend {

// A menu that draws an item's title in a system colour and its leading
// symbols (the emoji of "💾 Save profile …") in a column of their own, so the
// names line up whatever the symbols' widths and a screen reader hears only
// the name.
class MenuView : public QMenu {
 public:
  explicit MenuView(QWidget* parent = nullptr);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void paintEvent(QPaintEvent* event) override;
};

// Replaces the items of `target` with those of `menu`: titles, check marks,
// enabled states, separators, submenus, title colours, key equivalents and
// action ids (each action's objectName).
// A title's leading symbols go into the symbol column; a name longer than
// `maximumTitleWidth` is shortened in the middle, with the whole title as the
// item's tool tip. A click runs the item's action with a copy of the item, as
// the value tree may be rebuilt meanwhile. Old items are deleted later, so
// this may run from one of their own handlers and while the menu is open.
void renderMenu(QMenu& target, const platform::Menu& menu);
constexpr int maximumTitleWidth = 360;

// The model title an item was rendered from.
QString modelTitle(const QAction& action);

// With automatic enabling, as on the platform, an item that can do nothing
// (no action, no submenu) is disabled.
bool isEffectivelyEnabled(const platform::Menu& menu, const platform::MenuItem& item);

// The language shortcut keys are named in ("Strg+Q" in German).
void setShortcutLanguage(const std::string& code);

}  // namespace qtbackend
