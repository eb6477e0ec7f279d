#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

// A controller on the headless platform with a temporary home, a recording
// process runner, and fakes for the blocking profile work so a test decides
// what a restore, save or edit reports.
class ControllerFixture : public ::testing::Test {
 protected:
  struct RestoreCall {
    std::string name;
    bool includeWallpaper, includeApps, hideOthers, quitOthers;
    double launchDelay;
    bool iconsOnly;
  };
  struct UndoCall {
    bool includeWallpaper, includeApps, hideOthers, quitOthers;
    double launchDelay;
  };

  ControllerFixture() {
    Localization::current = Localization::Lang::en;
    mac.processInfo.uptime = 3600;
    mac.processInfo.languages = {"en-US"};
  }
  ~ControllerFixture() override {
    if (app) app->applicationWillTerminate();
    mac.settle();
    app.reset();
    Localization::current = Localization::Lang::de;
  }

  void writeConfig(const JSON& values) {
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Paths::configPath()) << values.dump();
    configSetsWelcome_ = values.contains(std::string(Settings::welcomeShown.key));
  }

  void writeProfile(const std::string& name, JSON document = JSON::object()) {
    std::filesystem::create_directories(Paths::profilesDir());
    if (!document.contains("positions")) document["positions"] = JSON::object();
    std::ofstream(Paths::profilesDir() + "/" + name + ".json") << document.dump(2);
  }

  // Creates the controller and replaces its blocking work with fakes.
  std::shared_ptr<AppDelegate> makeController() {
    app = std::make_shared<AppDelegate>();
    // A user who has seen the first run's welcome; its own tests start without.
    if (!configSetsWelcome_) app->config.set(Settings::welcomeShown, true);
    app->switches->pipeline.restore = [this](const RestoreJob& job) {
      const Profiles::RestoreRequest& r = job.restore;
      std::unique_lock lock(mutex_);
      restores_.push_back(
          {job.profile, r.includeWallpaper, r.includeApps, r.hideOthers, r.quitOthers, job.launchDelay, r.iconsOnly});
      auto result = nextRestore;
      bool wait = holdRestores;
      lock.unlock();
      if (wait) released_.wait();
      return result;
    };
    app->switches->pipeline.switchWiFi = [this](const JSON& settings, bool wifiOffByApp) {
      std::lock_guard lock(mutex_);
      wifiCalls_.push_back({settings, wifiOffByApp});
      return nextOutcome;
    };
    app->switches->pipeline.captureUndo = [this](const Profiles::UndoRequest& request) {
      std::lock_guard lock(mutex_);
      captures_.push_back(request);
      return nextCapture;
    };
    app->switches->pipeline.undo = [this](const RestoreJob& job) {
      const Profiles::RestoreRequest& r = job.restore;
      std::lock_guard lock(mutex_);
      undos_.push_back({r.includeWallpaper, r.includeApps, r.hideOthers, r.quitOthers, job.launchDelay});
      return nextUndo;
    };
    app->pipeline.save = [this](const std::string& name, const std::vector<std::string>& exclusions,
                                const Profiles::SaveOptions&, bool overwrite, const std::vector<Displays::Frame>&) {
      std::unique_lock lock(mutex_);
      saves_.push_back({name, overwrite});
      lastExclusions_ = exclusions;
      auto result = nextSave;
      bool wait = holdSaves;
      lock.unlock();
      if (wait) savesReleased_.wait();
      return result;
    };
    app->pipeline.applyEdit = [this](const std::string& oldName, const std::string& newName,
                                     const Profiles::SaveOptions&) {
      std::lock_guard lock(mutex_);
      edits_.push_back({oldName, newName});
      return nextEditError;
    };
    return app;
  }

  std::shared_ptr<AppDelegate> launch() {
    if (!app) makeController();
    app->applicationDidFinishLaunching();
    listed();
    return app;
  }

  // Lets a held restore finish.
  void release() { released_.signal(); }
  // Lets a held save finish.
  void releaseSave() { savesReleased_.signal(); }

  std::vector<RestoreCall> restores() {
    std::lock_guard lock(mutex_);
    return restores_;
  }
  std::vector<Profiles::UndoRequest> captures() {
    std::lock_guard lock(mutex_);
    return captures_;
  }
  std::vector<UndoCall> undos() {
    std::lock_guard lock(mutex_);
    return undos_;
  }
  std::vector<std::pair<JSON, bool>> wifiCalls() {
    std::lock_guard lock(mutex_);
    return wifiCalls_;
  }
  std::vector<std::pair<std::string, bool>> saves() {
    std::lock_guard lock(mutex_);
    return saves_;
  }
  std::vector<std::pair<std::string, std::string>> edits() {
    std::lock_guard lock(mutex_);
    return edits_;
  }
  std::vector<std::string> lastExclusions() {
    std::lock_guard lock(mutex_);
    return lastExclusions_;
  }

  // The menu once the background profile listing (and the launch's undo read) has caught up with the folder.
  const platform::Menu& menu() {
    listed();
    return *mac.statusBar.item()->menu();
  }
  void listed() {
    // The launch's read of an undo snapshot changes the menu too.
    if (app) mac.runUntil([&] { return !app->isListingProfiles && !app->isReadingUndoInfo; });
  }
  // Items by their action ids ({"settings", "interval", "interval.set=60"}), never by title.
  bool click(const std::vector<std::string>& path) { return headless::clickMenuItem(menu(), path); }
  const platform::MenuItem* item(const std::vector<std::string>& path) { return headless::findMenuItem(menu(), path); }
  // The title of the item at `path`, or "(no item)".
  std::string title(const std::vector<std::string>& path) {
    const platform::MenuItem* found = item(path);
    return found ? found->title : "(no item)";
  }

  // The notifications raised so far as (title, message), once background work is done.
  std::vector<std::pair<std::string, std::string>> notifications() {
    mac.settle();
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& script : runner.scripts()) {
      const std::string head = "display notification \"";
      if (script.rfind(head, 0) != 0) continue;
      std::size_t at = head.size();
      std::string message = quoted(script, at);
      const std::string middle = " with title \"Kivora\" subtitle \"";
      at += middle.size();
      result.push_back({quoted(script, at), message});
    }
    return result;
  }

  // Reads an AppleScript string body from `at` up to its closing quote.
  static std::string quoted(const std::string& script, std::size_t& at) {
    std::string text;
    for (; at < script.size() && script[at] != '"'; ++at) {
      if (script[at] == '\\' && at + 1 < script.size()) ++at;
      text.push_back(script[at]);
    }
    ++at;
    return text;
  }

  headless::HeadlessPlatform mac;
  TemporaryHome home;
  RecordingRunner runner;
  std::shared_ptr<AppDelegate> app;

  Profiles::RestoreResult nextRestore{3, 0, std::nullopt, std::nullopt};
  Profiles::UndoCapture nextCapture{true, {}, std::nullopt};
  Profiles::RestoreResult nextUndo{3, 0, std::nullopt, std::nullopt};
  WiFiSwitch::Outcome nextOutcome = WiFiSwitch::Outcome::unchanged;
  Profiles::SaveResult nextSave{12, std::nullopt, std::nullopt, {}, {}};
  std::optional<std::string> nextEditError;
  bool holdRestores = false;
  bool holdSaves = false;

 private:
  bool configSetsWelcome_ = false;
  std::mutex mutex_;
  platform::Semaphore released_;
  platform::Semaphore savesReleased_;
  std::vector<RestoreCall> restores_;
  std::vector<Profiles::UndoRequest> captures_;
  std::vector<UndoCall> undos_;
  std::vector<std::pair<JSON, bool>> wifiCalls_;
  std::vector<std::pair<std::string, bool>> saves_;
  std::vector<std::pair<std::string, std::string>> edits_;
  std::vector<std::string> lastExclusions_;
};
