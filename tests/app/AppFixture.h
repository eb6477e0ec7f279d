#pragma once

// The real controller on the Qt backend and the demo Mac with two profiles,
// "Home" (active) and "Office", in English.
#include <gtest/gtest.h>

#include <QDir>

#include "AppDelegate.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Qt/QtPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimServices.h"
#include "ProfileSetupWindow.h"
#include "ProfileWidget.h"
#include "Profiles.h"
#include "sim/SimTestSupport.h"

class QtAppFixture : public testing::Test {
 protected:
  QtAppFixture() : services(demoRoot(box)) {
    QDir().mkpath(KIVORA_SCREENSHOT_DIR);
    Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "🏠", "Home", NetworkMode::wifi,
                                  false};
    EXPECT_FALSE(Profiles::save("Home", {}, options, false, Displays::getLayout()).error);
    options.emoji = "💼";
    options.wifiSSID = "Office";
    EXPECT_FALSE(Profiles::save("Office", {}, options, false, Displays::getLayout()).error);
    delegate->config.set(Settings::language, "en");
    delegate->config.set(Settings::hotkeysEnabled, true);
    delegate->config.set(Settings::restoreOnLogin, false);
    delegate->applicationDidFinishLaunching();
    delegate->activeProfile = "Home";
    delegate->buildMenu();
    listed();
  }

  // The menu lists the profiles once the background listing is back.
  void listed() {
    EXPECT_TRUE(qt.runUntil([&] { return !delegate->isListingProfiles; }));
    qt.processEvents();
  }

  ~QtAppFixture() override {
    for (auto* window : {delegate->setupWindow ? delegate->setupWindow->window.get() : nullptr,
                         delegate->widget ? delegate->widget->panel.get() : nullptr})
      if (window) window->close();
    qt.processEvents();
    // Closing the widget rebuilds the menu; a listing or a permission check
    // still running would reach for services that are gone once the platform is.
    qt.runUntil([&] { return !delegate->isListingProfiles && !delegate->isCheckingPermissions; });
    qt.processEvents();
  }

  static std::string demoRoot(simtest::SimSandbox& box) {
    // A Mac whose user granted the app everything long ago.
    sim::Mac mac = sim::demoMac(box.root);
    sim::grantEverything(mac);
    box.state.write(mac);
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
