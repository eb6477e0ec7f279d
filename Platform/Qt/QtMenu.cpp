#include "Platform/Qt/QtMenu.h"

#include <QKeySequence>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>

#include "Platform/Qt/QtConvert.h"

namespace qtbackend {

namespace {
const char* const titleColorProperty = "kivoraTitleColor";
const char* const titleProperty = "kivoraTitle";
const char* const decorationProperty = "kivoraDecoration";
// One symbol of the column; the check mark comes first where a menu has check marks.
constexpr int symbolWidth = 22;
constexpr int checkWidth = 22;
constexpr int symbolPixelSize = 14;

std::string& shortcutLanguage() {
  static std::string language = "en";
  return language;
}

QKeySequence keySequence(const platform::MenuItem& item) {
  QString key = qt(item.keyEquivalent).toUpper();
  // The command key is Ctrl on Linux; Qt maps Ctrl back to the command key on a Mac.
  return QKeySequence(item.commandModifier ? QStringLiteral("Ctrl+") + key : key, QKeySequence::PortableText);
}

// The modifier names of a shortcut text in the interface language.
QString localizedShortcut(QString text) {
  if (shortcutLanguage() != "de") return text;
  text.replace(QStringLiteral("Ctrl+"), QStringLiteral("Strg+"));
  text.replace(QStringLiteral("Shift+"), QStringLiteral("Umschalt+"));
  return text;
}

QStringList symbolsOf(const QAction* action) {
  return action ? action->property(decorationProperty).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                : QStringList();
}

// Where the symbol column starts and how many symbols it holds, for the whole menu.
struct SymbolColumn {
  int start = 0;
  int symbols = 0;
  int width() const { return symbols == 0 ? 0 : start + symbols * symbolWidth; }
};

SymbolColumn symbolColumn(const QMenu& menu) {
  SymbolColumn column;
  bool checkable = false;
  for (const QAction* action : menu.actions()) {
    column.symbols = std::max(column.symbols, static_cast<int>(symbolsOf(action).size()));
    checkable = checkable || action->isCheckable();
  }
  column.start = checkable ? checkWidth : 4;
  return column;
}

}  // namespace

MenuView::MenuView(QWidget* parent) : QMenu(parent) { setToolTipsVisible(true); }

void MenuView::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  if (qsizetype tab = option->text.indexOf(QLatin1Char('\t')); tab >= 0)
    option->text = option->text.left(tab + 1) + localizedShortcut(option->text.mid(tab + 1));
  // The style leaves this much room left of the names; check marks and
  // symbols are drawn into it here, as the style would size its check mark
  // by the whole room.
  if (int width = symbolColumn(*this).width(); width > option->maxIconWidth) {
    option->maxIconWidth = width;
    option->checkType = QStyleOptionMenuItem::NotCheckable;
    option->checked = false;
  }
  QVariant color = action ? action->property(titleColorProperty) : QVariant();
  if (!color.isValid() || !action->isEnabled()) return;
  QColor title = systemColor(static_cast<platform::SystemColor>(color.toInt()));
  if (!title.isValid()) return;
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    option->palette.setColor(role, title);
}

void MenuView::paintEvent(QPaintEvent* event) {
  QMenu::paintEvent(event);
  SymbolColumn column = symbolColumn(*this);
  if (column.symbols == 0) return;
  QPainter painter(this);
  QFont font = this->font();
  font.setPixelSize(symbolPixelSize);
  painter.setFont(font);
  for (QAction* action : actions()) {
    QStringList symbols = symbolsOf(action);
    QRect item = actionGeometry(action);
    if (!item.intersects(event->rect())) continue;
    if (action->isChecked()) {
      QStyleOptionButton check;
      check.initFrom(this);
      check.rect = QRect(item.left() + 5, item.center().y() - 6, 13, 13);
      check.state = QStyle::State_On | (action->isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
      style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, this);
    }
    if (symbols.isEmpty()) continue;
    painter.setOpacity(action->isEnabled() ? 1.0 : 0.4);
    painter.setPen(palette().color(action == activeAction() ? QPalette::HighlightedText : QPalette::Text));
    // Right-aligned in the column, so a lone symbol sits next to the name.
    int x = item.left() + column.start + (column.symbols - static_cast<int>(symbols.size())) * symbolWidth;
    for (const QString& symbol : symbols) {
      painter.drawText(QRect(x, item.top(), symbolWidth, item.height()), Qt::AlignCenter, symbol);
      x += symbolWidth;
    }
  }
}

QString modelTitle(const QAction& action) { return action.property(titleProperty).toString(); }

bool isEffectivelyEnabled(const platform::Menu& menu, const platform::MenuItem& item) {
  if (!item.enabled) return false;
  return !menu.autoenablesItems || item.action || item.submenu;
}

void setShortcutLanguage(const std::string& code) { shortcutLanguage() = code; }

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
    // The action id, as tests and accessibility tools find the item by.
    action->setObjectName(qt(item.identifier));
    const QString title = qt(item.title);
    const DecoratedTitle split = splitDecoration(title);
    const QString name = elidedMiddle(split.name, target.font(), maximumTitleWidth);
    action->setProperty(titleProperty, title);
    action->setProperty(decorationProperty, split.decoration);
    action->setText(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
    if (!item.toolTip.empty()) action->setToolTip(qt(item.toolTip));
    else if (name != split.name) action->setToolTip(title);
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
