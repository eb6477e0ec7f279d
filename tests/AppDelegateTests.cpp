#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ProfileWidget.h"
#include "support/ControllerFixture.h"

namespace {

using Outcome = WiFiSwitch::Outcome;

class Launch : public ControllerFixture {};

TEST_F(Launch, FirstLaunchWithoutConfigurationShowsTheMenuAndWritesNothing) {
  launch();
  auto item = mac.statusBar.item();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "🗂");
  EXPECT_EQ(item->autosaveName(), "KivoraStatusItem");
  EXPECT_EQ(mac.application.activationPolicy(), platform::ActivationPolicy::accessory);
  EXPECT_EQ(headless::menuTitles(menu()),
            (std::vector<std::string>{"⚙️ Settings", "---", "User guide", "About Kivora", "Quit"}));
  EXPECT_FALSE(std::filesystem::exists(Paths::configPath()));
  mac.settle();
  EXPECT_TRUE(restores().empty());
}

TEST_F(Launch, ASettingsFileOverTheLimitIsKeptAsideAtTheFirstChangeAndSaidToBeTooLarge) {
  namespace fs = std::filesystem;
  fs::create_directories(Paths::profilesDir());
  std::ofstream(Paths::configPath()) << R"({"language": "en"})";
  // Sparse: over the limit without costing the disk.
  fs::resize_file(Paths::configPath(), static_cast<std::uintmax_t>(Config::maxFileBytes) + 1);
  launch();
  mac.settle();
  EXPECT_TRUE(notifications().empty()) << "nothing is said before anything would be written";
  ASSERT_TRUE(click({"settings", "interval", "interval.set=240"}));
  mac.settle();
  const auto said = notifications();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first, "Settings reset");
  EXPECT_NE(said[0].second.find("larger than 1 MB"), std::string::npos) << said[0].second;
  EXPECT_EQ(fs::file_size(Config::unreadableCopyPath()), static_cast<std::uintmax_t>(Config::maxFileBytes) + 1);
  EXPECT_EQ(JSON::parse(std::ifstream(Paths::configPath())).at("auto_restore_interval_minutes"), 240);
}

TEST_F(Launch, OldTemporaryFilesOfKilledWritesAreRemoved) {
  namespace fs = std::filesystem;
  writeProfile("Home");
  const std::string dir = Paths::profilesDir();
  for (const char* name :
       {".Home.json.a1B2c3", "._config.json.Zz9yX8", ".kivora-000aaa", ".kivora-young1", "notes.txt"})
    std::ofstream(dir + "/" + name) << "partial";
  for (const char* name : {".Home.json.a1B2c3", "._config.json.Zz9yX8", ".kivora-000aaa", "notes.txt"})
    fs::last_write_time(dir + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  launch();
  mac.settle();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".kivora-young1", "Home.json", "notes.txt"}));
}

TEST_F(Launch, TheIconBesideTheExecutableIsUsed) {
  std::filesystem::create_directories(home.path() + "/bin");
  // A 1 × 1 PNG header is enough for the loader.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                               'I',  'H', 'D', 'R', 0,    0,    0,    36,   0, 0, 0, 36};
  std::ofstream(home.path() + "/bin/icon.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  mac.processInfo.args = {home.path() + "/bin/kivora"};
  launch();
  auto image = mac.statusBar.item()->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size, (platform::Size{18, 18}));
  EXPECT_EQ(mac.statusBar.item()->title(), "");
}

TEST_F(Launch, RestoresTheAutoRestoreProfileAtLogin) {
  struct Case {
    bool argument;
    double uptime;
    bool profileExists;
    bool restores;
  };
  for (const Case& c : {Case{true, 3600, true, true}, Case{false, 100, true, true}, Case{false, 600, true, false},
                        Case{true, 3600, false, false}, Case{false, 100, false, false}}) {
    std::filesystem::remove_all(Paths::profilesDir());
    if (c.profileExists) writeProfile("default");
    mac.processInfo.args = {"/Applications/Kivora.app/Contents/MacOS/Kivora"};
    if (c.argument) mac.processInfo.args.push_back("--launched-at-login");
    mac.processInfo.uptime = c.uptime;
    app.reset();
    std::size_t before = restores().size();
    launch();
    mac.settle();
    auto calls = restores();
    ASSERT_EQ(calls.size() - before, c.restores ? 1u : 0u) << c.argument << " " << c.uptime << " " << c.profileExists;
    if (c.restores) {
      const auto& call = calls.back();
      EXPECT_EQ(call.name, "default");
      EXPECT_TRUE(call.includeApps);
      EXPECT_FALSE(call.hideOthers);
      EXPECT_FALSE(call.quitOthers);
    }
    app->applicationWillTerminate();
  }
  EXPECT_TRUE(wifiCalls().empty()) << "the login restore never switches Wi-Fi";
  EXPECT_TRUE(notifications().empty()) << "unattended restores never notify";
}

TEST_F(Launch, WakeRestoreRunsTwoSecondsLaterUnlessABooleanFalseForbidsIt) {
  writeProfile("default");
  writeConfig({{"restore_on_wake", "false"}});
  launch();
  mac.workspace.simulateWake();
  mac.advance(1.9);
  mac.settle();
  EXPECT_TRUE(restores().empty());
  mac.advance(0.2);
  mac.settle();
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_FALSE(restores()[0].includeApps);
  EXPECT_FALSE(restores()[0].hideOthers);

  app->config.set(Settings::restoreOnWake, false);
  mac.workspace.simulateWake();
  mac.advance(5);
  mac.settle();
  EXPECT_EQ(restores().size(), 1u);
}

TEST_F(Launch, AutoRestoreTimerTicksEveryIntervalAndAZeroIntervalCountsAsOneMinute) {
  writeProfile("Work");
  writeConfig({{"auto_restore_enabled", true},
               {"auto_restore_profile", "Work"},
               {"auto_restore_interval_minutes", 0},
               {"auto_restore_icons_only", true}});
  launch();
  mac.advance(59);
  mac.settle();
  EXPECT_TRUE(restores().empty()) << "nothing at scheduling time";
  mac.advance(1);
  mac.settle();
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_TRUE(restores()[0].iconsOnly);
  mac.advance(60);
  mac.settle();
  EXPECT_EQ(restores().size(), 2u);
}

TEST_F(Launch, IntervalChangeReplacesTheTimer) {
  writeProfile("Work");
  writeConfig({{"auto_restore_enabled", true}, {"auto_restore_profile", "Work"}});
  launch();
  mac.advance(20 * 60);
  ASSERT_TRUE(click({"settings", "interval", "interval.set=240"}));
  mac.advance(4 * 60 * 60 - 1);
  mac.settle();
  EXPECT_TRUE(restores().empty()) << "the next tick comes a full new interval after the change";
  mac.advance(1);
  mac.settle();
  EXPECT_EQ(restores().size(), 1u);
}

class Gate : public ControllerFixture {};

TEST_F(Gate, OneSwitchAtATimeAndTheRestoreItemsAreDisabledMeanwhile) {
  writeProfile("Home");
  writeProfile("Work");
  writeConfig({{"auto_restore_profile", "Home"}});
  holdRestores = true;
  launch();
  ASSERT_TRUE(click({"restore=Work"}));
  EXPECT_FALSE(item({"restore=Home"})->enabled);
  EXPECT_FALSE(item({"settings", "restoreProfile", "restore=Home"})->enabled);
  EXPECT_TRUE(item({"settings", "save"})->enabled);

  EXPECT_FALSE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual}));
  EXPECT_FALSE(
      app->doRestore({.profile = "Home", .trigger = RestoreTrigger::timer, .notify = false, .markActive = false}));
  app->onSystemDidWake();
  mac.advance(2.5);  // the wake restore comes due while the switch still runs

  release();
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  mac.settle();
  ASSERT_EQ(restores().size(), 1u) << "refused requests are not queued";
  EXPECT_TRUE(item({"restore=Home"})->enabled);
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Profile switch in progress",
                                                           "Please wait for the current profile switch to finish."}));
  EXPECT_EQ(shown[1].first, "Profile 'Work'");
  EXPECT_EQ(app->activeProfile, "Work");
}

// The status item is busy, and says with what, exactly while the gate is held
// and while saves run; the widget marks the profile being switched to.
TEST_F(Gate, TheStatusItemIsBusyWhileTheGateIsHeldAndWhileSaving) {
  writeProfile("Home");
  writeProfile("Work");
  holdRestores = true;
  holdSaves = true;
  launch();
  app->showWidget();
  const auto& status = *mac.statusBar.item();
  auto ringed = [&]() -> std::string {
    std::string marked;
    for (const auto& view : app->widget->panel->contentView()->subviews())
      if (view->layer().borderColor == platform::SystemColor::accent)
        for (const auto& other : app->widget->panel->contentView()->subviews())
          if (auto* button = dynamic_cast<platform::Button*>(other.get());
              button && view->frame().intersection(button->frame()) == button->frame())
            marked = button->title() + "|" + button->toolTip();
    return marked;
  };
  EXPECT_FALSE(status.isBusy());
  EXPECT_EQ(ringed(), "");

  ASSERT_TRUE(click({"restore=Work"}));
  EXPECT_TRUE(app->switches->isSwitchActive());
  EXPECT_TRUE(status.isBusy());
  EXPECT_EQ(status.toolTip(), "Switching to 'Work' …");
  EXPECT_EQ(ringed(), "Work|Switching to 'Work' …");

  Localization::current = Localization::Lang::de;
  app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), true);
  EXPECT_EQ(status.toolTip(), "Wechsle zu 'Work' …\nSpeichere 'Home' …");

  release();
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  EXPECT_TRUE(status.isBusy()) << "the save still runs";
  EXPECT_EQ(status.toolTip(), "Speichere 'Home' …");
  EXPECT_EQ(ringed(), "");

  releaseSave();
  ASSERT_TRUE(mac.runUntil([&] { return !status.isBusy(); }));
  EXPECT_EQ(status.toolTip(), "");
  EXPECT_FALSE(app->switches->isSwitchActive());
}

// A failed switch or save ends the busy state as well.
TEST_F(Gate, FailuresEndTheBusyStateToo) {
  writeProfile("Home");
  nextRestore.error = "Profile file is damaged.";
  nextSave.error = "Disk full.";
  launch();
  const auto& status = *mac.statusBar.item();
  ASSERT_TRUE(click({"restore=Home"}));
  app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), true);
  EXPECT_TRUE(status.isBusy());
  ASSERT_TRUE(
      mac.runUntil([&] { return !app->switches->isSwitchActive() && app->switches->savingProfiles().empty(); }));
  EXPECT_FALSE(status.isBusy());
  EXPECT_EQ(status.toolTip(), "");
}

class Orchestration : public ControllerFixture {};

TEST_F(Orchestration, FlagsFollowTheTrigger) {
  writeProfile("Work");
  writeConfig({{"restore_apps", true},
               {"hide_other_apps", true},
               {"quit_other_apps", true},
               {"restore_wallpaper", false},
               {"app_launch_delay", 0.5}});
  launch();
  struct Case {
    RestoreTrigger trigger;
    bool iconsOnly;
    bool apps, hide, quit, wifi;
  };
  const Case cases[] = {
      {RestoreTrigger::manual, false, true, true, true, true},
      {RestoreTrigger::autoSwitch, false, false, true, false, true},
      {RestoreTrigger::timer, false, false, false, false, false},
      {RestoreTrigger::wake, false, false, false, false, false},
      {RestoreTrigger::login, false, true, false, false, false},
      {RestoreTrigger::manual, true, true, true, true, false},
      {RestoreTrigger::displayChange, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    std::size_t wifiBefore = wifiCalls().size();
    ASSERT_TRUE(app->doRestore(
        {.profile = "Work", .trigger = c.trigger, .notify = false, .markActive = false, .iconsOnly = c.iconsOnly}));
    ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
    auto call = restores().back();
    EXPECT_EQ(call.includeApps, c.apps);
    EXPECT_EQ(call.hideOthers, c.hide);
    EXPECT_EQ(call.quitOthers, c.quit);
    EXPECT_FALSE(call.includeWallpaper);
    EXPECT_DOUBLE_EQ(call.launchDelay, 0.5);
    EXPECT_EQ(call.iconsOnly, c.iconsOnly);
    EXPECT_EQ(wifiCalls().size() - wifiBefore, c.wifi ? 1u : 0u);
  }
}

TEST_F(Orchestration, TheLaunchDelayIsReadWithinZeroToSixtySeconds) {
  writeProfile("Work");
  launch();
  for (auto [stored, read] : {std::pair{1e9, 60.0}, {60.5, 60.0}, {-3.0, 0.0}, {2.5, 2.5}}) {
    app->config.set(Settings::appLaunchDelay, stored);
    ASSERT_TRUE(
        app->doRestore({.profile = "Work", .trigger = RestoreTrigger::manual, .notify = false, .markActive = false}));
    ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
    EXPECT_DOUBLE_EQ(restores().back().launchDelay, read) << stored;
  }
}

TEST_F(Orchestration, SuccessMessageListsFailuresAndBothWarningsInOrder) {
  writeProfile("Work");
  launch();
  nextRestore = {5, 2, std::nullopt, "Browser trouble"};
  nextOutcome = Outcome::keptNoCable;
  ASSERT_TRUE(click({"restore=Work"}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Profile 'Work'");
  EXPECT_EQ(shown[0].second,
            "5 icons restored, 2 failed ⚠️ Browser trouble ⚠️ No network cable connected – Wi-Fi stays on.")
      << "line feeds become spaces on the way to the scripting host";
  EXPECT_EQ(app->activeProfile, "Work");
  EXPECT_EQ(item({"restore=Work"})->titleColor, platform::SystemColor::accent);
}

TEST_F(Orchestration, AnErrorIsShownOnlyWhenNotifyingAndLeavesTheActiveProfile) {
  writeProfile("Work");
  launch();
  app->activeProfile = "Home";
  nextRestore = {0, 0, "Profile 'Work' not found.", std::nullopt};
  nextOutcome = Outcome::wifiOff;
  ASSERT_TRUE(
      app->doRestore({.profile = "Work", .trigger = RestoreTrigger::timer, .notify = false, .markActive = false}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  EXPECT_TRUE(notifications().empty());
  ASSERT_TRUE(app->doRestore({.profile = "Work", .trigger = RestoreTrigger::manual}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Error", "Profile 'Work' not found."}));
  EXPECT_EQ(app->activeProfile, "Home");
  EXPECT_EQ(app->config.get(Settings::wifiOffByApp), true) << "the Wi-Fi outcome is recorded even on failure";
  EXPECT_TRUE(app->automation->isWatchingCable());
}

TEST_F(Orchestration, ASwitchThatThrowsStillReleasesTheGateAndReportsIt) {
  writeProfile("Work");
  launch();
  nextOutcome = Outcome::wifiOff;
  app->switches->pipeline.restore = [](const RestoreJob&) -> Profiles::RestoreResult {
    throw std::runtime_error("out of memory");
  };
  ASSERT_TRUE(app->doRestore({.profile = "Work", .trigger = RestoreTrigger::manual}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            (std::pair<std::string, std::string>{"Error", "The profile switch stopped unexpectedly: out of memory"}));
  EXPECT_EQ(mac.log.lines(), std::vector<std::string>{"Kivora: profile switch ended with an exception: out of memory"});
  EXPECT_TRUE(app->config.get(Settings::wifiOffByApp)) << "the Wi-Fi step that did run is recorded";
  EXPECT_NE(app->activeProfile, "Work");
}

TEST_F(Orchestration, PlainSuccessMessage) {
  writeProfile("Work");
  launch();
  nextRestore = {7, 0, std::nullopt, std::nullopt};
  Localization::current = Localization::Lang::de;
  ASSERT_TRUE(app->doRestore({.profile = "Work", .trigger = RestoreTrigger::autoSwitch}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Profil 'Work'", "7 Icons wiederhergestellt"}));
}

class SaveEditDelete : public ControllerFixture {};

TEST_F(SaveEditDelete, SaveReportsCountAndPreservedTabs) {
  writeConfig({{"app_exclusions", {"Mail"}}});
  launch();
  nextSave = {12, std::nullopt, std::nullopt, {"Safari", "Google Chrome"}, {}};
  app->doSaveWithOptions("Work", AppDelegate::saveOptionsFromStoredProfile("Work"), false);
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Profile 'Work' saved");
  EXPECT_EQ(shown[0].second,
            "12 icons saved Safari, Google Chrome did not provide tabs; the previously saved tabs were kept.");
  EXPECT_EQ(lastExclusions(), std::vector<std::string>{"Mail"});
  EXPECT_FALSE(app->activeProfile);

  nextSave = {3, std::nullopt, std::nullopt, {}, {"icon positions", "wallpaper"}};
  app->doSaveWithOptions("Work", AppDelegate::saveOptionsFromStoredProfile("Work"), true);
  EXPECT_EQ(notifications().back().second,
            "3 icons saved Could not be read: icon positions, wallpaper; the previously saved values were kept.");

  nextSave = {3, std::nullopt, std::nullopt, {}, {}, true};
  app->doSaveWithOptions("Work", AppDelegate::saveOptionsFromStoredProfile("Work"), true);
  EXPECT_EQ(notifications().back().second,
            "3 icons saved Windows could not be read. Allow “Kivora” under “System Settings › Privacy & Security › "
            "Accessibility” and save the profile again.");

  nextSave = {0, std::nullopt, "A profile named 'Work' already exists.", {}, {}};
  app->doSaveWithOptions("Work", AppDelegate::saveOptionsFromStoredProfile("Work"), false);
  EXPECT_EQ(notifications().back(),
            (std::pair<std::string, std::string>{"Error", "A profile named 'Work' already exists."}));
}

TEST_F(SaveEditDelete, OverwriteRebuildsTheStoredOptions) {
  writeProfile("Old", {{"settings",
                        {{"capture_positions", 0},
                         {"emoji", "🏠"},
                         {"included_apps", {"Mail"}},
                         {"system_state_keys", {"volume"}},
                         {"network_mode", "ethernet"},
                         {"network_switch_wifi", true}}}});
  auto options = AppDelegate::saveOptionsFromStoredProfile("Old");
  EXPECT_FALSE(options.withPositions);
  EXPECT_TRUE(options.withHidden);
  EXPECT_FALSE(options.withBrowserTabs) << "older profiles did not capture tabs";
  EXPECT_EQ(options.includedApps, std::vector<std::string>{"Mail"});
  EXPECT_EQ(options.systemStateKeys, std::vector<std::string>{"volume"});
  EXPECT_EQ(options.emoji, "🏠");
  EXPECT_EQ(options.networkMode, NetworkMode::ethernet);
  EXPECT_TRUE(options.switchWiFi);

  auto missing = AppDelegate::saveOptionsFromStoredProfile("Gone");
  EXPECT_TRUE(missing.withPositions && missing.withHidden && missing.withWallpaper && missing.withApps);
  EXPECT_FALSE(missing.withBrowserTabs);
  EXPECT_FALSE(missing.includedApps);
  EXPECT_EQ(missing.networkMode, NetworkMode::none);

  launch();
  EXPECT_EQ(title({"settings", "save", "overwrite=Old"}), "Overwrite: 🏠 Old");
  ASSERT_TRUE(click({"settings", "save", "overwrite=Old"}));
  mac.settle();
  EXPECT_EQ(saves(), (std::vector<std::pair<std::string, bool>>{{"Old", true}}));
}

TEST_F(SaveEditDelete, RenameUpdatesEveryReference) {
  writeProfile("Work");
  writeConfig({{"auto_restore_profile", "Work"},
               {"auto_switch_rules",
                {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Work"}},
                 {{"type", "wifi"}, {"value", "Office"}, {"profile", "Work"}},
                 {{"type", "time"}, {"value", "18:00-20:00"}, {"profile", "Home"}}}}});
  launch();
  app->activeProfile = "Work";
  app->automation->setLastAutoSwitch("Work");
  app->doApplyEdit("Work", "Job", AppDelegate::saveOptionsFromStoredProfile("Work"));
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Profile 'Job' updated", ""}));
  EXPECT_EQ(app->config.get(Settings::autoRestoreProfile), "Job");
  auto rules = app->config.get(Settings::autoSwitchRules);
  EXPECT_EQ(rules[0]["profile"], "Job");
  EXPECT_EQ(rules[1]["profile"], "Job");
  EXPECT_EQ(rules[2]["profile"], "Home");
  EXPECT_EQ(app->activeProfile, "Job");
  EXPECT_EQ(app->automation->lastAutoSwitch(), "Work") << "an edit leaves the auto-switch memory alone";
  JSON stored = JSON::parse(std::ifstream(Paths::configPath()));
  EXPECT_EQ(stored["auto_restore_profile"], "Job");
}

TEST_F(SaveEditDelete, EditWithoutRenameWritesNoConfigurationAndErrorsChangeNothing) {
  writeProfile("Work");
  launch();
  app->doApplyEdit("Work", "Work", AppDelegate::saveOptionsFromStoredProfile("Work"));
  EXPECT_EQ(notifications().back().first, "Profile 'Work' updated");
  EXPECT_FALSE(std::filesystem::exists(Paths::configPath()));

  app->config.set(Settings::autoRestoreProfile, "Work");
  nextEditError = "A profile named 'Home' already exists.";
  app->doApplyEdit("Work", "Home", AppDelegate::saveOptionsFromStoredProfile("Work"));
  EXPECT_EQ(notifications().back(),
            (std::pair<std::string, std::string>{"Error", "A profile named 'Home' already exists."}));
  EXPECT_EQ(app->config.get(Settings::autoRestoreProfile), "Work");
}

TEST_F(SaveEditDelete, DeletingTheAutoRestoreProfileStopsTheTimerAndDropsItsRules) {
  writeProfile("Work");
  writeProfile("Home");
  writeConfig({{"auto_restore_enabled", true},
               {"auto_restore_profile", "Work"},
               {"auto_switch_rules",
                {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Work"}},
                 {{"type", "time"}, {"value", "18:00-20:00"}, {"profile", "Home"}}}}});
  launch();
  app->activeProfile = "Work";
  app->automation->setLastAutoSwitch("Work");
  ASSERT_TRUE(app->switches->isAutoRestoreScheduled());
  mac.alerts.answerNext(platform::Alerts::firstButton);
  ASSERT_TRUE(click({"settings", "deleteProfile", "delete=Work"}));
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Delete profile 'Work'?");
  EXPECT_EQ(mac.alerts.shown[0].alert.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
  EXPECT_FALSE(std::filesystem::exists(Paths::profilesDir() + "/Work.json"));
  EXPECT_FALSE(app->switches->isAutoRestoreScheduled());
  EXPECT_EQ(app->config.get(Settings::autoRestoreProfile), "");
  EXPECT_TRUE(app->config.get(Settings::autoRestoreEnabled));
  EXPECT_EQ(app->config.get(Settings::autoSwitchRules).size(), 1u);
  EXPECT_FALSE(app->activeProfile);
  EXPECT_FALSE(app->automation->lastAutoSwitch());
  EXPECT_TRUE(item({"settings", "autoProfile", "autoProfile.set="})->checked);
  EXPECT_EQ(mac.application.policyChanges.back(), platform::ActivationPolicy::accessory);
}

TEST_F(SaveEditDelete, CancelledDeleteChangesNothing) {
  writeProfile("Work");
  launch();
  auto before = mac.statusBar.item()->menu();
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  ASSERT_TRUE(click({"settings", "deleteProfile", "delete=Work"}));
  EXPECT_TRUE(std::filesystem::exists(Paths::profilesDir() + "/Work.json"));
  EXPECT_EQ(mac.statusBar.item()->menu(), before);
  EXPECT_TRUE(notifications().empty());
}

}  // namespace
