// Pictures of what a person sees: the real controller on the Qt backend and
// the demo Mac, each window written as PNG into build/screenshots/ (the
// README shows the menu and the setup dialog from there).
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextEdit>
#include <QTimer>

#include "AppFixture.h"
#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtMenu.h"
#include "Platform/Qt/QtScreenshots.h"
#include "Platform/Qt/QtWindow.h"
#include "WelcomeWindow.h"
#include "qt/QtTestSupport.h"

namespace {

std::string screenshot(const std::string& name) { return std::string(KIVORA_SCREENSHOT_DIR) + "/" + name; }

// A real picture: at least `least` in both directions and more than a handful of colours.
void expectPicture(const std::string& path, QSize least) {
  QImage image(qtbackend::qt(path));
  ASSERT_FALSE(image.isNull()) << path;
  EXPECT_GE(image.width(), least.width()) << path;
  EXPECT_GE(image.height(), least.height()) << path;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8) << path;
}

QSize sizeOf(const platform::Window& window) {
  return {static_cast<int>(window.frame().width), static_cast<int>(window.frame().height)};
}

class AppScreenshots : public QtAppFixture {
 protected:
  // The window as it stands once its background queries came back.
  void grab(platform::Window& window, const std::string& name) {
    qt.dispatch.drainBackground();
    qt.processEvents();
    ASSERT_TRUE(qtbackend::grabWindow(window, screenshot(name)));
    expectPicture(screenshot(name), sizeOf(window));
  }
};

// The status menu as it opens, and once more with its settings submenu open
// beside the settings item, as a person sees it when saving a profile.
TEST_F(AppScreenshots, StatusMenuAndItsSettings) {
  ASSERT_TRUE(delegate->statusItem && delegate->statusItem->menu());
  const platform::Menu& menu = *delegate->statusItem->menu();
  ASSERT_TRUE(qtbackend::grabMenu(menu, screenshot("menu.png")));
  expectPicture(screenshot("menu.png"), QSize(150, 120));

  qtbackend::MenuView top, settings;
  qtbackend::renderMenu(top, menu);
  auto item = std::find_if(menu.items.begin(), menu.items.end(),
                           [](const platform::MenuItem& i) { return i.identifier == "settings"; });
  ASSERT_NE(item, menu.items.end());
  ASSERT_TRUE(item->submenu);
  qtbackend::renderMenu(settings, *item->submenu);
  QAction* opened = nullptr;
  for (QAction* action : top.actions())
    if (action->menu() && action->objectName() == "settings") opened = action;
  ASSERT_NE(opened, nullptr);
  for (QMenu* view : {static_cast<QMenu*>(&top), static_cast<QMenu*>(&settings)}) {
    view->ensurePolished();
    view->resize(view->sizeHint());
  }
  top.setActiveAction(opened);
  const QPoint at(top.width() - 2, top.actionGeometry(opened).top() - 4);
  QImage picture(std::max(top.width(), at.x() + settings.width()), std::max(top.height(), at.y() + settings.height()),
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, top.grab());
  painter.drawPixmap(at, settings.grab());
  painter.end();
  ASSERT_TRUE(picture.save(qtbackend::qt(screenshot("menu-settings.png")), "PNG"));
  expectPicture(screenshot("menu-settings.png"), QSize(400, 500));
}

TEST_F(AppScreenshots, SetupDialogForANewProfileAndForEditingOne) {
  delegate->openSetupWindow(std::nullopt);
  ASSERT_TRUE(delegate->setupWindow && delegate->setupWindow->window);
  grab(*delegate->setupWindow->window, "setup-new.png");

  delegate->openSetupWindow("Office");
  // The profile is read in the background first.
  ASSERT_TRUE(qt.runUntil([&] { return delegate->setupWindow && delegate->setupWindow->window; }));
  EXPECT_EQ(delegate->setupWindow->nameField->stringValue(), "Office");
  grab(*delegate->setupWindow->window, "setup-edit.png");
}

TEST_F(AppScreenshots, TheWelcomeOfTheFirstRun) {
  delegate->showWelcome();
  ASSERT_TRUE(delegate->welcomeWindow && delegate->welcomeWindow->window);
  grab(*delegate->welcomeWindow->window, "welcome.png");
  delegate->welcomeWindow->window->close();
}

TEST_F(AppScreenshots, WidgetInBothForms) {
  delegate->showWidget();
  ASSERT_TRUE(delegate->widget && delegate->widget->panel);
  grab(*delegate->widget->panel, "widget.png");
  const QSize full = sizeOf(*delegate->widget->panel);

  delegate->onToggleWidgetCompact(platform::MenuItem{});
  ASSERT_TRUE(delegate->widget && delegate->widget->panel);
  grab(*delegate->widget->panel, "widget-compact.png");
  EXPECT_NE(sizeOf(*delegate->widget->panel), full);
}

TEST_F(AppScreenshots, AboutBox) {
  bool grabbed = false;
  QTimer::singleShot(0, [&] {
    QDialog* about = qt.alerts.openDialog();
    ASSERT_NE(about, nullptr);
    grabbed = qtbackend::grabWidget(*about, screenshot("about.png"));
    for (auto* button : about->findChildren<QAbstractButton*>())
      if (button->text() == "Close") button->click();
  });
  delegate->onAbout(platform::MenuItem{});
  ASSERT_TRUE(grabbed);
  expectPicture(screenshot("about.png"), QSize(250, 150));
}

}  // namespace

namespace {

// Several widgets as they stand on screen, in one picture (top-level positions kept).
QImage composite(const std::vector<QWidget*>& widgets) {
  QRect bounds;
  for (QWidget* widget : widgets) bounds |= widget->frameGeometry();
  QImage picture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  for (QWidget* widget : widgets) painter.drawPixmap(widget->pos() - bounds.topLeft(), widget->grab());
  return picture;
}

TEST_F(AppScreenshots, TheLicenceWindowWithItsText) {
  bool grabbed = false;
  QTimer::singleShot(0, [&] {
    // The About box first, then the licence it opens.
    qttest::findButton(*qt.alerts.openDialog(), "Show MIT License")->click();
    QTimer::singleShot(0, [&] {
      QDialog* licence = qt.alerts.openDialog();
      ASSERT_NE(licence, nullptr);
      auto* text = licence->findChild<QTextEdit*>();
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->toPlainText().startsWith("MIT License"));
      licence->adjustSize();
      grabbed = qtbackend::grabWidget(*licence, screenshot("license.png"));
      qttest::findButton(*licence, "Close")->click();
    });
  });
  delegate->onAbout(platform::MenuItem{});
  ASSERT_TRUE(grabbed);
  expectPicture(screenshot("license.png"), QSize(560, 320));
}

TEST_F(AppScreenshots, TheSetupDialogWithTheEmojiPaletteOpen) {
  delegate->openSetupWindow(std::nullopt);
  ASSERT_TRUE(delegate->setupWindow && delegate->setupWindow->window);
  delegate->setupWindow->onPickEmoji();
  qt.processEvents();
  QWidget* palette = qt.application.characterPalette();
  ASSERT_NE(palette, nullptr);
  QWidget* dialog = qt.application.mirror(*delegate->setupWindow->window);
  QImage picture = composite({dialog, palette});
  ASSERT_TRUE(picture.save(qtbackend::qt(screenshot("setup-palette.png")), "PNG"));
  expectPicture(screenshot("setup-palette.png"), dialog->size());
  palette->hide();
}

TEST_F(AppScreenshots, AMenuWithALongProfileName) {
  const std::string name = "Quarterly planning " + std::string(201, 'x') + " with the whole team";
  ASSERT_EQ(name.size(), 240u);
  Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "📊", "", NetworkMode::none, false};
  ASSERT_FALSE(Profiles::save(name, {}, options, false, Displays::getLayout()).error);
  delegate->buildMenu();
  listed();
  ASSERT_TRUE(qtbackend::grabMenu(*delegate->statusItem->menu(), screenshot("menu-long-name.png")));
  expectPicture(screenshot("menu-long-name.png"), QSize(150, 120));
  EXPECT_LT(QImage(qtbackend::qt(screenshot("menu-long-name.png"))).width(), 600);
}

// The status item and the widget while a switch to "Office" runs.
TEST_F(AppScreenshots, TheStatusItemBusyDuringARestore) {
  platform::Semaphore finish;
  delegate->switches->pipeline.restore = [&finish](const RestoreJob&) {
    finish.wait();
    return Profiles::RestoreResult{3, 0, std::nullopt, std::nullopt};
  };
  delegate->switches->pipeline.switchWiFi = [](const JSON&, bool) { return WiFiSwitch::Outcome::unchanged; };
  qt.statusBar.setTrayAvailability([] { return false; });
  delegate->showWidget();
  ASSERT_TRUE(delegate->doRestore({.profile = "Office", .trigger = RestoreTrigger::manual}));
  qt.processEvents();
  QWidget* bar = qt.statusBar.barWindow(*delegate->statusItem);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->toolTip(), QString::fromUtf8("Switching to 'Office' …"));
  QWidget* widget = qt.application.mirror(*delegate->widget->panel);
  QImage picture = composite({bar, widget});
  ASSERT_TRUE(picture.save(qtbackend::qt(screenshot("busy.png")), "PNG"));
  expectPicture(screenshot("busy.png"), widget->size());

  finish.signal();
  ASSERT_TRUE(qt.runUntil([&] { return !delegate->switches->isSwitchActive(); }));
  qt.processEvents();
  EXPECT_EQ(bar->toolTip(), "Kivora");
}

}  // namespace
