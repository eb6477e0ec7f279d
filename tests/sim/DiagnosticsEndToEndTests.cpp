#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "SwitchLog.h"
#include "sim/SimAppFixture.h"

namespace {

using ::testing::HasSubstr;

class DiagnosticsOnTheDemoMac : public simtest::SimAppTest {};

// The report of the demo Mac after one save and one restore, as the README shows it.
TEST_F(DiagnosticsOnTheDemoMac, TheReportNamesTheMacAndWhatTheAppDid) {
  Localization::current = Localization::Lang::en;
  auto app = std::make_shared<AppDelegate>();
  app->statusItem = platform.statusBar.statusItem(platform::StatusBar::variableLength);
  Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "🏠", "", NetworkMode::none, false};
  app->doSaveWithOptions("Home", options, false);
  platform.settle();
  ASSERT_TRUE(app->doRestore(
      {.profile = "Home", .trigger = RestoreTrigger::wake, .notify = false, .markActive = false, .iconsOnly = true}));
  ASSERT_TRUE(platform.runUntil([&] { return !app->switches->isSwitchActive(); }, 60));
  platform.settle();

  const std::string report = AppDelegate::diagnosticsText(app->diagnosticsInput());
  EXPECT_THAT(report, HasSubstr("Screens: 1440×900 at (0, 0) 1920×1080 at (1440, 0)"));
  EXPECT_THAT(report, HasSubstr("Automation: Finder allowed;"));
  EXPECT_THAT(report, HasSubstr("Home: "));
  EXPECT_THAT(report, HasSubstr("readable"));
  EXPECT_THAT(report, HasSubstr("\"kind\":\"save\""));
  EXPECT_THAT(report, HasSubstr("\"trigger\":\"wake\""));
  app->applicationWillTerminate();
  Localization::current = Localization::Lang::de;
}

// The person refused Kivora control of the Finder when macOS asked: the switch
// says so in its notification and the switch log names the cause.
TEST_F(DiagnosticsOnTheDemoMac, ARefusedConsentForTheFinderReachesTheNotificationAndTheLog) {
  Localization::current = Localization::Lang::en;
  auto app = std::make_shared<AppDelegate>();
  app->statusItem = platform.statusBar.statusItem(platform::StatusBar::variableLength);
  Profiles::SaveOptions options{true, false, false, false, false, std::nullopt, {}, "🏠", "", NetworkMode::none, false};
  app->doSaveWithOptions("Home", options, false);
  platform.settle();
  sim({"icon", "Notes.txt", "200", "300"});
  sim({"consent", "Finder", "deny"});
  sim({"notifications", "on"});  // the person allowed notifications from scripts

  ASSERT_TRUE(
      app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual, .markActive = false, .iconsOnly = true}));
  ASSERT_TRUE(platform.runUntil([&] { return !app->switches->isSwitchActive(); }, 60));
  platform.settle();

  const sim::Mac after = mac();
  ASSERT_FALSE(after.notifications.empty()) << SwitchLog::lastLines(1).back();
  EXPECT_THAT(
      after.notifications.back().body,
      HasSubstr("Kivora may not control Finder: allow it in System Settings › Privacy & Security › Automation"));
  const nlohmann::json last = nlohmann::json::parse(SwitchLog::lastLines(1).back());
  EXPECT_EQ(last["trigger"], "manual");
  ASSERT_FALSE(last["failures"].empty()) << last.dump();
  EXPECT_EQ(last["failures"][0]["cause"], "permission_refused");
  EXPECT_EQ(last["failures"][0]["app"], "Finder");
  EXPECT_EQ(last["failures"][0]["error"], -1743);
  // Later scripts that catch the refusal in a try block do not make it look allowed.
  EXPECT_THAT(AppDelegate::diagnosticsText(app->diagnosticsInput()), HasSubstr("Automation: Finder refused;"));
  app->applicationWillTerminate();
  Localization::current = Localization::Lang::de;
}

}  // namespace
