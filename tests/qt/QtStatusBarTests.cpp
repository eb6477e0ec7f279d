#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest/QTest>

#include "Platform/Qt/QtPlatform.h"
#include "QtTestSupport.h"

using namespace platform;

namespace {

std::shared_ptr<Menu> oneItemMenu() {
  auto menu = std::make_shared<Menu>();
  MenuItem quit;
  quit.title = "Quit";
  quit.action = [](const MenuItem&) {};
  menu->items.push_back(quit);
  return menu;
}

QColor accent() { return qtbackend::systemColor(SystemColor::accent); }

struct TrayDesktop {
  qtbackend::QtPlatform qt;
  bool tray = true;
  bool balloons = false;
  std::shared_ptr<StatusItem> item;

  explicit TrayDesktop(bool withTray) : tray(withTray) {
    qt.statusBar.setTrayAvailability([this] { return tray; });
    qt.statusBar.setTrayShowsMessages([this] { return balloons; });
    item = qt.statusBar.statusItem(StatusBar::variableLength);
    item->setTitle("🗂");
    item->setMenu(oneItemMenu());
  }
};

}  // namespace

TEST(QtStatusBar, TheBarTakesOverWhenTheTrayGoesAndHandsBackWhenItReturns) {
  TrayDesktop desktop(true);
  auto& bar = desktop.qt.statusBar;
  QSystemTrayIcon* tray = bar.trayIcon(*desktop.item);
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->isVisible());
  EXPECT_EQ(bar.barWindow(*desktop.item), nullptr);

  desktop.tray = false;
  bar.followTray();
  EXPECT_EQ(bar.trayIcon(*desktop.item), nullptr);
  EXPECT_FALSE(tray->isVisible());
  QWidget* window = bar.barWindow(*desktop.item);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // The menu is reachable all the while.
  QTest::mouseClick(window, Qt::LeftButton);
  QMenu* menu = bar.menu(*desktop.item);
  EXPECT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "Quit");
  menu->hide();

  desktop.tray = true;
  bar.followTray();
  EXPECT_EQ(bar.trayIcon(*desktop.item), tray);
  EXPECT_TRUE(tray->isVisible());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(bar.barWindow(*desktop.item), nullptr);
}

TEST(QtStatusBar, ABusyItemDrawsAnAccentArcAndSaysWhatRunsInItsToolTip) {
  for (bool withTray : {false, true}) {
    TrayDesktop desktop(withTray);
    auto& bar = desktop.qt.statusBar;
    auto picture = [&]() -> QImage {
      if (QSystemTrayIcon* tray = bar.trayIcon(*desktop.item)) return tray->icon().pixmap(22, 22).toImage();
      QLabel* label = bar.barWindow(*desktop.item)->findChild<QLabel*>();
      return label->pixmap().toImage();
    };
    auto toolTip = [&]() {
      if (QSystemTrayIcon* tray = bar.trayIcon(*desktop.item)) return tray->toolTip();
      return bar.barWindow(*desktop.item)->toolTip();
    };
    auto accentPixels = [&] { return qttest::pixelsOfHue(picture(), QRect(0, 0, 22, 22), accent()); };
    EXPECT_EQ(toolTip(), "Kivora");
    const int idle = accentPixels();

    desktop.item->setBusy(true);
    desktop.item->setToolTip("Switching to 'Home' …");
    EXPECT_EQ(toolTip(), QString::fromUtf8("Switching to 'Home' …"));
    EXPECT_GT(accentPixels(), idle + 20) << withTray;

    desktop.item->setBusy(false);
    desktop.item->setToolTip("");
    EXPECT_EQ(toolTip(), "Kivora");
    EXPECT_EQ(accentPixels(), idle) << withTray;
    if (!withTray) {
      EXPECT_EQ(bar.barWindow(*desktop.item)->findChild<QLabel*>()->text(), "🗂");
    }
  }
}

// Without tray balloons the message stands under the item; with them the tray shows it.
TEST(QtStatusBar, AMessageShowsUnderTheItemWhereTheTrayCannotShowIt) {
  struct Case {
    bool tray, balloons, label;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}}) {
    TrayDesktop desktop(c.tray);
    desktop.balloons = c.balloons;
    auto& bar = desktop.qt.statusBar;
    bar.showMessage("Profile 'Home' saved", "12 icons saved");
    QWidget* message = bar.messageWindow();
    EXPECT_EQ(message != nullptr, c.label) << c.tray << c.balloons;
    if (!message) continue;
    QStringList texts;
    for (auto* label : message->findChildren<QLabel*>()) texts.push_back(label->text());
    EXPECT_EQ(texts, (QStringList{"Profile 'Home' saved", "12 icons saved"}));
    if (QWidget* window = bar.barWindow(*desktop.item)) {
      EXPECT_GE(message->geometry().top(), window->geometry().bottom());
    }
    // A newer message takes the place of the old one.
    bar.showMessage("Profile 'Home'", "3 icons restored");
    EXPECT_EQ(bar.messageWindow(), message);
    EXPECT_EQ(message->findChildren<QLabel*>().front()->text(), "Profile 'Home'");
  }
}
