// The controller's answers to the kivora command and to kivora:// URLs.
#include <gtest/gtest.h>

#include <set>

#include "ProfileSetupWindow.h"
#include "support/ControllerFixture.h"

using Commands::Kind;
using Commands::Reply;
using Commands::Request;
using Notice = std::pair<std::string, std::string>;

namespace {

class CommandsController : public ControllerFixture {
 protected:
  // The answer, once the command is done.
  Reply run(const Request& request) {
    std::optional<Reply> answer;
    app->perform(request, [&](const Reply& reply) { answer = reply; });
    EXPECT_TRUE(mac.runUntil([&] { return answer.has_value(); }));
    return answer.value_or(Reply{-1, "no answer"});
  }

  // Records what each save was handed.
  void recordSaves() {
    app->pipeline.save = [this](const std::string& name, const std::vector<std::string>&,
                                const Profiles::SaveOptions& options, bool overwrite,
                                const std::vector<Displays::Frame>&) {
      std::lock_guard lock(savedLock);
      saved.push_back({name, describe(options), overwrite});
      return nextSave;
    };
  }

  static JSON describe(const Profiles::SaveOptions& o) {
    return {o.withPositions,   o.withHidden,
            o.withWallpaper,   o.withApps,
            o.withBrowserTabs, o.includedApps ? JSON(*o.includedApps) : JSON(nullptr),
            o.systemStateKeys, o.emoji,
            o.wifiSSID,        o.networkMode.rawValue(),
            o.switchWiFi};
  }

  struct Saved {
    std::string name;
    JSON options;
    bool overwrite;
    bool operator==(const Saved&) const = default;
  };
  std::mutex savedLock;
  std::vector<Saved> saved;
};

TEST_F(CommandsController, ListsInMenuOrderWithShortcutsAndTheActiveProfile) {
  for (const char* name : {"Zeta", "Alpha", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}) writeProfile(name);
  writeProfile("Home", {{"settings", {{"emoji", "🏠"}}}});
  launch();
  app->activeProfile = "B2";

  std::string listing = run({Kind::list, ""}).output;
  EXPECT_EQ(listing,
            "  1  Alpha\n"
            "  2  B1\n"
            "* 3  B2\n"
            "  4  B3\n"
            "  5  B4\n"
            "  6  B5\n"
            "  7  B6\n"
            "  8  B7\n"
            "  9  B8\n"
            "     🏠 Home\n"
            "     Zeta");

  JSON json = JSON::parse(run({Kind::list, "", false, true}).output);
  ASSERT_EQ(json["profiles"].size(), 11u);
  EXPECT_EQ(json["profiles"][2], (JSON{{"name", "B2"}, {"emoji", ""}, {"shortcut", 3}, {"active", true}}));
  EXPECT_EQ(json["profiles"][9], (JSON{{"name", "Home"}, {"emoji", "🏠"}, {"shortcut", nullptr}, {"active", false}}));

  std::filesystem::remove_all(Paths::profilesDir());
  EXPECT_EQ(run({Kind::list, ""}).output, "No profiles.");
  EXPECT_EQ(run({Kind::list, "", false, true}).output, "{\n  \"profiles\": []\n}");
}

TEST_F(CommandsController, RestoreIsTheMenuItemsSwitchAndAnswersWithItsMessage) {
  writeProfile("Work");
  writeConfig({{"hide_other_apps", true}, {"quit_other_apps", true}, {"app_launch_delay", 0.5}});
  launch();
  ASSERT_TRUE(click({"restore=Work"}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  mac.settle();
  app->activeProfile.reset();

  Reply reply = run({Kind::restore, "Work"});
  EXPECT_EQ(reply.exit, 0);
  EXPECT_EQ(reply.output, "Profile 'Work': 3 icons restored");
  EXPECT_EQ(app->activeProfile, "Work");
  auto calls = restores();
  ASSERT_EQ(calls.size(), 2u);
  auto flags = [](const RestoreCall& c) {
    return std::make_tuple(c.name, c.includeWallpaper, c.includeApps, c.hideOthers, c.quitOthers, c.launchDelay,
                           c.iconsOnly);
  };
  EXPECT_EQ(flags(calls[1]), flags(calls[0]));
  EXPECT_EQ(wifiCalls().size(), 2u) << "a manual switch sets Wi-Fi as the profile asks";
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], shown[0]);

  EXPECT_EQ(run({Kind::restore, " Work ", true}).exit, 0) << "the name is trimmed as the dialog trims it";
  EXPECT_TRUE(restores().back().iconsOnly);
  EXPECT_EQ(wifiCalls().size(), 2u) << "an icons-only switch leaves Wi-Fi alone";

  nextRestore = {0, 0, "The Finder did not answer.", std::nullopt};
  reply = run({Kind::restore, "Work"});
  EXPECT_EQ(reply.exit, 1);
  EXPECT_EQ(reply.output, "Error: The Finder did not answer.");
  EXPECT_EQ(notifications().back(), (Notice{"Error", "The Finder did not answer."}));
}

TEST_F(CommandsController, RestoreOfWhatIsNoProfileStartsNothing) {
  writeProfile("Work");
  launch();
  struct Case {
    std::string name;
    int exit;
    std::string output;
  };
  const Case cases[] = {
      {"Gone", 3, "Profile 'Gone' does not exist."},
      {"work", 3, "Profile 'work' does not exist."},
      {"_config", 1,
       "Invalid profile name: Allowed are letters, digits, spaces, - and _. The name must not start with _."},
      {"../Work", 1,
       "Invalid profile name: Allowed are letters, digits, spaces, - and _. The name must not start with _."},
      {" \t", 1, "Profile name missing: Please enter a name for the profile."},
  };
  for (const auto& c : cases) {
    Reply reply = run({Kind::restore, c.name});
    EXPECT_EQ(reply.exit, c.exit) << c.name;
    EXPECT_EQ(reply.output, c.output) << c.name;
  }
  mac.settle();
  EXPECT_TRUE(restores().empty());
  EXPECT_TRUE(notifications().empty());
}

TEST_F(CommandsController, ARestoreDuringASwitchIsRefusedWithExitTwo) {
  writeProfile("Home");
  writeProfile("Work");
  holdRestores = true;
  launch();
  std::optional<Reply> first;
  app->perform({Kind::restore, "Work"}, [&](const Reply& reply) { first = reply; });
  // The switch starts once the profile is found in the background listing.
  ASSERT_TRUE(mac.runUntil([&] { return app->switches->isSwitchActive(); }));
  EXPECT_TRUE(JSON::parse(run({Kind::status, "", false, true}).output)["switching"].get<bool>());

  Reply second = run({Kind::restore, "Home"});
  EXPECT_EQ(second.exit, 2);
  EXPECT_EQ(second.output, "Profile switch in progress: Please wait for the current profile switch to finish.");
  EXPECT_FALSE(first);

  release();
  ASSERT_TRUE(mac.runUntil([&] { return first.has_value(); }));
  EXPECT_EQ(first->exit, 0);
  EXPECT_EQ(restores().size(), 1u);
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 2u);
  std::set<std::string> titles{shown[0].first, shown[1].first};
  EXPECT_EQ(titles, (std::set<std::string>{"Profile switch in progress", "Profile 'Work'"})) << "as the menu tells it";
}

TEST_F(CommandsController, SaveOverwritesWithTheStoredOptionsOrCreatesAsTheDialogStarts) {
  writeProfile("Old", {{"settings", {{"capture_positions", false}, {"emoji", "🏠"}, {"included_apps", {"Mail"}}}}});
  writeConfig({{"app_exclusions", {"Notes"}}});
  launch();
  recordSaves();
  std::vector<platform::RunningApplication> running;
  for (const char* name : {"Mail", "Notes", "Safari"})
    running.push_back({name, std::string("com.example.") + name, std::string("/Applications/") + name + ".app",
                       static_cast<std::int32_t>(running.size() + 100)});
  mac.workspace.setRunning(running);

  // A stored profile is replaced only when the command says so.
  Reply kept = run({Kind::save, "Old"});
  EXPECT_EQ(kept.exit, 1);
  EXPECT_EQ(kept.output, "A profile 'Old' already exists. Add --overwrite to replace it.");
  mac.settle();
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(notifications().empty());

  const Request overwrite{Kind::save, "Old", false, false, true};
  Reply overwritten = run(overwrite);
  EXPECT_EQ(overwritten.exit, 0);
  EXPECT_EQ(overwritten.output, "Profile 'Old' saved: 12 icons saved");
  Reply created = run({Kind::save, "New one"});
  EXPECT_EQ(created.exit, 0);
  EXPECT_EQ(created.output, "Profile 'New one' saved: 12 icons saved");
  mac.settle();
  EXPECT_EQ(
      saved,
      (std::vector<Saved>{
          {"Old", describe(AppDelegate::saveOptionsFromStoredProfile("Old")), true},
          {"New one", describe(ProfileSetupWindow::newProfileOptions({"Mail", "Notes", "Safari"}, {"Notes"})), false},
      }));
  EXPECT_EQ(notifications().size(), 2u);

  EXPECT_EQ(run({Kind::save, "_x"}).exit, 1);
  nextSave = {0, std::nullopt, "The disk is full.", {}, {}};
  Reply failed = run(overwrite);
  EXPECT_EQ(failed.exit, 1);
  EXPECT_EQ(failed.output, "Error: The disk is full.");
  mac.settle();
  EXPECT_EQ(saved.size(), 3u) << "the invalid name saved nothing";
}

TEST_F(CommandsController, StatusTellsWhatHappensUnattended) {
  writeProfile("Home");
  writeConfig(
      {{"auto_restore_enabled", true},
       {"auto_restore_profile", "Home"},
       {"auto_restore_interval_minutes", 0},
       {"auto_restore_icons_only", true},
       {"restore_on_login", false},
       {"restore_on_wake", "no"},
       {"auto_switch_enabled", true},
       {"auto_switch_rules", {{{"type", "time"}, {"value", "08:00-12:00"}, {"profile", "Home"}}, {{"type", 3}}}},
       {"hotkeys_enabled", true},
       {"hotkey_modifier", "cmd_opt"}});
  launch();
  mac.settle();  // the time rule matches at once
  app->activeProfile = "Home";
  JSON status = JSON::parse(run({Kind::status, "", false, true}).output);
  EXPECT_EQ(
      status,
      (JSON{{"activeProfile", "Home"},
            {"switching", false},
            {"autoRestore", {{"enabled", true}, {"profile", "Home"}, {"intervalMinutes", 1}, {"iconsOnly", true}}},
            {"restoreOnLogin", false},
            {"restoreOnWake", true},
            {"autoSwitch",
             {{"enabled", true}, {"rules", {{{"type", "time"}, {"value", "08:00-12:00"}, {"profile", "Home"}}}}}},
            {"shortcuts", {{"enabled", true}, {"modifier", "cmd_opt"}, {"symbol", app->currentHotkeySymbol()}}}}))
      << status.dump(2);

  std::string text = run({Kind::status, ""}).output;
  EXPECT_NE(text.find("Active profile: Home\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Auto restore: on, profile 'Home' every 1 min (icons only)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  time 08:00-12:00 → Home\n"), std::string::npos) << text;

  writeConfig({{"auto_restore_profile", ""}, {"restore_on_wake", false}});
  app->config = Config();
  app->activeProfile.reset();
  status = JSON::parse(run({Kind::status, "", false, true}).output);
  EXPECT_EQ(status["activeProfile"], nullptr);
  EXPECT_EQ(status["autoRestore"]["profile"], nullptr);
  EXPECT_EQ(status["restoreOnWake"], false);
}

TEST_F(CommandsController, QuitAnswersFirstThenTerminates) {
  launch();
  Reply reply;
  bool terminatedWhenAnswered = true;
  app->perform({Kind::quit, ""}, [&](const Reply& answer) {
    reply = answer;
    terminatedWhenAnswered = mac.application.terminated;
  });
  mac.runPending();
  EXPECT_EQ(reply.output, "Kivora is quitting.");
  EXPECT_FALSE(terminatedWhenAnswered);
  EXPECT_TRUE(mac.application.terminated);
}

TEST_F(CommandsController, AMalformedLineIsAnsweredAndChangesNothing) {
  writeProfile("Work");
  launch();
  std::string line;
  app->onCommand(R"({"command": "restore", "name": "Work", "then": "quit"})", [&](const std::string& l) { line = l; });
  auto reply = Commands::decodeReply(line);
  ASSERT_TRUE(reply) << line;
  EXPECT_EQ(reply->exit, 1);
  EXPECT_EQ(reply->output, "The request is malformed.");
  mac.settle();
  EXPECT_TRUE(restores().empty());
  EXPECT_FALSE(mac.application.terminated);

  app->onCommand(Commands::encode(Request{Kind::restore, "Work"}), [&](const std::string& l) { line = l; });
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive() && !restores().empty(); }));
  mac.settle();
  EXPECT_EQ(Commands::decodeReply(line)->exit, 0) << line;
}

TEST_F(CommandsController, URLsDoWhatTheCommandsDoAndTellFailuresByNotification) {
  writeProfile("Home Office");
  launch();
  ASSERT_TRUE(mac.urlEvents.open("kivora://restore/Home%20Office"));
  ASSERT_TRUE(mac.runUntil([&] { return app->activeProfile == "Home Office"; }));
  EXPECT_EQ(restores().size(), 1u);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0], (Notice{"Profile 'Home Office'", "3 icons restored"}));

  mac.urlEvents.open("kivora://restore/Gone");
  mac.urlEvents.open("kivora://delete/Home%20Office");
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 3u);
  // Sent at once, they may arrive in either order.
  std::set<Notice> errors{shown[1], shown[2]};
  EXPECT_EQ(errors, (std::set<Notice>{{"Error", "Profile 'Gone' does not exist."},
                                      {"Error", "Invalid address: kivora://delete/Home%20Office"}}));

  // Refused during a switch: the one notification the menu would give.
  holdRestores = true;
  mac.urlEvents.open("kivora://restore/Home%20Office");
  mac.urlEvents.open("kivora://restore/Home%20Office");
  release();
  ASSERT_TRUE(mac.runUntil([&] { return restores().size() == 2 && !app->switches->isSwitchActive(); }));
  shown = notifications();
  ASSERT_EQ(shown.size(), 5u);
  std::set<std::string> titles{shown[3].first, shown[4].first};
  EXPECT_EQ(titles, (std::set<std::string>{"Profile switch in progress", "Profile 'Home Office'"}));
  EXPECT_TRUE(std::filesystem::exists(Paths::profilesDir() + "/Home Office.json")) << "nothing deletes";
}

}  // namespace

namespace {

// Any web page or app can open a kivora:// URL: one that would replace a
// stored profile asks first with the overwrite alert, and nothing is stored
// before it is answered.
TEST_F(CommandsController, AURLThatWouldOverwriteAProfileAsksFirst) {
  writeProfile("Work", {{"settings", {{"emoji", "💼"}}}});
  const std::string stored = [] {
    std::ifstream in(Paths::profilesDir() + "/Work.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  launch();
  recordSaves();
  std::vector<std::size_t> savesWhileAsking;
  mac.alerts.beforeAnswer = [&](const platform::Alert&) {
    mac.settle();
    std::lock_guard lock(savedLock);
    savesWhileAsking.push_back(saved.size());
  };

  mac.alerts.answerNext(platform::Alerts::firstButton + 1);  // Cancel
  ASSERT_TRUE(mac.urlEvents.open("kivora://save/Work"));
  mac.settle();
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const platform::Alert& asked = mac.alerts.shown[0].alert;
  EXPECT_EQ(asked.messageText, "Overwrite profile 'Work'?");
  EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Overwrite", "Cancel"}));
  EXPECT_TRUE(saved.empty());
  std::ifstream in(Paths::profilesDir() + "/Work.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored);
  EXPECT_TRUE(notifications().empty()) << "the user said no; nothing to tell";

  mac.alerts.answerNext(platform::Alerts::firstButton);  // Overwrite
  ASSERT_TRUE(mac.urlEvents.open("kivora://save/Work"));
  ASSERT_TRUE(mac.runUntil([&] { return notifications().size() == 1; }));
  EXPECT_EQ(savesWhileAsking, (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(saved, (std::vector<Saved>{{"Work", describe(AppDelegate::saveOptionsFromStoredProfile("Work")), true}}));
  EXPECT_EQ(notifications()[0].first, "Profile 'Work' saved");

  // A new profile replaces nothing: no question.
  ASSERT_TRUE(mac.urlEvents.open("kivora://save/Fresh"));
  ASSERT_TRUE(mac.runUntil([&] { return notifications().size() == 2; }));
  EXPECT_EQ(mac.alerts.shown.size(), 2u);
  EXPECT_EQ(saved.back().name, "Fresh");
  EXPECT_FALSE(saved.back().overwrite);
}

}  // namespace

namespace {

// A script tells a switch or a save that did only part of its work, or none,
// by the exit status; the notification reads the same either way.
TEST_F(CommandsController, TheExitTellsAPartialOrAFailedSwitchOrSave) {
  writeProfile("Work");
  launch();
  Profiles::RestoreResult iconsFailed{3, 1, std::nullopt, std::nullopt};
  iconsFailed.incomplete = true;
  Profiles::RestoreResult skipped{3, 0, std::nullopt, "Windows were not placed."};
  skipped.incomplete = true;
  Profiles::RestoreResult nothing{0, 4, std::nullopt, std::nullopt};
  nothing.incomplete = nothing.nothingRestored = true;
  const Profiles::RestoreResult remark{3, 0, std::nullopt, "Display arrangement differs."};
  const Profiles::RestoreResult missing{0, 0, "Profile 'Work' not found", std::nullopt};
  struct Case {
    Profiles::RestoreResult restore;
    int exit;
  };
  const Case cases[] = {
      {{3, 0, std::nullopt, std::nullopt}, 0},
      {iconsFailed, Commands::Exit::partial},
      {skipped, Commands::Exit::partial},
      {nothing, 1},
      {missing, 1},
      {remark, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    nextRestore = c.restore;
    Reply reply = run({Kind::restore, "Work"});
    EXPECT_EQ(reply.exit, c.exit) << reply.output;
    if (!c.restore.error) {
      EXPECT_EQ(notifications().back().first, "Profile 'Work'");
    }
  }

  Profiles::SaveResult kept{12, std::nullopt, std::nullopt, {}, {"icon positions"}};
  Profiles::SaveResult noWindows{12, std::nullopt, std::nullopt, {}, {}};
  noWindows.windowsUnreadable = true;
  struct SaveCase {
    Profiles::SaveResult save;
    int exit;
  };
  const SaveCase saves[] = {
      {{12, std::nullopt, std::nullopt, {}, {}}, 0},
      {kept, Commands::Exit::partial},
      {noWindows, Commands::Exit::partial},
      {{12, std::nullopt, std::nullopt, {"Safari"}, {}}, Commands::Exit::partial},
      {{0, std::nullopt, "Nothing to save.", {}, {}}, 1},
  };
  for (const auto& c : saves) {
    SCOPED_TRACE(c.exit);
    nextSave = c.save;
    Reply reply = run({Kind::save, "Work", false, false, true});
    EXPECT_EQ(reply.exit, c.exit) << reply.output;
  }
}

TEST_F(CommandsController, UndoIsTheMenuItemsUndoFromTheCommandAndTheURL) {
  writeProfile("Work");
  launch();
  Reply nothing = run({Kind::undo, ""});
  EXPECT_EQ(nothing.exit, 1);
  EXPECT_EQ(nothing.output, "There is no profile switch to undo.");
  EXPECT_TRUE(undos().empty());

  ASSERT_EQ(run({Kind::restore, "Work"}).exit, 0);
  Reply undone = run({Kind::undo, ""});
  EXPECT_EQ(undone.exit, 0);
  EXPECT_EQ(undone.output, "Switch to 'Work' undone: 3 icons restored");
  EXPECT_EQ(undos().size(), 1u);
  EXPECT_EQ(headless::findMenuItem(*mac.statusBar.item()->menu(), {"undo"}), nullptr);

  ASSERT_EQ(run({Kind::restore, "Work"}).exit, 0);
  ASSERT_TRUE(mac.urlEvents.open("kivora://undo"));
  ASSERT_TRUE(mac.runUntil([&] { return undos().size() == 2 && !app->switches->isSwitchActive(); }));
  mac.settle();
  EXPECT_EQ(notifications().back().first, "Switch to 'Work' undone");
}

}  // namespace

namespace {

class CommandsUnavailable : public ControllerFixture {};

TEST_F(CommandsUnavailable, TheAppSaysSoAtLaunch) {
  makeController();
  app->commandsUnavailable = "/tmp/kivora-0: belongs to another user";
  launch();
  auto shown = notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Commands unavailable");
  EXPECT_EQ(shown[0].second,
            "Kivora runs, but commands such as “kivora list” cannot reach it: /tmp/kivora-0: belongs to another user");
}

}  // namespace
