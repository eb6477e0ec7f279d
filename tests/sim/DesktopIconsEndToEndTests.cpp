// The visibility of desktop items on the simulated Mac: real files in the
// temporary $HOME/Desktop, their hidden flags in mac.json, and the Finder's
// preference rewritten and restarted through the defaults and killall
// stand-ins. Icon positions go through osascript and are left to its tests,
// but for what placing them costs in Apple events.
#include <gtest/gtest.h>

#include "DesktopIcons.h"
#include "SwitchLog.h"
#include "sim/SimAppFixture.h"

using DesktopIcons::Counts;
using DesktopIcons::DesktopItem;
using DesktopIcons::VisibilityWish;
using sim::Mac;

namespace {

class DesktopIconsEndToEndTest : public simtest::SimAppOnVirtualTime {
 protected:
  // 0 when no Finder runs, so a test fails there instead of the whole suite.
  std::int32_t finderPid() {
    const Mac state = mac();
    const sim::RunningApp* finder = state.runningByBundleID("com.apple.finder");
    EXPECT_NE(finder, nullptr) << "no Finder runs";
    return finder ? finder->pid : 0;
  }
  std::vector<std::string> finderShows() {
    std::vector<std::string> names;
    for (const auto& item : mac().desktopItems(box.desktop)) names.push_back(item.name);
    return names;
  }
};

TEST_F(DesktopIconsEndToEndTest, ItemsAreTheDesktopEntriesWithTheMacsHiddenFlags) {
  box.touch("Desktop/.DS_Store");
  sim({"hide", "Screenshot.png"});
  EXPECT_EQ(DesktopIcons::getAllItems(),
            (std::vector<DesktopItem>{
                {"Notes.txt", false}, {"Projects", false}, {"Report 2025.pdf", false}, {"Screenshot.png", true}}));
  EXPECT_EQ(DesktopIcons::getHiddenItems(), (std::vector<std::string>{"Screenshot.png"}));
  sim({"unhide", "Screenshot.png"});
  EXPECT_TRUE(DesktopIcons::getHiddenItems().empty());
}

TEST_F(DesktopIconsEndToEndTest, ApplyVisibilitySetsTheFlagsTheFinderHonours) {
  sim({"hide", "Screenshot.png"});
  std::string outside = box.touch("Secret.txt");
  Counts counts = DesktopIcons::applyVisibility({{"Notes.txt", true},
                                                 {"Screenshot.png", false},
                                                 {"Projects", false},  // as it is already
                                                 {"Gone.txt", true},
                                                 {"../Secret.txt", true}});
  EXPECT_EQ(counts, (Counts{3, 2}));
  EXPECT_EQ(DesktopIcons::getHiddenItems(), (std::vector<std::string>{"Notes.txt"}));
  EXPECT_EQ(mac().files.hidden, (std::vector<std::string>{box.desktop + "/Notes.txt"}));
  EXPECT_FALSE(mac().isHidden(outside));
  EXPECT_EQ(finderShows(), (std::vector<std::string>{"Projects", "Report 2025.pdf", "Screenshot.png"}));
}

TEST_F(DesktopIconsEndToEndTest, AFinderThatShowsAllFilesIsToldToHideThemAgain) {
  ASSERT_EQ(box.tool("defaults", {"write", "com.apple.finder", "AppleShowAllFiles", "-bool", "true"}).code, 0);
  ASSERT_EQ(box.tool("killall", {"Finder"}).code, 0);
  platform::Clock::shared().sleep(1);  // launchd brings it back
  ASSERT_TRUE(mac().finder.showsAllFiles);
  std::int32_t before = finderPid();

  EXPECT_EQ(DesktopIcons::applyVisibility({{"Notes.txt", true}}), (Counts{1, 0}));
  Mac after = mac();
  const auto* showAll = after.preference("com.apple.finder", "AppleShowAllFiles");
  ASSERT_NE(showAll, nullptr);
  EXPECT_EQ(*showAll, false);
  EXPECT_FALSE(after.finder.showsAllFiles);
  const auto* finder = after.runningByBundleID("com.apple.finder");
  ASSERT_NE(finder, nullptr) << "the Finder did not come back";
  EXPECT_NE(finder->pid, before);
  EXPECT_EQ(finderShows(), (std::vector<std::string>{"Projects", "Report 2025.pdf", "Screenshot.png"}));
}

TEST_F(DesktopIconsEndToEndTest, WishesAlreadyFulfilledChangeNothing) {
  sim({"hide", "Notes.txt"});
  std::int32_t before = finderPid();
  Mac state = mac();
  EXPECT_EQ(DesktopIcons::applyVisibility({{"Notes.txt", true}, {"Projects", false}}), (Counts{2, 0}));
  EXPECT_EQ(finderPid(), before);  // nothing to refresh
  EXPECT_EQ(mac().files, state.files);
}

// Placing icons costs one Finder event per icon on top of the refresh and the
// read-back, and reading them back two, however many there are.
TEST_F(DesktopIconsEndToEndTest, PlacingAndReadingIconsCostEventsByTheIconsNotTheirSquare) {
  auto finderEvents = [&] {
    const auto& events = mac().statistics.appleEvents;
    const auto found = events.find("Finder");
    return found == events.end() ? std::int64_t{0} : found->second;
  };
  std::int64_t icons = 4;  // the demo's
  for (int more : {6, 60}) {
    DesktopIcons::PositionMap desired;
    for (int i = 0; i < more; ++i) box.touch("Desktop/Extra " + std::to_string(icons + i) + ".txt");
    icons += more;
    for (const auto& item : mac().desktopItems(box.desktop)) {
      desired[item.name] = DesktopIcons::Position{static_cast<std::int64_t>(desired.size()) * 10, 40};
    }
    ASSERT_EQ(static_cast<std::int64_t>(desired.size()), icons);

    const std::int64_t before = finderEvents();
    EXPECT_EQ(DesktopIcons::setPositions(desired, {}), (Counts{static_cast<int>(icons), 0}));
    // The lists read before the moves, one move per icon, the refresh and the check.
    EXPECT_EQ(finderEvents() - before, 2 + icons + 3) << icons << " icons";
    EXPECT_EQ(DesktopIcons::getPositions(), desired);
    EXPECT_EQ(finderEvents() - before, 2 + icons + 5) << icons << " icons";
    // Placed again where they are: the two reads alone, nothing moved, refreshed or checked.
    EXPECT_EQ(DesktopIcons::setPositions(desired, {}), (Counts{static_cast<int>(icons), 0}));
    EXPECT_EQ(finderEvents() - before, 2 + icons + 5 + 2) << icons << " icons";
  }
}

// A restart of the Finder closes the user's Finder windows and takes seconds:
// it is made only where it helps, once per switch at most, and always logged.
class FinderRestartEndToEndTest : public DesktopIconsEndToEndTest {
 protected:
  void SetUp() override {
    change([](Mac& m) {
      m.launchd.restartDelay = 2;
      sim::Window projects;
      projects.title = "Projects";
      m.runningByBundleID("com.apple.finder")->windows = {projects};
    });
  }
  // The restart notes of the collector's steps.
  static std::vector<JSON> restartNotes(SwitchLog::Collector& collector) {
    std::vector<JSON> notes;
    for (const auto& step : collector.steps())
      for (const auto& note : step.notes)
        if (note.contains("finder_restart")) notes.push_back(note);
    return notes;
  }
  std::size_t finderWindows() { return mac().runningByBundleID("com.apple.finder")->windows.size(); }
};

TEST_F(FinderRestartEndToEndTest, AFinderScriptRefusedOrAFinderGoneIsNoReasonToRestartIt) {
  struct Case {
    const char* what;
    std::function<void(Mac&)> fault;
    const char* cause;
  };
  const Case cases[] = {
      {"Automation refused", [](Mac& m) { m.automation.consent["Finder"] = "denied"; }, "permission_refused (-1743)"},
      {"scripting denied", [](Mac& m) { m.faults.scriptingDenied = {"Finder"}; }, "permission_refused (-1743)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change(c.fault);
    const std::int32_t before = finderPid();
    SwitchLog::Collector collector;
    collector.beginStep("hidden_items");
    const bool hide = !mac().isHidden(box.desktop + "/Notes.txt");
    EXPECT_EQ(DesktopIcons::applyVisibility({{"Notes.txt", hide}}), (Counts{1, 0}));
    EXPECT_EQ(finderPid(), before);
    EXPECT_EQ(finderWindows(), 1u);
    const auto notes = restartNotes(collector);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["finder_restart"], "not_needed");
    EXPECT_EQ(notes[0]["reason"], std::string("update_failed: ") + c.cause);
    change([](Mac& m) {
      m.automation.consent.erase("Finder");
      m.faults.scriptingDenied.clear();
    });
  }
}

TEST_F(FinderRestartEndToEndTest, TheFinderIsRestartedOncePerSwitchAndNeverInOneNobodyWatches) {
  auto showAllFiles = [&] {
    ASSERT_EQ(box.tool("defaults", {"write", "com.apple.finder", "AppleShowAllFiles", "-bool", "true"}).code, 0);
    change([](Mac& m) { m.reloadFinderPreferences(); });
  };
  showAllFiles();
  std::int32_t before = finderPid();
  {
    SwitchLog::Collector collector;
    collector.beginStep("hidden_items");
    // The first hide needs the restart: the Finder reads the preference only when it starts.
    EXPECT_EQ(DesktopIcons::applyVisibility({{"Notes.txt", true}}), (Counts{1, 0}));
    const std::int32_t restarted = finderPid();
    EXPECT_NE(restarted, before);
    EXPECT_EQ(finderWindows(), 0u);  // the restart closed them
    showAllFiles();
    EXPECT_EQ(DesktopIcons::applyVisibility({{"Notes.txt", true}, {"Screenshot.png", true}}), (Counts{2, 0}));
    EXPECT_EQ(finderPid(), restarted);
    const auto notes = restartNotes(collector);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], (JSON{{"finder_restart", "done"}, {"reason", "show_all_files_off"}}));
    EXPECT_EQ(notes[1], (JSON{{"finder_restart", "skipped"}, {"reason", "show_all_files_off; already_restarted"}}));
  }
  {
    showAllFiles();
    before = finderPid();
    SwitchLog::Collector collector;
    collector.setUnattended(true);
    collector.beginStep("hidden_items");
    EXPECT_EQ(DesktopIcons::applyVisibility({{"Report 2025.pdf", true}}), (Counts{1, 0}));
    EXPECT_EQ(finderPid(), before);
    const auto notes = restartNotes(collector);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["finder_restart"], "skipped");
    EXPECT_EQ(notes[0]["reason"], "show_all_files_off; unattended");
  }
}

}  // namespace
