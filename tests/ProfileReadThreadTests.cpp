// The profile files a command, the one-click overwrite and the launch need are
// read in the background: the main thread, and with it the menu, never waits
// for one, and what the user gets is what a read on the spot gave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ControllerFixture.h"

namespace {

using Commands::Kind;
using Commands::Reply;
using Commands::Request;

class ProfileReadThread : public ControllerFixture {
 protected:
  Reply run(const Request& request) {
    std::optional<Reply> answer;
    app->perform(request, [&](const Reply& reply) { answer = reply; });
    EXPECT_TRUE(mac.runUntil([&] { return answer.has_value(); }));
    mac.settle();
    return answer.value_or(Reply{-1, "no answer"});
  }

  // Records the options each save was handed.
  void recordSaveOptions() {
    app->pipeline.save = [this](const std::string&, const std::vector<std::string>&,
                                const Profiles::SaveOptions& options, bool, const std::vector<Displays::Frame>&) {
      std::lock_guard lock(optionsLock);
      savedOptions.push_back(options);
      return nextSave;
    };
  }

  std::vector<Profiles::SaveOptions> saved() {
    std::lock_guard lock(optionsLock);
    return savedOptions;
  }

  // A stored profile whose options differ from every fallback.
  static JSON unusualSettings() {
    return {{"settings",
             {{"capture_positions", false},
              {"capture_browser_tabs", true},
              {"emoji", "🏠"},
              {"included_apps", {"Mail"}},
              {"system_state_keys", {"volume"}},
              {"network_mode", "ethernet"}}}};
  }

  std::mutex optionsLock;
  std::vector<Profiles::SaveOptions> savedOptions;
};

// Without this the other tests would prove nothing.
TEST_F(ProfileReadThread, TheCountSeesAReadOnTheMainThread) {
  writeProfile("Home");
  launch();
  const auto before = Profiles::mainThreadReadCount();
  ASSERT_TRUE(Profiles::load("Home"));
  EXPECT_EQ(Profiles::mainThreadReadCount(), before + 1);
}

TEST_F(ProfileReadThread, CommandsListAndLookUpProfilesInTheBackground) {
  writeProfile("Work");
  launch();
  app->activeProfile = "Work";
  // The request is made in the loop: GCC 12 at -O3 takes a table of
  // aggregates holding strings for one read before it was written.
  struct Case {
    const char* what;
    Kind kind;
    const char* name;
    bool json;
    bool overwrite;
    int exit;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"list", Kind::list, "", false, false, 0, "  1  🏠 Home\n* 2  Work"},
      {"list as JSON", Kind::list, "", true, false, 0,
       JSON{{"profiles",
             {{{"name", "Home"}, {"emoji", "🏠"}, {"shortcut", 1}, {"active", false}},
              {{"name", "Work"}, {"emoji", ""}, {"shortcut", 2}, {"active", true}}}}}
           .dump(2)},
      {"restore", Kind::restore, "Home", false, false, 0, "Profile 'Home': 3 icons restored"},
      {"restore of none", Kind::restore, "Gone", false, false, 3, "Profile 'Gone' does not exist."},
      {"save without --overwrite", Kind::save, "Home", false, false, 1,
       "A profile 'Home' already exists. Add --overwrite to replace it."},
      {"overwrite", Kind::save, "Home", false, true, 0, "Profile 'Home' saved: 12 icons saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file the cached listing has not seen yet: the listing must read it.
    writeProfile("Home", {{"settings", {{"emoji", "🏠"}}}, {"saved_at", c.what}});
    const auto reads = Profiles::profileReadCount();
    const auto onMain = Profiles::mainThreadReadCount();
    Request request;
    request.kind = c.kind;
    request.name = c.name;
    request.json = c.json;
    request.overwrite = c.overwrite;
    Reply reply = run(request);
    EXPECT_EQ(reply.exit, c.exit);
    EXPECT_EQ(reply.output, c.output);
    EXPECT_GT(Profiles::profileReadCount(), reads);
    EXPECT_EQ(Profiles::mainThreadReadCount(), onMain);
  }
}

// The overwrite keeps what the profile was saved with, from the menu and from the command alike.
TEST_F(ProfileReadThread, TheOneClickOverwriteReadsTheStoredOptionsInTheBackground) {
  writeProfile("Old", unusualSettings());
  const Profiles::SaveOptions stored = AppDelegate::saveOptionsFromStoredProfile("Old");
  launch();
  recordSaveOptions();
  const auto onMain = Profiles::mainThreadReadCount();

  ASSERT_TRUE(click({"settings", "save", "overwrite=Old"}));
  EXPECT_TRUE(mac.statusBar.item()->isBusy()) << "busy from the click on, while the options are read";
  ASSERT_TRUE(mac.runUntil([&] { return saved().size() == 1 && app->switches->savingProfiles().empty(); }));
  EXPECT_EQ(run({Kind::save, "Old", false, false, true}).exit, 0);

  EXPECT_EQ(Profiles::mainThreadReadCount(), onMain);
  const auto options = saved();
  ASSERT_EQ(options.size(), 2u);
  for (const auto& used : options) {
    EXPECT_EQ(used.withPositions, stored.withPositions);
    EXPECT_EQ(used.withBrowserTabs, stored.withBrowserTabs);
    EXPECT_EQ(used.includedApps, stored.includedApps);
    EXPECT_EQ(used.systemStateKeys, stored.systemStateKeys);
    EXPECT_EQ(used.emoji, stored.emoji);
    EXPECT_EQ(used.networkMode, stored.networkMode);
  }
  EXPECT_FALSE(stored.withPositions) << "the stored options are not the fallbacks";
}

TEST_F(ProfileReadThread, TheLaunchReadsAnEarlierRunsUndoSnapshotInTheBackground) {
  writeProfile("Work");
  std::filesystem::create_directories(Paths::profilesDir());
  std::ofstream(Profiles::undoSnapshotPath()) << JSON{{"switched_to", "Work"}, {"active_before", "Home"}}.dump();
  const auto onMain = Profiles::mainThreadReadCount();
  launch();
  EXPECT_EQ(Profiles::mainThreadReadCount(), onMain);
  ASSERT_TRUE(app->switches->undoableSwitch());
  EXPECT_EQ(app->switches->undoableSwitch()->switchedTo, "Work");
  EXPECT_EQ(app->switches->undoableSwitch()->activeBefore, "Home");
  EXPECT_EQ(title({"undo"}), "↩︎ Undo switch to 'Work'");
}

// A switch asked for at once after the launch still finds the snapshot read first,
// and its own snapshot is the one kept.
TEST_F(ProfileReadThread, ASwitchRightAfterTheLaunchKeepsItsOwnSnapshot) {
  writeProfile("Work");
  writeProfile("Home");
  std::filesystem::create_directories(Paths::profilesDir());
  std::ofstream(Profiles::undoSnapshotPath()) << JSON{{"switched_to", "Work"}}.dump();
  makeController();
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive() && !app->isReadingUndoInfo; }));
  mac.settle();
  ASSERT_TRUE(app->switches->undoableSwitch());
  EXPECT_EQ(app->switches->undoableSwitch()->switchedTo, "Home");
}

}  // namespace
