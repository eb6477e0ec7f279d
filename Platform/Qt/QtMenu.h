#pragma once

#include <QMenu>

#include "Platform/StatusBar.h"

namespace qtbackend {

// A menu that can draw an item's title in a system colour.
class MenuView : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// Replaces the items of `target` with those of `menu`: titles, check marks,
// enabled states, separators, submenus, title colours and key equivalents.
// A click runs the item's action with a copy of the item, as the value tree
// may be rebuilt meanwhile. Old items are deleted later, so this may run from
// one of their own handlers and while the menu is open.
void renderMenu(QMenu& target, const platform::Menu& menu);

// With automatic enabling, as on the platform, an item that can do nothing
// (no action, no submenu) is disabled.
bool isEffectivelyEnabled(const platform::Menu& menu, const platform::MenuItem& item);

}  // namespace qtbackend
