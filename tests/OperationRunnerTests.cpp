#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "OperationRunner.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"
#include "support/ControllerFixture.h"

namespace {

// Work that throws must still end its busy state and tell the user, whichever
// kind of work it was.
class OperationExceptions : public ControllerFixture {
 protected:
  struct Case {
    const char* kind;
    // The work in the user's words, as the error names it.
    const char* work;
    // Makes that kind of work throw and starts it; a case that throws at launch starts by launching.
    std::function<void()> start;
  };

  [[noreturn]] static void boom() { throw std::runtime_error("disk on fire"); }

  platform::MenuItem named(const std::string& name) {
    platform::MenuItem item;
    item.represented = name;
    return item;
  }

  void command(const Commands::Request& request) {
    app->perform(request, [this](const Commands::Reply& reply) { replies.push_back(reply); });
  }

  // The switch log's records of one kind.
  static std::vector<JSON> records(const std::string& kind) {
    std::vector<JSON> found;
    for (const auto& line : SwitchLog::lastLines(50)) {
      JSON record = JSON::parse(line);
      if (JSONNumber::stringMember(record, "kind") == kind) found.push_back(record);
    }
    return found;
  }

  std::vector<Commands::Reply> replies;
};

TEST_F(OperationExceptions, EveryKindOfWorkEndsItsBusyStateAndReportsTheError) {
  const std::string downloads = home.path() + "/Downloads";
  std::filesystem::create_directories(downloads);
  const std::vector<Case> cases{
      {"save", "Saving 'Home'",
       [this] {
         app->pipeline.save = [](auto&&...) -> Profiles::SaveResult { boom(); };
         app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), true);
       }},
      {"save", "Saving 'Home'",  // the menu's overwrite, reading the stored options
       [this] {
         app->pipeline.storedSaveOptions = [](auto&&...) -> Profiles::SaveOptions { boom(); };
         app->onSaveExisting(named("Home"));
       }},
      {"edit", "Editing 'Home'",
       [this] {
         app->pipeline.applyEdit = [](auto&&...) -> std::optional<std::string> { boom(); };
         app->doApplyEdit("Home", "Home", AppDelegate::saveOptionsFromStoredProfile("Home"));
       }},
      {"import", "The import",
       [this, downloads] {
         std::ofstream(downloads + "/in.json") << R"({"positions": {}})";
         app->pipeline.importProfile = [](auto&&...) -> Profiles::Notice { boom(); };
         mac.alerts.choosePath(downloads + "/in.json");
         app->onImportProfile({});
       }},
      {"export", "Exporting 'Home'",
       [this, downloads] {
         app->pipeline.exportProfile = [](auto&&...) -> Profiles::Notice { boom(); };
         mac.alerts.choosePath(downloads + "/out.json");
         app->onExportProfile(named("Home"));
       }},
      {"visibility", "Changing the visibility",
       [this] {
         app->pipeline.applyVisibility = [](auto&&...) -> DesktopIcons::Counts { boom(); };
         auto window = std::make_shared<VisibilityWindow>(app);
         window->onApply();
       }},
      {"diagnostics", "Collecting diagnostics",
       [this] {
         app->pipeline.diagnostics = [](auto&&...) -> std::string { boom(); };
         app->onCopyDiagnostics({});
       }},
      {"list", "Listing the profiles",
       [this] {
         app->pipeline.listProfiles = []() -> std::vector<Profiles::Summary> { boom(); };
         command({Commands::Kind::list, ""});
       }},
      {"list", "Listing the profiles",  // a restore command looks the profile up first
       [this] {
         app->pipeline.listProfiles = []() -> std::vector<Profiles::Summary> { boom(); };
         command({Commands::Kind::restore, "Home"});
       }},
      {"undo", "Reading the undo data",  // an earlier run's snapshot, read at launch
       [this] {
         app->pipeline.undoInfo = []() -> std::optional<Profiles::UndoInfo> { boom(); };
         app->applicationDidFinishLaunching();
       }},
      {"switch", "The profile switch",  // the undo snapshot taken before a switch
       [this] {
         app->switches->pipeline.captureUndo = [](auto&&...) -> Profiles::UndoCapture { boom(); };
         ASSERT_TRUE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual}));
       }},
      {"undo", "The profile switch",  // taking back the last switch
       [this] {
         app->switches->pipeline.undo = [](auto&&...) -> Profiles::RestoreResult { boom(); };
         app->switches->adoptUndo(Profiles::UndoInfo{"Home", std::nullopt});
         ASSERT_TRUE(app->doUndoSwitch());
       }},
  };
  writeProfile("Home");
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.kind) + ": " + test.work);
    if (app) app->applicationWillTerminate();
    mac.settle();
    app.reset();
    replies.clear();
    makeController();
    const bool atLaunch = std::string(test.work) == "Reading the undo data";
    if (!atLaunch) launch();
    runner.clear();
    test.start();
    ASSERT_TRUE(mac.runUntil([&] {
      return !app->switches->isSwitchActive() && app->switches->savingProfiles().empty() && !app->isReadingUndoInfo &&
             !notifications().empty();
    }));
    mac.settle();
    const auto& status = *mac.statusBar.item();
    EXPECT_FALSE(status.isBusy());
    EXPECT_EQ(status.toolTip(), "");
    auto shown = notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Error");
    EXPECT_EQ(shown[0].second, std::string(test.work) + " stopped unexpectedly: disk on fire");
    auto logged = records(test.kind);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(JSONNumber::stringMember(logged.back(), "outcome"), "failed");
    // A command waiting for the work hears the error too.
    for (const auto& reply : replies) {
      EXPECT_EQ(reply.exit, Commands::Exit::failed);
      EXPECT_EQ(reply.output, "Error: " + shown[0].second);
    }
  }
}

// A command waiting for a save hears how it ended, also after an exception.
TEST_F(OperationExceptions, TheStarterGetsTheErrorReport) {
  launch();
  app->pipeline.save = [](auto&&...) -> Profiles::SaveResult { boom(); };
  std::optional<AppDelegate::Report> report;
  app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), false,
                         [&](const AppDelegate::Report& ended) { report = ended; });
  ASSERT_TRUE(mac.runUntil([&] { return report.has_value(); }));
  EXPECT_TRUE(report->failed);
  EXPECT_EQ(report->title, "Error");
  EXPECT_EQ(report->message, "Saving 'Home' stopped unexpectedly: disk on fire");
}

}  // namespace

namespace {

class ImportExportLog : public ControllerFixture {};

// The switch log tells a failed import or export by the notice's field, whatever
// language its title was written in.
TEST_F(ImportExportLog, TheOutcomeComesFromTheNoticeNotItsTitle) {
  const std::string downloads = home.path() + "/Downloads";
  std::filesystem::create_directories(downloads);
  std::ofstream(downloads + "/in.json") << R"({"positions": {}})";
  writeProfile("Home");
  launch();
  struct Case {
    const char* kind;
    Profiles::Notice notice;
    const char* outcome;
  };
  const Case cases[] = {
      {"import", {"Fehler", "Datei ist kein gültiges Profil.", true}, "failed"},
      {"import", {"Profile imported", "'Home 2' was added."}, "success"},
      {"export", {"Fehler", "Kein Platz.", true}, "failed"},
      {"export", {"Profile exported", "'Home' was saved."}, "success"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.outcome);
    app->pipeline.importProfile = [notice = c.notice](const std::string&) { return notice; };
    app->pipeline.exportProfile = [notice = c.notice](auto&&...) { return notice; };
    runner.clear();
    if (std::string(c.kind) == "import") {
      mac.alerts.choosePath(downloads + "/in.json");
      app->onImportProfile({});
    } else {
      platform::MenuItem item;
      item.represented = std::string("Home");
      mac.alerts.choosePath(downloads + "/out.json");
      app->onExportProfile(item);
    }
    ASSERT_TRUE(mac.runUntil([&] { return !notifications().empty(); }));
    EXPECT_EQ(notifications()[0], (std::pair<std::string, std::string>{c.notice.title, c.notice.message}));
    JSON last = JSON::parse(SwitchLog::lastLines(1).at(0));
    EXPECT_EQ(JSONNumber::stringMember(last, "kind"), c.kind);
    EXPECT_EQ(JSONNumber::stringMember(last, "outcome"), c.outcome);
  }
}

}  // namespace

namespace {

class DiagnosticsProfiles : public ControllerFixture {};

// The undo snapshot and the settings are the app's files, not broken profiles.
TEST_F(DiagnosticsProfiles, OnlyProfilesAreListed) {
  writeProfile("Home");
  writeProfile("_undo");
  writeConfig({{"language", "en"}});
  launch();
  const std::string report = AppDelegate::diagnosticsText(app->diagnosticsInput());
  EXPECT_NE(report.find("  Home: "), std::string::npos) << report;
  EXPECT_EQ(report.find("_undo"), std::string::npos) << report;
  EXPECT_EQ(report.find("_config"), std::string::npos) << report;
}

}  // namespace
