// Undoing the last switch from the menu, and the icons put back once the
// screens have settled after a change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SwitchLog.h"
#include "support/ControllerFixture.h"

namespace {

using Notice = std::pair<std::string, std::string>;

class Undo : public ControllerFixture {
 protected:
  static constexpr const char* undoWork = "↩︎ Undo switch to 'Work'";
  static constexpr const char* undoSetting = "undoSwitch.toggle";

  // The undo item while it offers the switch `wanted` names; null otherwise.
  const platform::MenuItem* undoItem(const std::string& wanted) {
    const platform::MenuItem* found = item({"undo"});
    return found && found->title == wanted ? found : nullptr;
  }

  void finish() {
    ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  }
  void writeSnapshot(const JSON& document) {
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Profiles::undoSnapshotPath()) << document.dump();
  }
};

TEST_F(Undo, ASwitchIsUndoneFromTheMenuAsAManualSwitchOfTheSnapshot) {
  writeProfile("Home");
  writeProfile("Work");
  writeConfig({{"hide_other_apps", true}, {"app_launch_delay", 0.5}});
  launch();
  EXPECT_EQ(undoItem(undoWork), nullptr) << "nothing to undo before a switch";
  ASSERT_TRUE(click({"restore=Home"}));
  finish();
  ASSERT_TRUE(click({"restore=Work"}));
  finish();

  auto captures = this->captures();
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_EQ(captures[1].switchingTo, "Work");
  EXPECT_EQ(captures[1].activeProfile, "Home");
  EXPECT_EQ(captures[1].displayLayout, (std::vector<Displays::Frame>{{0, 0, 1440, 900}}));
  ASSERT_NE(undoItem(undoWork), nullptr);
  EXPECT_EQ(undoItem("↩︎ Undo switch to 'Home'"), nullptr) << "only the last switch";

  ASSERT_NE(undoItem(undoWork), nullptr);
  ASSERT_TRUE(click({"undo"}));
  finish();
  ASSERT_EQ(undos().size(), 1u);
  auto call = undos()[0];
  EXPECT_TRUE(call.includeWallpaper);
  EXPECT_TRUE(call.includeApps);
  EXPECT_TRUE(call.hideOthers);
  EXPECT_FALSE(call.quitOthers);
  EXPECT_DOUBLE_EQ(call.launchDelay, 0.5);
  // Wi-Fi as for a profile without a network, so Wi-Fi the switch took comes back.
  ASSERT_EQ(wifiCalls().size(), 3u);
  EXPECT_EQ(wifiCalls()[2].first, JSON::object());
  EXPECT_EQ(restores().size(), 2u);
  EXPECT_EQ(this->captures().size(), 2u) << "an undo takes no snapshot";
  EXPECT_EQ(undoItem(undoWork), nullptr);
  EXPECT_EQ(app->activeProfile, "Home");
  EXPECT_EQ(notifications().back(), (Notice{"Switch to 'Work' undone", "3 icons restored"}));
  // The log tells the switch with its snapshot from the undo.
  auto lines = SwitchLog::lastLines(2);
  ASSERT_EQ(lines.size(), 2u);
  JSON switched = JSON::parse(lines[0]), undone = JSON::parse(lines[1]);
  EXPECT_EQ(switched["kind"], "switch");
  EXPECT_EQ(switched["steps"][0]["step"], "snapshot");
  EXPECT_EQ(undone["kind"], "undo");
  EXPECT_EQ(undone["trigger"], "manual");
}

// The snapshot is asked for what the switch will change, and the undo sets
// Wi-Fi back only where the switch set it.
TEST_F(Undo, TheRequestCarriesTheSwitchsScopeAndAnIconsOnlyUndoLeavesWiFiAlone) {
  writeProfile("Work");
  writeConfig({{"hide_other_apps", true}, {"restore_wallpaper", false}});
  launch();
  ASSERT_TRUE(
      app->doRestore({.profile = "Work", .trigger = RestoreTrigger::manual, .notify = false, .iconsOnly = true}));
  finish();
  ASSERT_EQ(captures().size(), 1u);
  const auto request = captures()[0];
  EXPECT_EQ(request.restore, (Profiles::RestoreRequest{false, true, true, false, true}));
  EXPECT_FALSE(request.switchesWiFi);
  ASSERT_TRUE(app->doUndoSwitch());
  finish();
  EXPECT_EQ(undos().size(), 1u);
  EXPECT_TRUE(wifiCalls().empty());

  ASSERT_TRUE(click({"restore=Work"}));
  finish();
  EXPECT_EQ(captures().back().restore, (Profiles::RestoreRequest{false, true, true, false, false}));
  EXPECT_TRUE(captures().back().switchesWiFi);
  ASSERT_NE(undoItem(undoWork), nullptr);
  ASSERT_TRUE(click({"undo"}));
  finish();
  EXPECT_EQ(wifiCalls().size(), 2u) << "the switch's and the undo's";
}

TEST_F(Undo, OnlyManualAndAutoSwitchesTakeASnapshotAndOnlyWhileTheSettingIsOn) {
  writeProfile("Work");
  launch();
  struct Case {
    RestoreTrigger trigger;
    bool iconsOnly;
    std::optional<bool> setting;
    bool taken;
  };
  const Case cases[] = {
      {RestoreTrigger::manual, false, std::nullopt, true},  // on by default
      {RestoreTrigger::autoSwitch, false, true, true},     {RestoreTrigger::timer, false, true, false},
      {RestoreTrigger::wake, false, true, false},          {RestoreTrigger::login, false, true, false},
      {RestoreTrigger::displayChange, true, true, false},  {RestoreTrigger::manual, false, false, false},
      {RestoreTrigger::autoSwitch, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.trigger));
    if (c.setting) app->config.set(Settings::undoSwitchEnabled, *c.setting);
    std::size_t before = captures().size();
    ASSERT_TRUE(app->doRestore(
        {.profile = "Work", .trigger = c.trigger, .notify = false, .markActive = false, .iconsOnly = c.iconsOnly}));
    finish();
    EXPECT_EQ(captures().size() - before, c.taken ? 1u : 0u);
  }
  EXPECT_EQ(undoItem(undoWork), nullptr) << "with the setting off there is nothing to undo";
}

TEST_F(Undo, TurningTheSettingOffDropsTheSnapshotOneLeftByAnEarlierRunIsOffered) {
  writeProfile("Work");
  writeSnapshot({{"switched_to", "Work"}, {"active_before", "Home"}});
  launch();
  ASSERT_NE(undoItem(undoWork), nullptr);
  EXPECT_EQ(title({"settings", undoSetting}), "↩️ Undo for profile switches");
  EXPECT_TRUE(item({"settings", undoSetting})->checked);

  ASSERT_TRUE(click({"settings", undoSetting}));
  EXPECT_EQ(undoItem(undoWork), nullptr);
  EXPECT_FALSE(item({"settings", undoSetting})->checked);
  EXPECT_FALSE(std::filesystem::exists(Profiles::undoSnapshotPath()));
  EXPECT_EQ(Config().get(Settings::undoSwitchEnabled), false);

  // Off at launch: a snapshot found then is of no use either.
  writeSnapshot({{"switched_to", "Work"}});
  app.reset();
  launch();
  EXPECT_EQ(undoItem(undoWork), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Profiles::undoSnapshotPath()));
}

TEST_F(Undo, WhatTheCaptureMissedIsToldWithTheSwitch) {
  writeProfile("Work");
  launch();
  struct Case {
    Profiles::UndoCapture capture;
    Profiles::RestoreResult restore;
    std::string message;
    bool undoable;
  };
  const Case cases[] = {
      {{true, {"icon positions", "tabs of Safari"}, std::nullopt},
       {3, 0, std::nullopt, std::nullopt},
       "3 icons restored ⚠️ Undo incomplete, not captured: icon positions, tabs of Safari",
       true},
      {{false, {}, "Disk full"},
       {3, 0, std::nullopt, std::nullopt},
       "3 icons restored ⚠️ Undo unavailable: Disk full",
       false},
      {{true, {}, std::nullopt}, {0, 0, "Profile 'Work' not found", std::nullopt}, "Profile 'Work' not found", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    nextCapture = c.capture;
    nextRestore = c.restore;
    std::size_t before = notifications().size();
    ASSERT_TRUE(click({"restore=Work"}));
    finish();
    auto shown = notifications();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().second, c.message);
    EXPECT_EQ(undoItem(undoWork) != nullptr, c.undoable);
  }
}

TEST_F(Undo, AnUndoWaitsForNoSwitchAndShowsInGerman) {
  writeProfile("Work");
  launch();
  ASSERT_TRUE(click({"restore=Work"}));
  finish();
  holdRestores = true;
  ASSERT_TRUE(
      app->doRestore({.profile = "Work", .trigger = RestoreTrigger::autoSwitch, .notify = false, .markActive = false}));
  EXPECT_FALSE(undoItem(undoWork)->enabled);
  EXPECT_FALSE(app->doUndoSwitch());
  release();
  finish();
  EXPECT_EQ(notifications().back().first, "Profile switch in progress");
  EXPECT_TRUE(undos().empty());

  Localization::current = Localization::Lang::de;
  app->buildMenu();
  EXPECT_NE(undoItem("↩︎ Profilwechsel zu 'Work' rückgängig"), nullptr);
  EXPECT_EQ(title({"settings"}), "⚙️ Einstellungen");
  EXPECT_EQ(title({"settings", undoSetting}), "↩️ Rückgängig für Profilwechsel");
  EXPECT_EQ(title({"settings", "displayChangeRestore.toggle"}), "🖥 Symbole bei Bildschirmwechsel wiederherstellen");
  ASSERT_TRUE(app->doUndoSwitch());
  finish();
  EXPECT_EQ(notifications().back().first, "Profilwechsel zu 'Work' rückgängig gemacht");
}

class DisplayChange : public ControllerFixture {
 protected:
  static JSON layout(const std::vector<platform::Screen>& screens) {
    JSON frames = JSON::array();
    for (const auto& s : screens)
      frames.push_back({{"x", s.frame.x}, {"y", s.frame.y}, {"w", s.frame.width}, {"h", s.frame.height}});
    return frames;
  }
  void writeProfileFor(const std::string& name, const std::vector<platform::Screen>& screens) {
    writeProfile(name, {{"display_layout", layout(screens)}});
  }
  // Lets the background search and the restore it starts finish.
  void finish() {
    mac.settle();
    ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  }
  std::vector<std::string> restoredNames() {
    std::vector<std::string> names;
    for (const auto& call : restores()) names.push_back(call.name);
    return names;
  }

  const std::vector<platform::Screen> one{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
  const std::vector<platform::Screen> two{{{0, 0, 1440, 900}, {0, 0, 1440, 875}},
                                          {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}}};
};

TEST_F(DisplayChange, IconsOfTheMatchingProfileComeBackOnceTheScreensHaveSettled) {
  writeProfileFor("Desk", two);
  writeProfileFor("Laptop", one);
  writeConfig({{"restore_icons_on_display_change", true}});
  launch();

  mac.screens.setScreens(two);
  mac.advance(1.5);
  mac.screens.setScreens(one);  // still changing: the wait starts again
  mac.advance(1.5);
  mac.screens.setScreens(two);
  mac.advance(1.9);
  finish();
  EXPECT_TRUE(restores().empty());
  mac.advance(0.2);
  finish();
  ASSERT_EQ(restoredNames(), std::vector<std::string>{"Desk"});
  auto call = restores()[0];
  EXPECT_TRUE(call.iconsOnly);
  EXPECT_FALSE(call.includeApps);
  EXPECT_FALSE(call.hideOthers);
  EXPECT_FALSE(call.quitOthers);
  EXPECT_TRUE(wifiCalls().empty());
  EXPECT_TRUE(captures().empty());
  EXPECT_TRUE(notifications().empty()) << "silently";
  EXPECT_EQ(app->activeProfile, std::nullopt);
}

TEST_F(DisplayChange, TheActiveProfileComesFirstThenTheAutoRestoreProfileThenTheMenuOrder) {
  for (const char* name : {"A", "B", "C"}) writeProfileFor(name, two);
  writeProfileFor("Laptop", one);
  writeConfig({{"restore_icons_on_display_change", true}});
  launch();
  struct Case {
    std::optional<std::string> active;
    std::string autoRestore;
    std::string restored;
  };
  const Case cases[] = {
      {std::nullopt, "", "A"},
      {std::nullopt, "C", "C"},
      {"B", "C", "B"},
      {"Laptop", "C", "C"},  // the active profile was made for other screens
  };
  mac.screens.setScreens(two);
  mac.advance(2);
  finish();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restored);
    app->activeProfile = c.active;
    app->config.set(Settings::autoRestoreProfile, c.autoRestore);
    mac.screens.setScreens(one);  // unplugged: Laptop fits
    mac.advance(2);
    finish();
    mac.screens.setScreens(two);
    mac.advance(2);
    finish();
    auto names = restoredNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Laptop");
    EXPECT_EQ(names.back(), c.restored);
  }
}

TEST_F(DisplayChange, NothingHappensWithoutAMatchWithTheSettingOffOrWhileASwitchRuns) {
  writeProfileFor("Laptop", one);
  writeProfile("Plain");  // no stored arrangement fits none in particular
  launch();
  mac.screens.setScreens(two);  // the setting is off by default
  EXPECT_FALSE(app->switches->isDisplayChangePending());
  mac.advance(3);
  finish();

  EXPECT_EQ(title({"settings", "displayChangeRestore.toggle"}), "🖥 Restore icons when displays change");
  ASSERT_TRUE(click({"settings", "displayChangeRestore.toggle"}));
  EXPECT_TRUE(item({"settings", "displayChangeRestore.toggle"})->checked);
  mac.screens.setScreens(one);
  mac.screens.setScreens(two);  // no profile was made for two screens
  mac.advance(3);
  finish();
  EXPECT_TRUE(restores().empty());

  // Turned off while waiting.
  mac.screens.setScreens(one);
  ASSERT_TRUE(click({"settings", "displayChangeRestore.toggle"}));
  mac.advance(3);
  finish();
  EXPECT_TRUE(restores().empty());

  // A busy gate drops it, with no word to the user.
  ASSERT_TRUE(click({"settings", "displayChangeRestore.toggle"}));
  ASSERT_TRUE(app->switches->gate().tryBegin());  // a switch in progress
  mac.screens.setScreens(two);
  mac.screens.setScreens(one);
  mac.advance(2);
  mac.settle();
  app->switches->gate().end();
  mac.advance(3);
  mac.settle();
  EXPECT_TRUE(restores().empty()) << "dropped, not queued";
  EXPECT_TRUE(notifications().empty());
}

}  // namespace
