#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SwitchLog.h"
#include "support/PipelineFixture.h"
#include "support/TestValues.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Profiles::RestorePlan;

using testvalues::chrome;
using testvalues::safari;

const std::string browserWarningEn = "Browser could not be quit or started with the saved tabs (Safari).";
const std::string displayWarningEn = "Display arrangement differs \u2013 icon positions may not match.";

// --- Plan and application lists --------------------------------------------------

TEST(ProfilesRestorePlan, ProfileFlagsWithTheirFallbacksAndTheCallersFlags) {
  struct Case {
    const char* settings;
    bool includeWallpaper, includeApps, iconsOnly;
    RestorePlan expected;  // positions, hidden items, wallpaper, apps, browser tabs
  };
  const char* allOff =
      R"({"restore_positions": 0, "capture_hidden": 0, "restore_wallpaper": 0, "restore_apps": 0, "restore_browser_tabs": 0})";
  const Case cases[] = {
      {"{}", true, true, false, {true, true, true, true, true}},
      {"{}", true, true, true, {true, true, false, false, false}},
      {"{}", false, true, false, {true, true, false, true, true}},
      {"{}", true, false, false, {true, true, true, false, false}},
      {allOff, true, true, false, {false, false, false, false, false}},
      {R"({"restore_positions": 1, "capture_hidden": 1.0, "restore_wallpaper": true, "restore_apps": 1,
           "restore_browser_tabs": 1})",
       true,
       true,
       false,
       {true, true, true, true, true}},
      {R"({"restore_positions": 0.0, "capture_hidden": false, "restore_wallpaper": 1, "restore_apps": false,
           "restore_browser_tabs": true})",
       true,
       true,
       false,
       {false, false, true, false, true}},
      // Anything but a boolean or exactly 0 or 1 is missing, and missing means on.
      {R"({"restore_positions": "no", "capture_hidden": 0.5, "restore_wallpaper": null, "restore_apps": 2,
           "restore_browser_tabs": [false]})",
       true,
       true,
       false,
       {true, true, true, true, true}},
      // The capture flag of positions is not their restore flag.
      {R"({"capture_positions": false, "restore_hidden": false})", true, true, false, {true, true, true, true, true}},
      // iconsOnly switches off the rest, never positions or hidden items.
      {R"({"restore_positions": 1, "capture_hidden": 0})", true, true, true, {true, false, false, false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Profiles::restorePlan(JSON::parse(c.settings), c.includeWallpaper, c.includeApps, c.iconsOnly),
              c.expected)
        << c.settings << " wallpaper " << c.includeWallpaper << " apps " << c.includeApps << " iconsOnly "
        << c.iconsOnly;
}

Apps::AppInfo app(const std::string& name, std::optional<std::string> bundleID) {
  return {name, std::move(bundleID), "/Applications/" + name + ".app", {}, std::nullopt};
}

TEST(ProfilesRestoreApps, BrowsersWithSavedTabsAreLaunchedByTheBrowserRestoreAndSpared) {
  const std::vector<Apps::AppInfo> apps{app("Safari", safari), app("Tool", std::nullopt), app("Google Chrome", chrome)};
  const BrowserTabs::TabsMap tabs{{safari, {"https://a.example/"}}, {"com.microsoft.edgemac", {"https://b.example/"}}};

  EXPECT_EQ(Profiles::appsForGeneralLaunch(apps, tabs), (std::vector<Apps::AppInfo>{apps[1], apps[2]}));
  EXPECT_EQ(Profiles::appsForGeneralLaunch(apps, {}), apps);

  auto keep = Profiles::appsToKeep(apps, tabs);
  ASSERT_EQ(keep.size(), 5u);
  EXPECT_EQ(std::vector<Apps::AppInfo>(keep.begin(), keep.begin() + 3), apps);
  EXPECT_EQ(keep[3], (Apps::AppInfo{"", safari, "", {}, std::nullopt}));
  EXPECT_EQ(keep[4], (Apps::AppInfo{"", "com.microsoft.edgemac", "", {}, std::nullopt}));
}

// --- Restore flows -------------------------------------------------------------------

class ProfilesRestore : public PipelineFixture {
 protected:
  struct Call {
    bool includeWallpaper = true;
    bool includeApps = true;
    bool hideOthers = false;
    bool quitOthers = false;
    bool iconsOnly = false;
  };

  Profiles::RestoreResult restore(const std::string& name, const Call& call) {
    return Profiles::restore(
        name, call.includeWallpaper, call.includeApps, call.hideOthers, call.quitOthers, 0.5, call.iconsOnly,
        [] { return false; }, Displays::getLayout());
  }
  Profiles::RestoreResult restore(const std::string& name) { return restore(name, Call{}); }

  std::string picture(const std::string& fileName) {
    fs::create_directories(home + "/Pictures");
    std::string path = home + "/Pictures/" + fileName;
    std::ofstream(path) << "jpeg";
    return path;
  }

  // A profile with something for every step, captured on the default screen.
  JSON fullDocument() {
    auto options = captureNothing();
    options.withPositions = options.withHidden = options.withWallpaper = options.withApps = true;
    options.withBrowserTabs = true;
    return {{"profile", "Work"},
            {"positions", {{"A", {{"x", 1}, {"y", 2}}}}},
            {"hidden", {"Secret"}},
            {"wallpaper", {picture("one.jpg")}},
            {"apps", JSON::parse(R"([
               {"name": "Mail", "bundle_id": "com.apple.mail", "path": "/Applications/Mail.app", "windows": []},
               {"name": "Safari", "bundle_id": "com.apple.Safari", "path": "/Applications/Safari.app", "windows": []}])")},
            {"browser_tabs", {{safari, {"https://example.com/"}}}},
            {"browser_windows", JSON::object()},
            {"system_state", {{"appearance", true}}},
            {"display_layout", JSON::parse(R"([{"x": 0, "y": 0, "w": 1440, "h": 900}])")},
            {"settings", Profiles::settingsObject(options, std::nullopt)}};
  }

  // The Mac the full profile is restored on.
  void arrangeMac() {
    mac.desktopItem("A", false);
    mac.desktopItem("Secret", false);
    mac.desktopIcons({{"A", {1, 2}}});
    mac.installed(safari);
    mac.runningApp("Slack", "com.tinyspeck.slackmacgap", 40);
  }

  void screensMoved() { platform.screens.setScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1055}}}); }

  bool hidden(const std::string& item) {
    return platform::FileSystem::shared().isHidden(home + "/Desktop/" + item).value_or(false);
  }
};

TEST_F(ProfilesRestore, AMissingOrUnreadableProfileIsTheOnlyError) {
  writeProfileFile("Broken.json", "{\"positions\": ");
  writeProfileFile("List.json", "[1, 2]");
  for (const char* name : {"Ghost", "Broken", "List", "Work.1"}) {
    auto result = restore(name);
    EXPECT_EQ(result.error, "Profile '" + std::string(name) + "' not found") << name;
    EXPECT_EQ(result.success, 0);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(result.warning, std::nullopt);
  }
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(restore("Ghost").error, "Profil 'Ghost' nicht gefunden");
  EXPECT_TRUE(mac.runner.runs().empty());
}

TEST_F(ProfilesRestore, StepsRunInTheirOrder) {
  arrangeMac();
  writeProfile("Work", fullDocument());
  Call call;
  call.hideOthers = true;

  auto result = restore("Work", call);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.warning, std::nullopt);
  EXPECT_EQ(result.success, 1);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(mac.steps(), (Strings{"browser", "visibility", "positions", "wallpaper", "launch", "hide", "system"}));
  EXPECT_TRUE(hidden("Secret"));
  EXPECT_FALSE(hidden("A"));
}

TEST_F(ProfilesRestore, IconsOnlyRestoresPositionsAndHiddenItemsAndChecksTheDisplays) {
  arrangeMac();
  writeProfile("Work", fullDocument());
  screensMoved();
  Call call;
  call.hideOthers = call.quitOthers = call.iconsOnly = true;

  auto result = restore("Work", call);
  EXPECT_EQ(result.success, 1);
  EXPECT_EQ(result.warning, displayWarningEn);
  EXPECT_EQ(mac.steps(), (Strings{"visibility", "positions"}));
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());
  EXPECT_TRUE(hidden("Secret"));
}

TEST_F(ProfilesRestore, WithoutRestoredPositionsThereAreNoCountsAndNoDisplayWarning) {
  arrangeMac();
  JSON document = fullDocument();
  document["settings"]["restore_positions"] = false;
  writeProfile("Work", document);
  screensMoved();

  auto result = restore("Work");
  EXPECT_EQ(result.success, 0);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(result.warning, std::nullopt);
  EXPECT_TRUE(mac.scriptsContaining("desktop position").empty());
}

TEST_F(ProfilesRestore, BrowsersWithSavedTabsAreNotLaunchedAsGeneralApplications) {
  mac.installed(safari);
  mac.installed(chrome);
  JSON document = fullDocument();
  document["apps"].push_back(JSON::parse(R"({"name": "Google Chrome", "bundle_id": "com.google.Chrome",
                                            "path": "/Applications/Google Chrome.app", "windows": []})"));
  writeProfile("Work", document);

  restore("Work");
  EXPECT_EQ(mac.opens(),
            (std::vector<Strings>{{"-b", safari, "https://example.com/"}, {"-b", "com.apple.mail"}, {"-b", chrome}}));

  // With the browser switch off Safari is an application like any other.
  document["settings"]["restore_browser_tabs"] = false;
  writeProfile("Work", document);
  mac.runner.clear();
  restore("Work");
  EXPECT_EQ(mac.opens(), (std::vector<Strings>{{"-b", "com.apple.mail"}, {"-b", safari}, {"-b", chrome}}));
}

TEST_F(ProfilesRestore, TheLogCountsTheAppsThatWereStarted) {
  JSON document = fullDocument();
  document["settings"]["restore_browser_tabs"] = false;
  document["apps"].push_back(JSON::parse(R"({"name": "Slack", "bundle_id": "com.tinyspeck.slackmacgap",
                                            "path": "/Applications/Slack.app", "windows": []})"));
  writeProfile("Work", document);
  arrangeMac();  // Slack runs already
  SwitchLog::Collector collector;
  restore("Work");
  std::optional<std::int64_t> launched;
  for (const auto& step : collector.steps())
    for (const auto& [key, value] : step.counts)
      if (key == "launched") launched = value;
  EXPECT_EQ(launched, 2) << "Mail and Safari started; Slack was running";
}

// Windows are not even tried without the permission; the log still names the cause.
TEST_F(ProfilesRestore, AMissingAccessibilityPermissionIsLoggedAsItsCause) {
  JSON document = fullDocument();
  document["apps"][0]["windows"] = JSON::parse(R"([{"x": 1, "y": 2, "w": 300, "h": 200}])");
  writeProfile("Work", document);
  arrangeMac();
  platform.accessibility.trusted = false;
  SwitchLog::Collector collector;
  auto result = restore("Work");
  ASSERT_TRUE(result.warning);
  const Shell::Failure missing{Shell::Cause::accessibilityMissing, std::nullopt, ""};
  const auto& failures = collector.failures();
  EXPECT_NE(std::find(failures.begin(), failures.end(), missing), failures.end());
}

TEST_F(ProfilesRestore, OlderDocumentsKeepBrowserWindowsInTheAppRecordsAndOnePictureAsAString) {
  mac.installed(safari);
  JSON document = fullDocument();
  document.erase("browser_windows");
  document["apps"][1]["windows"] = JSON::parse(R"([{"x": 10, "y": 20, "w": 800, "h": 600},
                                                   {"x": 30, "y": 40, "w": 700, "h": 500}])");
  const std::string path = picture("old.jpg");
  document["wallpaper"] = path;
  writeProfile("Work", document);

  restore("Work");
  auto placements = mac.scriptsContaining("bundle identifier is \"com.apple.Safari\"");
  ASSERT_FALSE(placements.empty());
  EXPECT_NE(placements[0].find("set position of window 1 to {10, 20}"), std::string::npos) << placements[0];
  EXPECT_NE(placements[0].find("set size of window 2 to {700, 500}"), std::string::npos) << placements[0];
  auto pictures = mac.scriptsContaining("set picture of");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_NE(pictures[0].find("set picture of (item 1 of ds) to \"" + path + "\""), std::string::npos);

  for (const JSON& nothing : {JSON::array(), JSON(""), JSON(nullptr), JSON::parse(R"(["/a.jpg", 5])")}) {
    document["wallpaper"] = nothing;
    writeProfile("Work", document);
    mac.runner.clear();
    restore("Work");
    EXPECT_TRUE(mac.scriptsContaining("picture of").empty()) << nothing.dump();
  }
}

TEST_F(ProfilesRestore, QuitWinsOverHideAndSparesTheProfileAndItsBrowsers) {
  mac.runningApp("Slack", "com.tinyspeck.slackmacgap", 40);
  mac.runningApp("Safari", safari, 41);
  mac.runningApp("Mail", "com.apple.mail", 42);
  JSON document = fullDocument();
  document["apps"] = JSON::parse(R"([{"name": "Mail", "bundle_id": "com.apple.mail", "path": "", "windows": []}])");
  writeProfile("Work", document);
  Call call;
  call.includeApps = false;  // Safari keeps running: it is spared for its saved tabs alone.
  call.hideOthers = true;

  restore("Work", call);
  auto hides = mac.scriptsContaining("\" to false");
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_NE(hides[0].find("process \"Slack\" to false"), std::string::npos) << hides[0];
  EXPECT_EQ(hides[0].find("Safari"), std::string::npos) << hides[0];
  EXPECT_EQ(hides[0].find("Mail"), std::string::npos) << hides[0];
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());

  call.quitOthers = true;
  mac.runner.clear();
  restore("Work", call);
  EXPECT_EQ(platform.workspace.terminateRequests(), std::vector<std::int32_t>{40});
  EXPECT_TRUE(mac.scriptsContaining("set visible of").empty());
}

TEST_F(ProfilesRestore, BothWarningsInOrder) {
  arrangeMac();
  mac.openFails(safari);
  writeProfile("Work", fullDocument());
  screensMoved();

  EXPECT_EQ(restore("Work").warning, browserWarningEn + "\n" + displayWarningEn);
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(restore("Work").warning,
            "Browser konnte nicht beendet oder mit den gespeicherten Tabs gestartet werden (Safari).\n"
            "Bildschirm-Anordnung weicht ab \u2013 Symbolpositionen passen evtl. nicht.");
}

TEST_F(ProfilesRestore, AnyProfileFileIsRestoredWithoutACrashAndLeftAsItWas) {
  arrangeMac();
  mac.installed(chrome);
  mac.runningApp("Safari", safari, 41);
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string nested = "1";
  for (int depth = 0; depth < 300; ++depth) nested = "[" + nested + "]";
  struct Case {
    std::string text;
    bool readable;
  };
  const Case cases[] = {
      {"", false},
      {"{\"positions\": {\"A\": {\"x\": 1,", false},
      {"{\"icon_count\": 1e400}", false},
      {deep, false},
      {"{\"apps\": " + deep + "}", false},
      {"{}", true},
      {"{\"apps\": " + nested + ", \"hidden\": " + nested + ", \"settings\": {\"included_apps\": " + nested + "}}",
       true},
      {R"({"positions": {"A": {"x": 1e300, "y": -1e300}, "B": {"x": 18446744073709551616, "y": 9223372036854775807},
           "C": {"x": -9223372036854775809, "y": 0}},
          "display_layout": [{"x": 1e19, "y": 0, "w": 1440, "h": 900}],
          "system_state": {"volume": 1e300, "brightness": -1e300, "dock": {"tilesize": 18446744073709551615}},
          "apps": [{"name": "Big", "windows": [{"x": 1e18, "y": 1e18, "w": 1e18, "h": 1e18}]}]})",
       true},
      {R"({"hidden": {"a": 1}, "positions": [1, 2], "wallpaper": 5, "apps": "x", "browser_tabs": [],
          "browser_windows": "y", "system_state": [], "display_layout": {}, "settings": "z"})",
       true},
      {R"({"profile": null, "hidden": null, "positions": null, "wallpaper": null, "apps": null, "browser_tabs": null,
          "browser_windows": null, "system_state": null, "display_layout": null, "settings": null})",
       true},
      {R"json({"hidden": [1, null, {}, "Secret"], "positions": {"A": "x", "B": {"x": "1", "y": 2}, "C": {"x": true, "y": 1}},
          "wallpaper": [1, "a"], "apps": [{"name": 5, "bundle_id": 7, "path": [], "windows": {"x": 1}}, {}],
          "browser_tabs": {"com.apple.Safari": "https://x.example/", "com.google.Chrome": [1, "https://ok.example/"],
                           "com.microsoft.edgemac": ["javascript:alert(1)"]},
          "browser_windows": {"com.apple.Safari": [{"x": "1"}], "com.google.Chrome": 5},
          "system_state": {"appearance": "dark", "dnd": 1, "volume": "50", "brightness": "x", "dock": 5,
                           "desktop_view": {"icon_size": -1e30, "arrangement": 7}},
          "display_layout": [5, {"x": 1}, null],
          "settings": {"restore_positions": "yes", "included_apps": [1], "capture_hidden": {},
                       "restore_apps": [], "restore_wallpaper": {"a": 1}, "restore_browser_tabs": "true"}})json",
       true},
  };
  Call call;
  call.hideOthers = true;
  for (const auto& c : cases) {
    writeProfileFile("Odd.json", c.text);
    auto result = restore("Odd", call);
    EXPECT_EQ(result.error.has_value(), !c.readable) << c.text.substr(0, 200);
    EXPECT_EQ(readFile(dir + "/Odd.json"), c.text) << c.text.substr(0, 200);
  }
}

}  // namespace
