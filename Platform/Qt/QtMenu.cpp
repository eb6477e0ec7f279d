#include "Platform/Qt/QtMenu.h"

#include <QKeySequence>
#include <QStyleOptionMenuItem>

#include "Platform/Qt/QtConvert.h"

namespace qtbackend {

namespace {
const char* const titleColorProperty = "kivoraTitleColor";

QKeySequence keySequence(const platform::MenuItem& item) {
  QString key = qt(item.keyEquivalent).toUpper();
  // The command key is Ctrl on Linux; Qt maps Ctrl back to the command key on a Mac.
  return QKeySequence(item.commandModifier ? QStringLiteral("Ctrl+") + key : key, QKeySequence::PortableText);
}
}  // namespace

void MenuView::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  QVariant color = action ? action->property(titleColorProperty) : QVariant();
  if (!color.isValid() || !action->isEnabled()) return;
  QColor title = systemColor(static_cast<platform::SystemColor>(color.toInt()));
  if (!title.isValid()) return;
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    option->palette.setColor(role, title);
}

bool isEffectivelyEnabled(const platform::Menu& menu, const platform::MenuItem& item) {
  if (!item.enabled) return false;
  return !menu.autoenablesItems || item.action || item.submenu;
}

void renderMenu(QMenu& target, const platform::Menu& menu) {
  for (QAction* old : target.actions()) {
    target.removeAction(old);
    if (QMenu* submenu = old->menu(); submenu && submenu->parent() == &target) submenu->deleteLater();
    if (old->parent() == &target) old->deleteLater();
  }
  for (const platform::MenuItem& item : menu.items) {
    if (item.isSeparator) {
      target.addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.submenu) {
      auto* submenu = new MenuView(&target);
      renderMenu(*submenu, *item.submenu);
      action = target.addMenu(submenu);
    } else {
      action = target.addAction(QString());
      QObject::connect(action, &QAction::triggered, action, [item] {
        if (!item.action) return;
        platform::MenuItem copy = item;
        copy.action(copy);
      });
    }
    action->setText(literalTitle(item.title));
    action->setEnabled(isEffectivelyEnabled(menu, item));
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    if (item.titleColor != platform::SystemColor::none)
      action->setProperty(titleColorProperty, static_cast<int>(item.titleColor));
    if (!item.keyEquivalent.empty()) {
      action->setShortcut(keySequence(item));
      action->setShortcutVisibleInContextMenu(true);
    }
  }
}

}  // namespace qtbackend
