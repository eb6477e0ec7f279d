#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/ControllerFixture.h"

// A controller whose dialogs and widget tests operate: it has a status item,
// so the menu can be built, and keeps the options the dialogs hand over.
class UIFixture : public ControllerFixture {
 protected:
  struct Handed {
    std::string oldName;  // "" for a save
    std::string name;
    Profiles::SaveOptions options;
  };

  UIFixture() {
    makeController();
    app->statusItem = mac.statusBar.statusItem(platform::StatusBar::variableLength);
    app->pipeline.save = [this](const std::string& name, const std::vector<std::string>&,
                                const Profiles::SaveOptions& options, bool, const std::vector<Displays::Frame>&) {
      std::lock_guard lock(handedLock_);
      handed_.push_back({"", name, options});
      return nextSave;
    };
    app->pipeline.applyEdit = [this](const std::string& oldName, const std::string& newName,
                                     const Profiles::SaveOptions& options) {
      std::lock_guard lock(handedLock_);
      handed_.push_back({oldName, newName, options});
      return std::optional<std::string>{};
    };
  }

  // Saves and edits the controller ran, once background work is done.
  std::vector<Handed> handed() {
    mac.settle();
    std::lock_guard lock(handedLock_);
    return handed_;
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

  // "title|message" of each notification raised so far.
  std::vector<std::string> notices() {
    std::vector<std::string> shown;
    for (const auto& [title, message] : notifications()) shown.push_back(title + "|" + message);
    return shown;
  }

  // The configuration as stored on disk.
  static JSON storedConfig() { return Config().values(); }

 private:
  std::mutex handedLock_;
  std::vector<Handed> handed_;
};

// Every view of type T below `root`, depth first.
template <class T>
std::vector<std::shared_ptr<T>> viewsOf(platform::View& root) {
  std::vector<std::shared_ptr<T>> found;
  root.forEach([&](platform::View& view) {
    if (auto* typed = dynamic_cast<T*>(&view)) found.push_back(std::static_pointer_cast<T>(typed->shared_from_this()));
  });
  return found;
}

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
