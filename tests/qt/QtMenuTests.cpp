#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QPalette>
#include <QStyleOptionMenuItem>
#include <QtTest/QTest>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "Platform/Qt/QtMenu.h"
#include "Platform/Qt/QtPlatform.h"
#include "QtTestSupport.h"

using namespace platform;

namespace {

MenuItem item(
    std::string title, std::function<void(const MenuItem&)> action = [](const MenuItem&) {}) {
  MenuItem result;
  result.identifier = "id " + title;
  result.title = std::move(title);
  result.action = std::move(action);
  return result;
}

std::shared_ptr<Menu> sampleMenu(std::vector<std::string>* clicked = nullptr) {
  auto record = [clicked](const MenuItem& chosen) {
    if (clicked && chosen.representedString()) clicked->push_back(*chosen.representedString());
  };
  auto interval = std::make_shared<Menu>();
  MenuItem half = item("30 minutes", record);
  half.represented = std::string("30");
  interval->items.push_back(half);
  MenuItem hour = item("1 hour", record);
  hour.checked = true;
  interval->items.push_back(hour);

  auto menu = std::make_shared<Menu>();
  MenuItem home = item("▶︎ 🏠 Home", record);
  home.represented = std::string("Home");
  home.titleColor = SystemColor::accent;
  menu->items.push_back(home);
  MenuItem office = item("▶︎ Office & Co", record);
  office.represented = std::string("Office & Co");
  office.enabled = false;
  menu->items.push_back(office);
  menu->items.push_back(MenuItem::separator());
  MenuItem hotkeys = item("⌨️ Shortcuts", record);
  hotkeys.checked = true;
  menu->items.push_back(hotkeys);
  MenuItem settings = item("⚙️ Settings", nullptr);
  settings.submenu = interval;
  menu->items.push_back(settings);
  menu->items.push_back(item("(no profiles available)", nullptr));
  MenuItem quit = item("Quit", record);
  quit.keyEquivalent = "q";
  quit.commandModifier = true;
  menu->items.push_back(quit);
  return menu;
}

// Compares a rendered menu with its tree, level by level.
void expectRendered(const QMenu& rendered, const Menu& tree) {
  auto actions = rendered.actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(tree.items.size()));
  for (std::size_t i = 0; i < tree.items.size(); ++i) {
    const MenuItem& expected = tree.items[i];
    QAction* action = actions[static_cast<qsizetype>(i)];
    SCOPED_TRACE(expected.title);
    EXPECT_EQ(action->isSeparator(), expected.isSeparator);
    if (expected.isSeparator) continue;
    EXPECT_EQ(qtbackend::modelTitle(*action), qtbackend::qt(expected.title));
    EXPECT_EQ(action->objectName(), qtbackend::qt(expected.identifier));
    EXPECT_EQ(action->isChecked(), expected.checked);
    EXPECT_EQ(action->isEnabled(), expected.enabled && (expected.action || expected.submenu));
    EXPECT_EQ(action->menu() != nullptr, expected.submenu != nullptr);
    if (expected.submenu && action->menu()) expectRendered(*action->menu(), *expected.submenu);
  }
}

}  // namespace

TEST(QtMenu, RenderedMenuHasTheTreesTitlesCheckMarksAndEnabledStates) {
  qtbackend::QtPlatform qt;
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  auto tree = sampleMenu();
  statusItem->setMenu(tree);
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  ASSERT_NE(rendered, nullptr);
  expectRendered(*rendered, *tree);
  // Command-Q is Ctrl+Q here.
  EXPECT_EQ(rendered->actions().back()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(QtMenu, ClickingARenderedItemRunsItsActionWithItsValue) {
  qtbackend::QtPlatform qt;
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  std::vector<std::string> clicked;
  statusItem->setMenu(sampleMenu(&clicked));
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  rendered->actions().front()->trigger();
  rendered->actions()[4]->menu()->actions()[0]->trigger();
  // A disabled item does nothing.
  rendered->actions()[1]->trigger();
  EXPECT_EQ(clicked, (std::vector<std::string>{"Home", "30"}));
}

TEST(QtMenu, AnActionThatRebuildsTheMenuReplacesItWhileItIsOpen) {
  qtbackend::QtPlatform qt;
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  auto menu = std::make_shared<Menu>();
  // As every handler does: the menu is rebuilt from inside the click.
  menu->items.push_back(item("Rebuild", [&](const MenuItem&) {
    auto rebuilt = std::make_shared<Menu>();
    rebuilt->items.push_back(item("First"));
    rebuilt->items.push_back(item("Second"));
    statusItem->setMenu(rebuilt);
  }));
  statusItem->setMenu(menu);
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  rendered->popup(QPoint(20, 20));
  rendered->actions().front()->trigger();
  rendered->popup(QPoint(20, 20));
  qt.processEvents();
  ASSERT_EQ(rendered->actions().size(), 2);
  EXPECT_EQ(rendered->actions()[1]->text(), "Second");
  EXPECT_TRUE(rendered->isVisible());
  rendered->hide();
}

TEST(QtMenu, TheActiveProfileIsDrawnInTheAccentColour) {
  qtbackend::QtPlatform qt;
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  auto menu = std::make_shared<Menu>();
  MenuItem active = item("▶︎ Office");
  active.titleColor = SystemColor::accent;
  menu->items.push_back(active);
  menu->items.push_back(item("▶︎ Office"));
  statusItem->setMenu(menu);
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  rendered->resize(rendered->sizeHint());
  QImage picture = rendered->grab().toImage();
  QColor accent = qtbackend::systemColor(SystemColor::accent);
  QRect first = rendered->actionGeometry(rendered->actions()[0]);
  QRect second = rendered->actionGeometry(rendered->actions()[1]);
  EXPECT_GT(qttest::pixelsNear(picture, first, accent), 10);
  EXPECT_EQ(qttest::pixelsNear(picture, second, accent), 0);
}

TEST(QtStatusBar, WithoutATrayABarWindowShowsTheTitleAndOpensTheMenu) {
  qtbackend::QtPlatform qt;
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  statusItem->setTitle("🗂");
  statusItem->setMenu(sampleMenu());
  QWidget* bar = qt.statusBar.barWindow(*statusItem);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  Qt::WindowFlags flags = bar->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  auto* label = bar->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "🗂");
  QTest::mouseClick(bar, Qt::LeftButton);
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  EXPECT_TRUE(rendered->isVisible());
  rendered->hide();

  // An icon replaces the title.
  QString iconPath = QDir::temp().filePath("kivora-status-icon.png");
  QImage picture(36, 36, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  ASSERT_TRUE(picture.save(iconPath, "PNG"));
  statusItem->setImage(Image::load(qtbackend::utf8(iconPath)));
  qt.statusBar.barWindow(*statusItem);
  EXPECT_FALSE(label->pixmap().isNull());
  EXPECT_EQ(label->pixmap().height(), 18);
  QFile::remove(iconPath);
}

// A window manager may still be moving the bar when it is clicked: the menu opens under the
// bar where the click landed, and the bar, never the active window, shows its tool tip.
TEST(QtStatusBar, TheBarsMenuOpensWhereItWasClickedAndItsToolTipShows) {
  qtbackend::QtPlatform qt;
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  auto statusItem = qt.statusBar.statusItem(StatusBar::variableLength);
  statusItem->setTitle("🗂");
  statusItem->setToolTip("Switching to 'Home' …");
  statusItem->setMenu(sampleMenu());
  QWidget* bar = qt.statusBar.barWindow(*statusItem);
  ASSERT_NE(bar, nullptr);

  const QPoint local(4, 3), screen(bar->mapToGlobal(QPoint(0, 0)) + QPoint(-300, 40) + local);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(screen), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QMenu* rendered = qt.statusBar.menu(*statusItem);
  ASSERT_TRUE(rendered->isVisible());
  EXPECT_EQ(rendered->pos(), screen - local + QPoint(0, bar->height()));
  rendered->hide();

  ASSERT_FALSE(bar->isActiveWindow());
  QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(bar, &hover);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Switching to 'Home' …");
  QToolTip::hideText();
}

namespace {

// The protected style option, as the menu hands it to the style.
struct MenuProbe : qtbackend::MenuView {
  QStyleOptionMenuItem option(QAction* action) const {
    QStyleOptionMenuItem result;
    initStyleOption(&result, action);
    return result;
  }
};

// The leftmost dark pixel of each row right of `from`: where its name starts.
std::vector<int> nameStarts(QMenu& menu, int from) {
  QImage picture = menu.grab().toImage();
  std::vector<int> starts;
  for (QAction* action : menu.actions()) {
    QRect row = menu.actionGeometry(action);
    int start = -1;
    for (int x = from; x < row.right() && start < 0; ++x)
      for (int y = row.top() + 2; y < row.bottom() - 2; ++y)
        if (qGray(picture.pixel(x, y)) < 100) {
          start = x;
          break;
        }
    starts.push_back(start);
  }
  return starts;
}

}  // namespace

// Symbols of any width sit in a column of their own; the names start in one
// line and are what a screen reader hears.
TEST(QtMenu, LeadingSymbolsGoIntoAColumnAndTheNamesLineUp) {
  qtbackend::QtPlatform qt;
  platform::Menu tree;
  for (const char* title : {"😴 Restore after sleep", "✏️ Edit profile", "ℹ️ Auto restore: off",
                            "⌨ Shortcuts ⌘^1–9", "▶︎ 🏠 Home", "Quit"})
    tree.items.push_back(item(title));
  tree.items[1].checked = true;
  qtbackend::MenuView menu;
  qtbackend::renderMenu(menu, tree);
  menu.ensurePolished();
  menu.resize(menu.sizeHint());
  QStringList names;
  for (QAction* action : menu.actions()) names.push_back(action->text());
  EXPECT_EQ(names, (QStringList{"Restore after sleep", "Edit profile", "Auto restore: off",
                                QString::fromUtf8("Shortcuts ⌘^1–9"), "Home", "Quit"}));
  EXPECT_EQ(qtbackend::modelTitle(*menu.actions()[4]), QString::fromUtf8("▶︎ 🏠 Home"));
  // Right of the symbol column (the check mark, then two symbols).
  std::vector<int> starts = nameStarts(menu, 22 + 2 * 22);
  ASSERT_EQ(starts.size(), 6u);
  for (int start : starts) {
    EXPECT_GT(start, 0);
    EXPECT_LE(std::abs(start - starts.front()), 3) << "names start at " << testing::PrintToString(starts);
  }
  EXPECT_TRUE(menu.actions()[1]->isChecked());
}

TEST(QtMenu, AVeryLongNameIsShortenedInTheMiddleWithTheWholeTitleAsToolTip) {
  qtbackend::QtPlatform qt;
  const std::string name = "Project " + std::string(220, 'x') + " final";
  platform::Menu tree;
  tree.items.push_back(item("▶︎ 🏠 " + name));
  tree.items.push_back(item("Quit"));
  qtbackend::MenuView menu;
  qtbackend::renderMenu(menu, tree);
  QAction* profile = menu.actions()[0];
  EXPECT_TRUE(profile->text().startsWith("Project xx"));
  EXPECT_TRUE(profile->text().endsWith("xx final"));
  EXPECT_TRUE(profile->text().contains(QChar(0x2026)));
  EXPECT_EQ(profile->toolTip(), qtbackend::qt("▶︎ 🏠 " + name));
  EXPECT_EQ(qtbackend::modelTitle(*profile), qtbackend::qt("▶︎ 🏠 " + name));
  EXPECT_LT(menu.sizeHint().width(), qtbackend::maximumTitleWidth + 160);
  EXPECT_TRUE(menu.toolTipsVisible());
  // A short name keeps no tool tip of its own.
  EXPECT_EQ(menu.actions()[1]->toolTip(), "Quit");

  // An item's own tool tip is shown as it is.
  tree.items[1].toolTip = "Private windows cannot be reopened.";
  qtbackend::renderMenu(menu, tree);
  EXPECT_EQ(menu.actions()[1]->toolTip(), "Private windows cannot be reopened.");
}

TEST(QtMenu, TheQuitShortcutIsNamedInTheInterfaceLanguage) {
  qtbackend::QtPlatform qt;
  auto tree = sampleMenu();
  MenuProbe menu;
  qtbackend::renderMenu(menu, *tree);
  QAction* quit = menu.actions().back();
  for (auto [language, shown] : {std::pair{"de", "Strg+Q"}, std::pair{"en", "Ctrl+Q"}}) {
    qt.application.setInterfaceLanguage(language);
    EXPECT_TRUE(menu.option(quit).text.endsWith(QStringLiteral("\t") + shown)) << menu.option(quit).text.toStdString();
  }
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}
