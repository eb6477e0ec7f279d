#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"

#include <filesystem>
#include <fstream>

#include "SwitchLog.h"
#include "TimeLimits.h"
#include "UpdateManager.h"
#include "support/ControllerFixture.h"
#include "support/RecordingRunner.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CauseCase {
  const char* what;
  Shell::Result result;
  Shell::Cause cause;
  std::optional<int> number;
  const char* application;
};

TEST(ShellDiagnose, TellsTheCausesApartFromTheScriptingHostsErrorText) {
  const std::string script = "tell application \"Finder\"\nget desktop\nend tell";
  const std::vector<CauseCase> cases = {
      {"automation refused",
       {"", 1, "0:40: execution error: Not authorized to send Apple events to Finder. (-1743)\n"},
       Shell::Cause::permissionRefused,
       -1743,
       "Finder"},
      {"automation refused, not asked",
       {"", 1, "execution error: Safari got an error: A privilege violation occurred. (-1744)"},
       Shell::Cause::permissionRefused,
       -1744,
       "Safari"},
      {"no accessibility",
       {"", 1,
        "12:80: execution error: System Events got an error: osascript is not allowed assistive access. (-1719)"},
       Shell::Cause::accessibilityMissing,
       -1719,
       "System Events"},
      {"no accessibility, API error",
       {"", 1, "execution error: System Events got an error: Access not allowed. (-25211)"},
       Shell::Cause::accessibilityMissing,
       -25211,
       "System Events"},
      {"Apple event timed out",
       {"", 1, "execution error: Finder got an error: AppleEvent timed out. (-1712)"},
       Shell::Cause::timedOut,
       -1712,
       "Finder"},
      {"runner's time limit", {"", -1, "", true}, Shell::Cause::timedOut, std::nullopt, "Finder"},
      {"app not running",
       {"", 1, "execution error: Google Chrome got an error: Application isn’t running. (-600)"},
       Shell::Cause::appNotRunning,
       -600,
       "Google Chrome"},
      {"other script error",
       {"", 1, "0:3: execution error: Finder got an error: Can’t get item \"x\". (-1728)"},
       Shell::Cause::scriptError,
       -1728,
       "Finder"},
      {"syntax error",
       {"", 1, "0:5: syntax error: Expected end of line. (-2741)"},
       Shell::Cause::scriptError,
       -2741,
       "Finder"},
      {"not started", {"", -1}, Shell::Cause::notStarted, std::nullopt, "Finder"},
      {"success", {"ok", 0, "a warning on standard error (-1743)"}, Shell::Cause::none, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const Shell::Failure failure = Shell::diagnose(c.result, script);
    EXPECT_EQ(failure.cause, c.cause) << c.what;
    EXPECT_EQ(failure.errorNumber, c.number) << c.what;
    EXPECT_EQ(failure.application, c.application) << c.what;
  }
}

TEST(ShellDiagnose, ErrorNumberIsTheLastParenthesisedNegativeNumber) {
  EXPECT_EQ(Shell::errorNumber("error (x) then (-1743)\n"), -1743);
  EXPECT_EQ(Shell::errorNumber("no number here"), std::nullopt);
  EXPECT_EQ(Shell::errorNumber("(1743)"), std::nullopt);
  EXPECT_EQ(Shell::errorNumber("(-17a3)"), std::nullopt);
}

TEST(ShellRunErrorOutput, KeepsTheEndOfStandardErrorWithinItsBound) {
  // The stopped shell's sleep holds the pipes for the runner's output grace.
  TimeLimits graces;
  graces.outputGrace = 0.2;
  ScopedTimeLimits shortGraces(graces);
  const Shell::Result result = Shell::run("/bin/sh",
                                          {"-c",
                                           "i=0; while [ $i -lt 2000 ]; do echo 'padding line'; i=$((i+1)); done >&2; "
                                           "echo 'execution error: Finder got an error: x. (-1743)' >&2; exit 1"},
                                          20);
  EXPECT_EQ(result.code, 1);
  EXPECT_LE(result.errorOutput.size(), Shell::errorOutputLimit);
  EXPECT_EQ(Shell::errorNumber(result.errorOutput), -1743);
  EXPECT_EQ(Shell::run("/bin/sh", {"-c", "sleep 5"}, 0.2).timedOut, true);
}

TEST(SwitchLogSentences, NameEachCauseOnceAndPreferTheSpecificOnes) {
  Localization::current = Localization::Lang::en;
  const Shell::Failure refused{Shell::Cause::permissionRefused, -1743, "Finder"};
  const Shell::Failure generic{Shell::Cause::scriptError, -1728, "Finder"};
  const Shell::Failure noAccess{Shell::Cause::accessibilityMissing, -1719, "System Events"};
  const auto sentences = SwitchLog::causeSentences({refused, generic, refused, noAccess, noAccess});
  EXPECT_EQ(sentences,
            (std::vector<std::string>{
                "Kivora may not control Finder: allow it in System Settings › Privacy & Security › Automation",
                "Kivora lacks accessibility access: allow it in System Settings › Privacy & Security › "
                "Accessibility"}));
  EXPECT_EQ(SwitchLog::causeSentences({generic}), (std::vector<std::string>{"A script for Finder failed (-1728)"}));
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(SwitchLog::causeSentences({refused}).front(),
            "Kivora darf Finder nicht steuern: erlaube es in Systemeinstellungen › Datenschutz & Sicherheit › "
            "Automation");
}

TEST(SwitchLogNotes, AStepsNotesAndAFailureNoRunShowedAreLogged) {
  headless::HeadlessPlatform mac;
  Localization::current = Localization::Lang::en;
  SwitchLog::Collector collector;
  collector.beginStep("apps");
  SwitchLog::note(JSON{{"window", "TextEdit 1"}, {"asked", {{"x", 0}}}, {"got", {{"x", 3}}}});
  SwitchLog::fail({Shell::Cause::timedOut, -1712, "TextEdit"});
  EXPECT_EQ(SwitchLog::restartRefusal("Finder"), std::nullopt);
  EXPECT_EQ(SwitchLog::restartRefusal("Finder"), "already_restarted");
  EXPECT_EQ(SwitchLog::restartRefusal("Dock"), std::nullopt);  // once per process
  SwitchLog::Record record{"switch", "manual", "Home", collector.steps(), collector.failures(), "partial", std::nullopt,
                           {},       {},       {}};
  const JSON line = SwitchLog::toJSON(record, 0, false);
  EXPECT_EQ(line["steps"][0]["notes"],
            JSON::array({{{"window", "TextEdit 1"}, {"asked", {{"x", 0}}}, {"got", {{"x", 3}}}}}));
  EXPECT_EQ(line["failures"].size(), 1u);
  EXPECT_EQ(SwitchLog::causeSentences(record.failures), std::vector<std::string>{"TextEdit did not answer in time"});
}

// `defaults read` of a key nobody wrote exits 1 with "does not exist": that is
// its answer, not a failure; the same tool failing otherwise is one.
TEST(SwitchLogRuns, AnAbsentDefaultIsNoFailure) {
  headless::HeadlessPlatform mac;
  RecordingRunner runner;
  runner.on(
      RecordingRunner::argumentsAre("/defaults", {"read", "com.apple.finder", "DesktopViewSettings"}),
      Shell::Result{"", 1, "The domain/default pair of (com.apple.finder, DesktopViewSettings) does not exist\n"});
  runner.on(RecordingRunner::argumentsAre("/defaults", {"write", "com.apple.dock", "tilesize", "-int", "48"}),
            Shell::Result{"", 1, "Could not write domain com.apple.dock; exiting\n"});
  SwitchLog::Collector collector;
  collector.beginStep("icons");
  const auto defaults = platform::Programs::shared().path(platform::Program::defaults);
  Shell::run(defaults, {"read", "com.apple.finder", "DesktopViewSettings"}, 5);
  EXPECT_TRUE(collector.failures().empty());
  Shell::run(defaults, {"write", "com.apple.dock", "tilesize", "-int", "48"}, 5);
  ASSERT_EQ(collector.failures().size(), 1u);
  EXPECT_EQ(collector.failures()[0].cause, Shell::Cause::scriptError);
}

TEST(SwitchLogShortening, KeepsOnlyWhatDoesNotIdentifyTheUser) {
  EXPECT_EQ(SwitchLog::shortPath("/Users/anna/Documents/Home.json"), "…/Home.json");
  EXPECT_EQ(SwitchLog::shortSSID("Änna's Wi-Fi"), "Ä…");
  EXPECT_EQ(SwitchLog::shortAddress("https://api.example.com/repos/x/releases?token=1"), "https://api.example.com/…");
  SwitchLog::Record record{
      "import", "", "", {}, {}, "success", std::nullopt, {{"ssid", "Office"}}, {{"file", "/home/anna/Home.json"}}, {}};
  EXPECT_EQ(SwitchLog::toJSON(record, 0, false)["file"], "…/Home.json");
  EXPECT_EQ(SwitchLog::toJSON(record, 0, false)["ssid"], "O…");
  EXPECT_EQ(SwitchLog::toJSON(record, 0, true)["file"], "/home/anna/Home.json");
  EXPECT_EQ(SwitchLog::toJSON(record, 0, true)["ssid"], "Office");
}

// A controller whose restores go through a pipeline that runs scripts the
// recording runner fails, as the adapters would.
class SwitchLogController : public ControllerFixture {
 protected:
  void failScriptsWith(const Shell::Result& failure, std::int64_t failedIcons) {
    runner.on(RecordingRunner::scriptContains("desktop position"), failure, 3);
    app->switches->pipeline.restore = [failedIcons](const RestoreJob&) {
      SwitchLog::step("icons");
      for (int i = 0; i < 3; ++i)
        Shell::runAppleScript("tell application \"Finder\"\nset desktop position of item 1 to {1, 2}\nend tell", 10);
      SwitchLog::count("failed", failedIcons);
      return Profiles::RestoreResult{0, failedIcons, std::nullopt, std::nullopt};
    };
  }

  std::vector<JSON> records() {
    mac.settle();
    std::vector<JSON> parsed;
    for (const auto& line : SwitchLog::lastLines(100)) parsed.push_back(JSON::parse(line));
    return parsed;
  }
};

TEST_F(SwitchLogController, ARestoreBlockedByEachCauseNamesItOnceInTheNotificationAndTheLog) {
  struct Case {
    Shell::Result failure;
    const char* sentence;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {{"", 1, "execution error: Not authorized to send Apple events to Finder. (-1743)"},
       "Kivora may not control Finder: allow it in System Settings › Privacy & Security › Automation",
       "permission_refused"},
      {{"", 1, "execution error: System Events got an error: osascript is not allowed assistive access. (-1719)"},
       "Kivora lacks accessibility access",
       "accessibility_missing"},
      {{"", 1, "execution error: Finder got an error: AppleEvent timed out. (-1712)"},
       "Finder did not answer in time",
       "timed_out"},
      {{"", -1, "", true}, "Finder did not answer in time", "timed_out"},
      {{"", 1, "execution error: Finder got an error: Application isn’t running. (-600)"},
       "Finder was not running",
       "app_not_running"},
      {{"", 1, "execution error: Finder got an error: Can’t get item 1. (-1728)"},
       "A script for Finder failed (-1728)",
       "script_error"},
  };
  writeProfile("Home");
  launch();
  for (const auto& c : cases) {
    runner.clear();
    failScriptsWith(c.failure, 4);
    ASSERT_TRUE(click({"restore=Home"}));
    const auto shown = notifications();
    ASSERT_EQ(shown.size(), 1u) << c.cause;
    const std::string& message = shown.back().second;
    // The scripting host's notification has no line breaks, so they read as spaces there.
    EXPECT_THAT(message, HasSubstr("0 icons restored, 4 failed " + std::string(c.sentence))) << c.cause;
    EXPECT_EQ(message.find(c.sentence), message.rfind(c.sentence)) << "named once: " << c.cause;

    const JSON last = records().back();
    EXPECT_EQ(last["kind"], "switch");
    EXPECT_EQ(last["trigger"], "manual");
    EXPECT_EQ(last["profile"], "Home");
    EXPECT_EQ(last["outcome"], "partial");
    ASSERT_EQ(last["failures"].size(), 1u) << last.dump();
    EXPECT_EQ(last["failures"][0]["cause"], c.cause);
    const auto icons = std::find_if(last["steps"].begin(), last["steps"].end(),
                                    [](const JSON& step) { return step["step"] == "icons"; });
    ASSERT_NE(icons, last["steps"].end()) << last.dump();
    EXPECT_EQ((*icons)["failed"], 4);
    EXPECT_EQ((*icons)["failures"][0]["cause"], c.cause);
  }
}

TEST_F(SwitchLogController, ASilentWakeRestoreThatFailedLeavesARecordThatSaysWhy) {
  writeConfig({{"auto_restore_profile", "Home"}, {"restore_on_wake", true}});
  writeProfile("Home");
  launch();
  failScriptsWith({"", 1, "execution error: Not authorized to send Apple events to Finder. (-1743)"}, 2);
  mac.workspace.simulateWake();
  mac.advance(2.5);
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive() && !records().empty(); }));
  EXPECT_TRUE(notifications().empty()) << "wake restores stay silent";
  const JSON last = records().back();
  EXPECT_EQ(last["trigger"], "wake");
  EXPECT_EQ(last["outcome"], "partial");
  EXPECT_EQ(last["failures"][0]["cause"], "permission_refused");
  EXPECT_EQ(last["failures"][0]["app"], "Finder");
  EXPECT_EQ(last["failures"][0]["error"], -1743);
}

TEST_F(SwitchLogController, ARefusedSwitchAndASuccessfulOneAreRecordedToo) {
  writeProfile("Home");
  launch();
  holdRestores = true;
  ASSERT_TRUE(click({"restore=Home"}));
  EXPECT_FALSE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::autoSwitch, .notify = false}));
  release();
  ASSERT_TRUE(mac.runUntil([&] { return records().size() == 2; }));
  const auto logged = records();
  EXPECT_EQ(logged[0]["trigger"], "auto_switch");
  EXPECT_EQ(logged[0]["outcome"], "refused");
  EXPECT_EQ(logged[1]["trigger"], "manual");
  EXPECT_EQ(logged[1]["outcome"], "success");
}

TEST(SwitchLogRotation, RotatesAtTheBoundKeepingOneOldFile) {
  headless::HeadlessPlatform mac;
  TemporaryHome home("switch-log");
  const std::string line(1000, 'x');
  const int perFile = static_cast<int>(SwitchLog::rotationSize / (line.size() + 1));
  for (int i = 0; i < perFile; ++i) SwitchLog::appendLine(line);
  EXPECT_FALSE(std::filesystem::exists(SwitchLog::oldLogPath())) << "still within the bound";
  const std::string next = "first of the new file" + line;
  SwitchLog::appendLine(next);
  EXPECT_TRUE(std::filesystem::exists(SwitchLog::oldLogPath()));
  EXPECT_LE(std::filesystem::file_size(SwitchLog::oldLogPath()), static_cast<std::uintmax_t>(SwitchLog::rotationSize));
  EXPECT_EQ(std::filesystem::file_size(SwitchLog::logPath()), next.size() + 1);
  // The recent records span both files.
  EXPECT_EQ(SwitchLog::lastLines(3), (std::vector<std::string>{line, line, next}));
  // A second rotation replaces the old file rather than keeping more.
  for (int i = 0; i < perFile + 1; ++i) SwitchLog::appendLine(line);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::profilesDir()))
    if (entry.path().filename().string().rfind("_log", 0) == 0) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(SwitchLogController, DiagnosticsNameVersionScreensPermissionsSettingsProfilesAndRecentRecords) {
  writeConfig({{"auto_switch_enabled", true},
               {"auto_switch_rules", JSON::array({{{"type", "wifi"}, {"ssid", "Office"}, {"profile", "Work"}}})}});
  writeProfile("Home");
  std::filesystem::create_directories(Paths::profilesDir());
  std::ofstream(Paths::profilesDir() + "/Broken.json") << "{\"positions\":";
  launch();
  failScriptsWith({"", 1, "execution error: Not authorized to send Apple events to Finder. (-1743)"}, 1);
  ASSERT_TRUE(click({"restore=Home"}));
  mac.settle();
  mac.alerts.answerNext(platform::Alerts::firstButton);
  ASSERT_TRUE(click({"settings", "diagnostics.copy"}));
  ASSERT_TRUE(mac.runUntil([&] { return mac.pasteboard.string().has_value(); }));
  const std::string report = *mac.pasteboard.string();
  EXPECT_THAT(report, HasSubstr("Kivora " + std::string(UpdateManager::installedVersion)));
  EXPECT_THAT(report, HasSubstr("Screens: 1440×900 at (0, 0)"));
  EXPECT_THAT(report, HasSubstr("accessibility allowed"));
  EXPECT_THAT(report, HasSubstr("Automation: Finder refused;"));
  EXPECT_THAT(report, HasSubstr("auto switch on"));
  EXPECT_THAT(report, HasSubstr("rule: wifi O… → Work")) << "network names shortened";
  EXPECT_THAT(report, Not(HasSubstr("Office")));
  EXPECT_THAT(report, HasSubstr("Broken: 13 bytes, unreadable"));
  EXPECT_THAT(report, HasSubstr("Home: "));
  EXPECT_THAT(report, HasSubstr("\"kind\":\"switch\""));
}

}  // namespace
