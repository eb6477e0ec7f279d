#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Config.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Profiles.h"
#include "support/RecordingRunner.h"
#include "support/TempHome.h"

// A controller on the headless platform with a fresh home folder, speaking
// English, with a status item so the menu can be built. Outside programs
// answer as failing programs do.
class UIFixture : public ::testing::Test {
 protected:
  UIFixture() {
    previousLanguage_ = Localization::current.load();
    Localization::current = Localization::Lang::en;
    // Notifications go through the centre, where tests read them.
    mac.bundle.identifier = "com.kivora.app";
    app = std::make_shared<AppDelegate>();
    app->statusItem = mac.statusBar.statusItem(platform::StatusBar::variableLength);
  }
  ~UIFixture() override {
    mac.settle();
    Localization::current = previousLanguage_;
  }

  void writeProfile(const std::string& name, JSON settings = JSON::object(), JSON extra = JSON::object()) {
    JSON document = {{"profile", name}, {"positions", JSON::object()}, {"settings", std::move(settings)}};
    for (auto& [key, value] : extra.items()) document[key] = value;
    Profiles::atomicWrite(document, Paths::profilesDir() + "/" + name + ".json");
  }

  void setRunning(const std::vector<std::string>& names) {
    std::vector<platform::RunningApplication> apps;
    std::int32_t pid = 100;
    for (const auto& name : names) {
      platform::RunningApplication running;
      running.localizedName = name;
      running.bundleIdentifier = "com.example." + name;
      running.bundlePath = "/Applications/" + name + ".app";
      running.processIdentifier = pid++;
      apps.push_back(running);
    }
    mac.workspace.setRunning(apps);
  }

  // "title|message" of each notification delivered so far.
  std::vector<std::string> notifications() const {
    std::vector<std::string> shown;
    for (const auto& delivered : mac.notifications.delivered()) shown.push_back(delivered.subtitle + "|" + delivered.body);
    return shown;
  }

  // The configuration as stored on disk.
  static JSON storedConfig() { return Config().values; }

  TempHome home{"ui"};
  headless::HeadlessPlatform mac;
  RecordingRunner runner;
  std::shared_ptr<AppDelegate> app;

 private:
  Localization::Lang previousLanguage_;
};

// Every view of a window's content of type T, depth first.
template <class T>
std::vector<std::shared_ptr<T>> viewsOf(platform::View& root) {
  std::vector<std::shared_ptr<T>> found;
  root.forEach([&](platform::View& view) {
    if (auto* typed = dynamic_cast<T*>(&view)) found.push_back(std::static_pointer_cast<T>(typed->shared_from_this()));
  });
  return found;
}

// The first button of a window titled `title`.
inline std::shared_ptr<platform::Button> buttonTitled(platform::View& root, const std::string& title) {
  for (auto& button : viewsOf<platform::Button>(root))
    if (button->title() == title) return button;
  return nullptr;
}

inline std::shared_ptr<platform::Label> labelTitled(platform::View& root, const std::string& text) {
  for (auto& label : viewsOf<platform::Label>(root))
    if (label->text() == text) return label;
  return nullptr;
}
