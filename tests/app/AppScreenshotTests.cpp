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
#include <QTimer>

#include "AppDelegate.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtMenu.h"
#include "Platform/Qt/QtPlatform.h"
#include "Platform/Qt/QtScreenshots.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/SimServices.h"
#include "ProfileSetupWindow.h"
#include "ProfileWidget.h"
#include "Profiles.h"
#include "sim/SimTestSupport.h"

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

class AppScreenshots : public testing::Test {
 protected:
  AppScreenshots() : services(demoRoot(box)) {
    QDir().mkpath(KIVORA_SCREENSHOT_DIR);
    // Two profiles of the demo Mac, the first one active.
    Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "🏠", "Home", NetworkMode::wifi,
                                  false};
    EXPECT_FALSE(Profiles::save("Home", {}, options, false, Displays::getLayout()).error);
    options.emoji = "💼";
    options.wifiSSID = "Office";
    EXPECT_FALSE(Profiles::save("Office", {}, options, false, Displays::getLayout()).error);
    delegate->config.values["language"] = "en";
    delegate->config.values["hotkeys_enabled"] = true;
    delegate->config.values["restore_on_login"] = false;
    delegate->applicationDidFinishLaunching();
    delegate->activeProfile = "Home";
    delegate->buildMenu();
    qt.processEvents();
  }

  ~AppScreenshots() override {
    for (auto* window : {delegate->setupWindow ? delegate->setupWindow->window.get() : nullptr,
                         delegate->widget ? delegate->widget->panel.get() : nullptr})
      if (window) window->close();
    qt.processEvents();
  }

  // The window as it stands once its background queries came back.
  void grab(platform::Window& window, const std::string& name) {
    qt.dispatch.drainBackground();
    qt.processEvents();
    ASSERT_TRUE(qtbackend::grabWindow(window, screenshot(name)));
    expectPicture(screenshot(name), sizeOf(window));
  }

  static std::string demoRoot(simtest::SimSandbox& box) {
    box.state.write(sim::demoMac(box.root));
    if (auto error = sim::createDemoFiles(box.root, box.desktop)) ADD_FAILURE() << *error;
    box.linkTools();
    return box.root;
  }

  simtest::SimSandbox box;
  qtbackend::QtPlatform qt;
  sim::SimServices services;
  platform::LinuxProcessInfo processInfo{{KIVORA_BINARY}};
  platform::ExecutableBundle bundle{KIVORA_BINARY};
  platform::StderrLog log;
  platform::ScopedService<platform::ProcessInfo> processInfoService{&processInfo};
  platform::ScopedService<platform::Bundle> bundleService{&bundle};
  platform::ScopedService<platform::Log> logService{&log};
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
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
                           [](const platform::MenuItem& i) { return i.title.ends_with("Settings"); });
  ASSERT_NE(item, menu.items.end());
  ASSERT_TRUE(item->submenu);
  qtbackend::renderMenu(settings, *item->submenu);
  QAction* opened = nullptr;
  for (QAction* action : top.actions())
    if (action->menu() && action->text().endsWith("Settings")) opened = action;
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
  ASSERT_TRUE(delegate->setupWindow && delegate->setupWindow->window);
  EXPECT_EQ(delegate->setupWindow->nameField->stringValue(), "Office");
  grab(*delegate->setupWindow->window, "setup-edit.png");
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
