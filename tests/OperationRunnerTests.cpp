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
    // Makes that kind of work throw and starts it.
    std::function<void()> start;
  };

  [[noreturn]] static void boom() { throw std::runtime_error("disk on fire"); }

  platform::MenuItem named(const std::string& name) {
    platform::MenuItem item;
    item.represented = name;
    return item;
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
};

TEST_F(OperationExceptions, EveryKindOfWorkEndsItsBusyStateAndReportsTheError) {
  const std::string downloads = home.path() + "/Downloads";
  std::filesystem::create_directories(downloads);
  const std::vector<Case> cases{
      {"save",
       [this] {
         app->pipeline.save = [](auto&&...) -> Profiles::SaveResult { boom(); };
         app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), true);
       }},
      {"edit",
       [this] {
         app->pipeline.applyEdit = [](auto&&...) -> std::optional<std::string> { boom(); };
         app->doApplyEdit("Home", "Home", AppDelegate::saveOptionsFromStoredProfile("Home"));
       }},
      {"import",
       [this, downloads] {
         std::ofstream(downloads + "/in.json") << R"({"positions": {}})";
         app->pipeline.importProfile = [](auto&&...) -> Profiles::Notice { boom(); };
         mac.alerts.choosePath(downloads + "/in.json");
         app->onImportProfile({});
       }},
      {"export",
       [this, downloads] {
         app->pipeline.exportProfile = [](auto&&...) -> Profiles::Notice { boom(); };
         mac.alerts.choosePath(downloads + "/out.json");
         app->onExportProfile(named("Home"));
       }},
      {"visibility",
       [this] {
         app->pipeline.applyVisibility = [](auto&&...) -> DesktopIcons::Counts { boom(); };
         auto window = std::make_shared<VisibilityWindow>(app);
         window->onApply();
       }},
      {"diagnostics",
       [this] {
         app->pipeline.diagnostics = [](auto&&...) -> std::string { boom(); };
         app->onCopyDiagnostics({});
       }},
      {"switch",  // the undo snapshot taken before a switch
       [this] {
         app->switches->pipeline.captureUndo = [](auto&&...) -> Profiles::UndoCapture { boom(); };
         ASSERT_TRUE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual}));
       }},
  };
  writeProfile("Home");
  launch();
  const auto& status = *mac.statusBar.item();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.kind);
    runner.clear();
    test.start();
    ASSERT_TRUE(mac.runUntil([&] {
      return !app->switches->isSwitchActive() && app->switches->savingProfiles().empty() && !notifications().empty();
    }));
    mac.settle();
    EXPECT_FALSE(status.isBusy());
    EXPECT_EQ(status.toolTip(), "");
    auto shown = notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Error");
    EXPECT_NE(shown[0].second.find("stopped unexpectedly: disk on fire"), std::string::npos) << shown[0].second;
    auto logged = records(test.kind);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(JSONNumber::stringMember(logged.back(), "outcome"), "failed");
  }
}

// A command waiting for a save hears how it ended, also after an exception.
TEST_F(OperationExceptions, TheStarterGetsTheErrorReport) {
  launch();
  app->pipeline.save = [](auto&&...) -> Profiles::SaveResult { boom(); };
  std::optional<AppDelegate::Report> report;
  app->doSaveWithOptions("Home", AppDelegate::saveOptionsFromStoredProfile("Home"), false, [&](const AppDelegate::Report& ended) { report = ended; });
  ASSERT_TRUE(mac.runUntil([&] { return report.has_value(); }));
  EXPECT_TRUE(report->failed);
  EXPECT_EQ(report->title, "Error");
  EXPECT_EQ(report->message, "Saving 'Home' stopped unexpectedly: disk on fire");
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
