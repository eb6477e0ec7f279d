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
  void arrangeMac() {
    mac.desktopItem("A", false);
    mac.desktopItem("Secret", true);
    mac.desktopIcons({{"A", {10, 20}}});
    for (const auto* picture : {"one.jpg", "two.jpg"}) writeFile(home + "/" + picture, "jpg");
    mac.wallpapers({home + "/one.jpg", home + "/two.jpg"});
    mac.installed("com.apple.Safari");
    mac.runningApp("TextEdit", "com.apple.TextEdit", 301, {ScriptedMac::frame(5, 30, 600, 400)});
    mac.runningApp("Safari", "com.apple.Safari", 302, {ScriptedMac::frame(0, 25, 1200, 800)});
    mac.browserTabs("Safari", {"https://a.example/", "https://b.example/"});
    mac.volume(35);
  }

  Profiles::UndoCapture capture(const std::string& target = "Work") {
    return Profiles::captureUndo({target, std::string("Home"), {{0, 0, 1440, 900}}});
  }
  JSON snapshot() const { return JSON::parse(readFile(Profiles::undoSnapshotPath())); }

  const std::vector<Displays::Frame> screens{{0, 0, 1440, 900}};
};

TEST_F(ProfilesUndo, TheSnapshotKeepsWhatTheSwitchMayChangeAndTheUndoPutsItBack) {
  arrangeMac();
  writeProfile("Work", {{"positions", JSON::object()}, {"system_state", {{"volume", 80}}}});

  auto taken = capture();
  EXPECT_TRUE(taken.taken);
  EXPECT_EQ(taken.missing, Strings{});
  EXPECT_EQ(taken.error, std::nullopt);
  JSON document = snapshot();
  EXPECT_EQ(document["positions"], (JSON{{"A", {{"x", 10}, {"y", 20}}}}));
  EXPECT_EQ(document["hidden"], (JSON{"Secret"}));
  EXPECT_EQ(document["wallpaper"], (JSON{home + "/one.jpg", home + "/two.jpg"}));
  ASSERT_EQ(document["apps"].size(), 2u);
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
  writeProfile("Work", {{"positions", JSON::object()}});

  auto taken = capture();
  EXPECT_TRUE(taken.taken);
  EXPECT_EQ(taken.missing, (Strings{"icon positions", "desktop pictures", "tabs of Safari"}));
  JSON document = snapshot();
  EXPECT_EQ(document["hidden"], (JSON{"Secret"}));
  EXPECT_EQ(document["apps"].size(), 1u);
  EXPECT_EQ(document["positions"], JSON::object());

  Localization::current = Localization::Lang::de;
  EXPECT_EQ(capture().missing, (Strings{"Symbolpositionen", "Schreibtischbilder", "Tabs von Safari"}));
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

TEST_F(ProfilesUndo, TheProfileForAnArrangementIsThePreferredOneThenTheFirstInTheList) {
  const JSON one = JSON::array({{{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}});
  const JSON two = JSON::array({{{"x", 1440}, {"y", 0}, {"w", 1920}, {"h", 1080}}, {{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}});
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
