// The snapshot a switch takes of what it may change, and putting it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/PipelineFixture.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

class ProfilesUndo : public PipelineFixture {
 protected:
  static constexpr auto noCancel = [] { return false; };

  // A Mac with something of every part the snapshot keeps.
  void arrangeMac(bool safariTabs = true) {
    mac.desktopItem("A", false);
    mac.desktopItem("Secret", true);
    mac.desktopIcons({{"A", {10, 20}}});
    for (const auto* picture : {"one.jpg", "two.jpg"}) writeFile(home + "/" + picture, "jpg");
    mac.wallpapers({home + "/one.jpg", home + "/two.jpg"});
    mac.installed("com.apple.Safari");
    mac.runningApp("TextEdit", "com.apple.TextEdit", 301, {ScriptedMac::frame(5, 30, 600, 400)});
    mac.runningApp("Safari", "com.apple.Safari", 302, {ScriptedMac::frame(0, 25, 1200, 800)});
    if (safariTabs) mac.browserTabs("Safari", {"https://a.example/", "https://b.example/"});
    mac.volume(35);
  }

  Profiles::UndoCapture capture(const std::string& target = "Work", Profiles::RestoreRequest request = {}) {
    return Profiles::captureUndo({target, std::string("Home"), {{0, 0, 1440, 900}}, request});
  }
  // A profile that puts back every part: TextEdit, Safari's tabs, a picture, the volume.
  void writeFullProfile(const std::string& name) {
    writeProfile(
        name, {{"positions", {{"A", {{"x", 300}, {"y", 40}}}}},
               {"wallpaper", {home + "/two.jpg"}},
               {"apps",
                {{{"name", "TextEdit"}, {"bundle_id", "com.apple.TextEdit"}, {"path", ""}, {"windows", JSON::array()}},
                 {{"name", "Safari"}, {"bundle_id", "com.apple.Safari"}, {"path", ""}, {"windows", JSON::array()}}}},
               {"browser_tabs", {{"com.apple.Safari", {"https://work.example/"}}}},
               {"system_state", {{"volume", 80}}}});
  }
  JSON snapshot() const { return JSON::parse(readFile(Profiles::undoSnapshotPath())); }

  const std::vector<Displays::Frame> screens{{0, 0, 1440, 900}};
};

TEST_F(ProfilesUndo, TheSnapshotKeepsWhatTheSwitchMayChangeAndTheUndoPutsItBack) {
  arrangeMac(false);
  // Safari's tabs before the switch, then those the switch left it with.
  mac.runner.on(
      [](const RecordingRunner::Run& run) { return run.script().find("URL of every tab of w") != std::string::npos; },
      Shell::Result{"https://a.example/\nhttps://b.example/\n", 0}, 1);
  mac.browserTabs("Safari", {"https://work.example/"});
  writeFullProfile("Work");

  auto taken = capture();
  EXPECT_TRUE(taken.taken);
  EXPECT_EQ(taken.missing, Strings{});
  EXPECT_EQ(taken.error, std::nullopt);
  JSON document = snapshot();
  EXPECT_EQ(document["positions"], (JSON{{"A", {{"x", 10}, {"y", 20}}}}));
  EXPECT_EQ(document["hidden"], (JSON{"Secret"}));
  EXPECT_EQ(document["wallpaper"], (JSON{home + "/one.jpg", home + "/two.jpg"}));
  // TextEdit, whose windows the switch moves; Safari comes back with its tabs.
  ASSERT_EQ(document["apps"].size(), 1u);
  EXPECT_EQ(document["apps"][0]["windows"], (JSON{{{"x", 5}, {"y", 30}, {"w", 600}, {"h", 400}}}));
  EXPECT_EQ(document["browser_tabs"], (JSON{{"com.apple.Safari", {"https://a.example/", "https://b.example/"}}}));
  EXPECT_EQ(document["browser_windows"]["com.apple.Safari"].size(), 1u);
  // Only the state the target profile sets.
  EXPECT_EQ(document["system_state"], (JSON{{"volume", 35}}));
  EXPECT_EQ(document["display_layout"], (JSON{{{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}}));
  EXPECT_EQ(Profiles::undoInfo(), (Profiles::UndoInfo{"Work", std::string("Home")}));

  // The person's browsing since the switch.
  mac.browserTabs("Safari", {"https://c.example/"});
  auto result = Profiles::undo(true, true, false, false, 0, noCancel, screens);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.success, 1);
  // Read, then put back in the restore's order: Safari with its tabs (after a look at what it shows), TextEdit as
  // an ordinary app.
  EXPECT_EQ(mac.steps(), (Strings{"positions", "wallpaper", "windowList", "tabs", "systemRead", "tabs", "browser",
                                  "windows", "visibility", "positions", "wallpaper", "launch", "windows", "system"}));
  bool tabsReopened = false;
  for (const auto& open : mac.opens())
    tabsReopened |= std::find(open.begin(), open.end(), "https://b.example/") != open.end();
  EXPECT_TRUE(tabsReopened);
  EXPECT_FALSE(fs::exists(Profiles::undoSnapshotPath()));
  EXPECT_EQ(Profiles::undoInfo(), std::nullopt);
}

// The pictures are kept by screen identity too, so an undo after the
// monitors were listed the other way round gives each its own back.
TEST_F(ProfilesUndo, PicturesAreKeptAndPutBackByScreenIdentity) {
  for (const auto* picture : {"one.jpg", "two.jpg", "three.jpg"}) writeFile(home + "/" + picture, "jpg");
  mac.wallpapers({home + "/one.jpg", home + "/two.jpg"});
  writeProfile("Work", {{"wallpaper", {home + "/three.jpg"}}});
  platform.screens.setScreens(
      {{platform::Rect{0, 0, 1920, 1080}, platform::Rect{0, 0, 1920, 1055}, 1, "U1", "DELL"},
       {platform::Rect{1920, 0, 1920, 1080}, platform::Rect{1920, 0, 1920, 1080}, 2, "U2", "DELL"}});
  ASSERT_TRUE(platform.workspace.setDesktopImage("U1", home + "/one.jpg"));
  ASSERT_TRUE(platform.workspace.setDesktopImage("U2", home + "/two.jpg"));
  const std::vector<Displays::Frame> layout{{0, 0, 1920, 1080, "U1"}, {1920, 0, 1920, 1080, "U2"}};
  ASSERT_TRUE(Profiles::captureUndo({"Work", std::nullopt, layout, {}}).taken);
  EXPECT_EQ(snapshot()["wallpaper_screens"],
            (JSON{{{"uuid", "U1"}, {"picture", home + "/one.jpg"}}, {{"uuid", "U2"}, {"picture", home + "/two.jpg"}}}));

  // The switch, then the monitors listed the other way round.
  ASSERT_TRUE(platform.workspace.setDesktopImage("U1", home + "/three.jpg"));
  ASSERT_TRUE(platform.workspace.setDesktopImage("U2", home + "/three.jpg"));
  const std::vector<Displays::Frame> swapped{{0, 0, 1920, 1080, "U2"}, {1920, 0, 1920, 1080, "U1"}};
  EXPECT_EQ(Profiles::undo(true, true, false, false, 0, noCancel, swapped).error, std::nullopt);
  EXPECT_EQ(platform.workspace.desktopImage("U1"), home + "/one.jpg");
  EXPECT_EQ(platform.workspace.desktopImage("U2"), home + "/two.jpg");
}

TEST_F(ProfilesUndo, NoProfileListingShortcutOrExportEverSeesTheSnapshot) {
  arrangeMac();
  writeProfile("Work", {{"positions", JSON::object()}});
  ASSERT_TRUE(capture().taken);
  ASSERT_TRUE(fs::exists(Profiles::undoSnapshotPath()));
  ASSERT_EQ(Profiles::list().size(), 1u);
  EXPECT_EQ(Profiles::list()[0].name, "Work");
  const std::string stem = fs::path(Profiles::undoSnapshotPath()).stem().string();
  EXPECT_EQ(Profiles::exportablePath(stem), std::nullopt);
  EXPECT_EQ(Profiles::load(stem), std::nullopt);
  // An imported file of that name becomes an ordinary profile beside it.
  auto imported = Profiles::importName(stem);
  ASSERT_TRUE(imported);
  EXPECT_NE(*imported + ".json", fs::path(Profiles::undoSnapshotPath()).filename().string());
}

TEST_F(ProfilesUndo, APartThatCannotBeReadIsNamedAndTheRestIsKept) {
  // No Finder answer while an icon is shown, no pictures, a browser whose script times out.
  mac.desktopItem("A", false);
  mac.desktopItem("Secret", true);
  mac.runningApp("Safari", "com.apple.Safari", 302);
  mac.browserTimesOut("Safari");
  writeFullProfile("Work");

  auto taken = capture();
  EXPECT_TRUE(taken.taken);
  EXPECT_EQ(taken.missing, (Strings{"icon positions", "desktop pictures", "tabs of Safari"}));
  JSON document = snapshot();
  EXPECT_EQ(document["hidden"], (JSON{"Secret"}));
  EXPECT_EQ(document["browser_tabs"], JSON::object());
  EXPECT_EQ(document["positions"], JSON::object());

  Localization::current = Localization::Lang::de;
  EXPECT_EQ(capture().missing, (Strings{"Symbolpositionen", "Schreibtischbilder", "Tabs von Safari"}));
}

// The snapshot reads what the switch will change and nothing else, so a
// browser the switch leaves alone is never asked (nor its consent prompt raised).
TEST_F(ProfilesUndo, TheSnapshotKeepsOnlyWhatTheSwitchWillChange) {
  arrangeMac();
  writeFullProfile("Work");
  writeProfile("Desk", {{"positions", {{"A", {{"x", 1}, {"y", 2}}}}},
                        {"apps", {{{"name", "Notes"}, {"bundle_id", "com.apple.Notes"}, {"path", ""}}}},
                        {"settings", {{"restore_wallpaper", false}}}});
  Profiles::RestoreRequest iconsOnly;
  iconsOnly.iconsOnly = true;
  Profiles::RestoreRequest noApps;
  noApps.includeApps = false;
  Profiles::RestoreRequest hiding;
  hiding.hideOthers = true;
  struct Case {
    std::string target;
    Profiles::RestoreRequest request;
    Strings steps;  // the programs the snapshot ran
    Strings keys;   // the parts it holds
    std::size_t apps;
  };
  const Case cases[] = {
      {"Work", iconsOnly, {"positions"}, {"hidden", "positions"}, 0},
      {"Work",
       noApps,
       {"positions", "wallpaper", "systemRead"},
       {"hidden", "positions", "system_state", "wallpaper"},
       0},
      // Notes does not run, so no window of the Mac is the switch's to move; Safari has no tabs in Desk.
      {"Desk", {}, {"positions", "windowList"}, {"apps", "hidden", "positions"}, 0},
      {"Desk", hiding, {"positions", "windowList"}, {"apps", "hidden", "positions"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + testing::PrintToString(c.steps));
    mac.runner.clear();
    auto taken = capture(c.target, c.request);
    EXPECT_TRUE(taken.taken);
    EXPECT_EQ(taken.missing, Strings{});
    EXPECT_EQ(mac.steps(), c.steps);
    JSON document = snapshot();
    Strings keys;
    for (const char* key : {"apps", "browser_tabs", "hidden", "positions", "system_state", "wallpaper"})
      if (document.contains(key)) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
    if (document.contains("apps")) {
      EXPECT_EQ(document["apps"].size(), c.apps);
    }
    EXPECT_TRUE(mac.scriptsContaining("tell application \"Safari\"").empty());
  }
}

// An icons-only switch is undone by moving the icons back, and by nothing else.
TEST_F(ProfilesUndo, TheUndoPutsBackOnlyTheScopeOfTheSwitch) {
  arrangeMac();
  writeFullProfile("Work");
  Profiles::RestoreRequest iconsOnly;
  iconsOnly.iconsOnly = true;
  ASSERT_TRUE(capture("Work", iconsOnly).taken);
  mac.runner.clear();
  auto result = Profiles::undo(true, true, true, true, 0, noCancel, screens);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.success, 1);
  EXPECT_EQ(mac.steps(), (Strings{"visibility", "positions"}));
  EXPECT_TRUE(platform.workspace.terminateRequests().empty())
      << "hiding and quitting are the switch's, never the undo's";
}

// Only what the switch started is quit: not what ran before, not a browser
// it restarted, not an app started by hand meanwhile.
TEST_F(ProfilesUndo, TheUndoQuitsTheAppsTheSwitchStartedAndNothingElse) {
  arrangeMac();
  writeProfile("Work", {{"positions", JSON::object()},
                        {"apps",
                         {{{"name", "TextEdit"}, {"bundle_id", "com.apple.TextEdit"}, {"path", ""}},
                          {{"name", "Notes"}, {"bundle_id", "com.apple.Notes"}, {"path", ""}}}}});
  ASSERT_TRUE(capture().taken);
  // The switch opened Notes; Mail was started by hand before the switch ended.
  mac.runningApp("Notes", "com.apple.Notes", 400);
  mac.runningApp("Mail", "com.apple.mail", 401);
  Profiles::recordSwitchLaunches();
  EXPECT_EQ(snapshot()["launched"], (JSON{{{"name", "Notes"}, {"bundle_id", "com.apple.Notes"}, {"pid", 400}}}));

  auto result = Profiles::undo(true, true, false, false, 0, noCancel, screens);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(platform.workspace.terminateRequests(), (std::vector<std::int32_t>{400}));
}

TEST_F(ProfilesUndo, ASnapshotOfAnEarlierVersionStillReadsAndIsPutBackWhole) {
  arrangeMac();
  // As an earlier version wrote it: no scope, every part on.
  writeProfileFile(fs::path(Profiles::undoSnapshotPath()).filename().string(),
                   JSON{{"switched_to", "Work"},
                        {"active_before", nullptr},
                        {"positions", {{"A", {{"x", 10}, {"y", 20}}}}},
                        {"wallpaper", {home + "/one.jpg"}},
                        {"apps", JSON::array()},
                        {"settings",
                         {{"restore_positions", true},
                          {"capture_hidden", true},
                          {"restore_wallpaper", true},
                          {"restore_apps", true},
                          {"restore_browser_tabs", true},
                          {"network_mode", "none"}}}}
                       .dump());
  EXPECT_EQ(Profiles::undoInfo(), (Profiles::UndoInfo{"Work", std::nullopt}));
  auto result = Profiles::undo(true, true, false, false, 0, noCancel, screens);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.success, 1);
  const auto steps = mac.steps();
  EXPECT_NE(std::find(steps.begin(), steps.end(), "wallpaper"), steps.end());
}

TEST_F(ProfilesUndo, AnEmptyDesktopLosesNoPositions) {
  mac.desktopIcons({});
  mac.wallpapers({home + "/one.jpg"});
  writeProfile("Work", {{"positions", JSON::object()}});
  EXPECT_EQ(capture().missing, Strings{});
}

TEST_F(ProfilesUndo, ASwitchToAMissingProfileTakesNothingAndDropsTheOldSnapshot) {
  arrangeMac();
  writeProfile("Work", {{"positions", JSON::object()}});
  ASSERT_TRUE(capture().taken);
  mac.runner.clear();

  auto taken = capture("Ghost");
  EXPECT_FALSE(taken.taken);
  EXPECT_FALSE(fs::exists(Profiles::undoSnapshotPath()));
  EXPECT_TRUE(mac.runner.runs().empty());

  auto result = Profiles::undo(true, true, false, false, 0, noCancel, screens);
  EXPECT_EQ(result.error, "There is no profile switch to undo.");
  EXPECT_TRUE(mac.runner.runs().empty());
}

TEST_F(ProfilesUndo, AnUnreadableSnapshotIsNothingToUndoAndGoes) {
  writeProfileFile(fs::path(Profiles::undoSnapshotPath()).filename().string(), "{\"switched_to\": ");
  EXPECT_EQ(Profiles::undoInfo(), std::nullopt);
  EXPECT_TRUE(Profiles::undo(true, true, false, false, 0, noCancel, screens).error);
  EXPECT_FALSE(fs::exists(Profiles::undoSnapshotPath()));
}

TEST_F(ProfilesUndo, ASnapshotOverTheLimitIsNotReadButKeptAsideWholeAndNamed) {
  const std::string aside = Profiles::undoSnapshotPath() + ".too-large";
  auto writeOversized = [&] {
    writeProfileFile(fs::path(Profiles::undoSnapshotPath()).filename().string(), R"({"switched_to": "Work"})");
    // Sparse: over the limit without costing the disk.
    fs::resize_file(Profiles::undoSnapshotPath(), static_cast<std::uintmax_t>(Profiles::maxDocumentBytes) + 1);
  };

  writeOversized();
  EXPECT_EQ(Profiles::undoInfo(), std::nullopt);
  EXPECT_FALSE(fs::exists(Profiles::undoSnapshotPath()));
  EXPECT_EQ(fs::file_size(aside), static_cast<std::uintmax_t>(Profiles::maxDocumentBytes) + 1);

  writeOversized();
  auto result = Profiles::undo(true, true, false, false, 0, noCancel, screens);
  ASSERT_TRUE(result.error);
  EXPECT_NE(result.error->find("_undo.json.too-large"), std::string::npos) << *result.error;
  EXPECT_NE(result.error->find("64 MB"), std::string::npos) << *result.error;
  EXPECT_TRUE(mac.runner.runs().empty()) << "nothing restored from it";
  EXPECT_TRUE(fs::exists(aside));
}

TEST_F(ProfilesUndo, TheProfileForAnArrangementIsThePreferredOneThenTheFirstInTheList) {
  const JSON one = JSON::array({{{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}});
  const JSON two =
      JSON::array({{{"x", 1440}, {"y", 0}, {"w", 1920}, {"h", 1080}}, {{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}});
  writeProfile("A none", {{"positions", JSON::object()}});
  writeProfile("B one", {{"positions", JSON::object()}, {"display_layout", one}});
  writeProfile("C two", {{"positions", JSON::object()}, {"display_layout", two}});
  writeProfile("D two", {{"positions", JSON::object()}, {"display_layout", two}});
  const std::vector<Displays::Frame> single{{0, 0, 1440, 900}};
  const std::vector<Displays::Frame> pair{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
  const std::vector<Displays::Frame> moved{{0, 0, 1440, 900}, {0, 900, 1920, 1080}};
  struct Case {
    std::vector<Displays::Frame> layout;
    Strings preferred;
    std::optional<std::string> match;
  };
  const Case cases[] = {
      {pair, {}, "C two"},
      {pair, {"D two"}, "D two"},
      {pair, {"Ghost", "B one", "D two"}, "D two"},  // a preferred profile must fit too
      {single, {"C two"}, "B one"},
      {moved, {}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.preferred));
    EXPECT_EQ(Profiles::profileForLayout(c.layout, c.preferred), c.match);
  }
}

}  // namespace
