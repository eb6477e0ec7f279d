#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <thread>

#include "support/PipelineFixture.h"
#include "support/TestValues.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Profiles::SaveOptions;

using testvalues::chrome;
using testvalues::safari;

class ProfilesSave : public PipelineFixture {
 protected:
  Profiles::SaveResult save(const std::string& name, const SaveOptions& options, bool overwrite = false,
                            const Strings& exclusions = {}) {
    return Profiles::save(name, exclusions, options, overwrite, Displays::getLayout());
  }

  static SaveOptions positionsOnly() {
    auto options = captureNothing();
    options.withPositions = true;
    return options;
  }

  // A stored profile with Safari and Chrome tabs and window frames.
  void storeProfileWithTabs(const std::string& name) {
    writeProfile(
        name, {{"profile", name},
               {"positions", {{"Old", {{"x", 1}, {"y", 1}}}}},
               {"browser_tabs", {{safari, {"https://old.example/safari"}}, {chrome, {"https://old.example/chrome"}}}},
               {"browser_windows",
                {{safari, {{{"x", 1}, {"y", 2}, {"w", 300}, {"h", 200}}}},
                 {chrome, {{{"x", 5}, {"y", 6}, {"w", 700}, {"h", 500}}}}}}});
  }
};

TEST_F(ProfilesSave, AnInvalidNameIsRefusedInEitherLanguage) {
  for (const char* name : {"", "   ", "_Work", "Work.1", "Arbeit/Privat"}) {
    auto result = save(name, positionsOnly());
    EXPECT_EQ(result.error,
              "Invalid profile name. Only letters, numbers, spaces, - and _ (not at the start) are allowed.")
        << name;
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.url, std::nullopt);
  }
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(save("_Work", positionsOnly()).error,
            "Ungültiger Profilname. Erlaubt sind Buchstaben, Zahlen, Leerzeichen, - und _ (nicht am Anfang).");
  EXPECT_TRUE(mac.runner.runs().empty());
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ProfilesSave, AnExistingProfileIsRefusedByItsTrimmedNameBeforeAnyScriptRuns) {
  writeProfileFile("Work.json", "{\"kept\": true}");
  mac.desktopIcons({{"A", {1, 2}}});

  auto result = save("  Work  ", positionsOnly());
  EXPECT_EQ(result.error, "A profile 'Work' already exists.");
  EXPECT_EQ(result.url, std::nullopt);
  EXPECT_TRUE(result.preservedBrowserTabs.empty());
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(save("Work", positionsOnly()).error, "Ein Profil 'Work' existiert bereits.");

  EXPECT_TRUE(mac.runner.runs().empty());
  EXPECT_EQ(profileText("Work"), "{\"kept\": true}");
}

TEST_F(ProfilesSave, OverwriteOfAMissingProfileSavesItAsNew) {
  mac.desktopIcons({{"A", {1, 2}}});
  auto result = save(" Work ", positionsOnly(), /*overwrite=*/true);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.url, dir + "/Work.json");
  EXPECT_EQ(storedDocument("Work")["profile"], "Work");
}

TEST_F(ProfilesSave, WritesTheTwelveKeysFromTheAdaptersInTheirOrder) {
  mac.desktopIcons({{"Docs", {120, 240}}, {"Notes.txt", {-10, 40}}});
  mac.desktopItem("Secret", true);
  mac.desktopItem("Visible", false);
  mac.wallpapers({"/Pictures/one.jpg", "/Pictures/two.jpg"});
  mac.runningApp("Mail", "com.apple.mail", 10, {ScriptedMac::frame(0, 25, 800, 600)});
  mac.runningApp("Safari", safari, 11, {ScriptedMac::frame(10, 30, 1200, 700)});
  mac.browserTabs("Safari", {"https://example.com/a", "https://example.com/b"});
  mac.darkMode(true);
  mac.volume(35);
  platform.screens.setScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}});

  auto options = captureNothing();
  options.withPositions = options.withHidden = options.withWallpaper = options.withApps = true;
  options.withBrowserTabs = true;
  options.systemStateKeys = {"volume", "appearance"};
  options.emoji = "🏢";

  auto result = save("Büro", options);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.count, 3);
  EXPECT_EQ(result.url, dir + "/Büro.json");
  EXPECT_TRUE(result.preservedBrowserTabs.empty());

  // One window listing serves the browsers' frames and the apps' windows.
  EXPECT_EQ(mac.steps(), (Strings{"positions", "wallpaper", "tabs", "windowList", "systemRead"}));

  JSON document = storedDocument("Büro");
  Strings keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  EXPECT_EQ(keys, (Strings{"profile", "saved_at", "icon_count", "positions", "hidden", "wallpaper", "apps",
                           "browser_tabs", "browser_windows", "system_state", "display_layout", "settings"}));
  EXPECT_EQ(document["profile"], "Büro");
  EXPECT_EQ(document["saved_at"], "2025-03-03T08:00:00.000Z");
  EXPECT_EQ(document["icon_count"], 3);
  EXPECT_EQ(document["positions"], JSON::parse(R"({"Docs": {"x": 120, "y": 240}, "Notes.txt": {"x": -10, "y": 40}})"));
  EXPECT_EQ(document["hidden"], JSON::parse(R"(["Secret"])"));
  EXPECT_EQ(document["wallpaper"], JSON::parse(R"(["/Pictures/one.jpg", "/Pictures/two.jpg"])"));
  EXPECT_EQ(document["apps"], JSON::parse(R"([
    {"name": "Mail", "bundle_id": "com.apple.mail", "path": "/Applications/Mail.app",
     "windows": [{"x": 0, "y": 25, "w": 800, "h": 600}]},
    {"name": "Safari", "bundle_id": "com.apple.Safari", "path": "/Applications/Safari.app",
     "windows": [{"x": 10, "y": 30, "w": 1200, "h": 700}]}])"));
  EXPECT_EQ(document["browser_tabs"],
            JSON::parse(R"({"com.apple.Safari": ["https://example.com/a", "https://example.com/b"]})"));
  EXPECT_EQ(document["browser_windows"],
            JSON::parse(R"({"com.apple.Safari": [{"x": 10, "y": 30, "w": 1200, "h": 700}]})"));
  EXPECT_EQ(document["system_state"], JSON::parse(R"({"volume": 35, "appearance": true})"));
  EXPECT_EQ(document["display_layout"],
            JSON::parse(R"([{"x": 0, "y": 0, "w": 1440, "h": 900}, {"x": 1440, "y": 0, "w": 1920, "h": 1080}])"));
  EXPECT_EQ(document["settings"], Profiles::settingsObject(options, std::nullopt));
  EXPECT_TRUE(document["settings"]["included_apps"].is_null());
}

TEST_F(ProfilesSave, AnEmptyCaptureHasNothingToSaveAndWritesNothing) {
  auto tabsOnly = captureNothing();
  tabsOnly.withBrowserTabs = true;
  auto everything = captureNothing();
  everything.withPositions = everything.withHidden = everything.withWallpaper = everything.withApps = true;
  everything.systemStateKeys = {"appearance", "volume"};
  auto volumeOnly = captureNothing();
  volumeOnly.systemStateKeys = {"volume"};
  struct Case {
    const char* label;
    SaveOptions options;
    bool overwrite;
    std::optional<int> volume;  // the Mac's volume, when it reports one
    bool saves = false;
  };
  const Case cases[] = {
      {"every capture off", captureNothing(), false, std::nullopt},
      {"every adapter comes back empty", everything, false, std::nullopt},
      {"only tabs, no browser running", tabsOnly, false, std::nullopt},
      {"only tabs, no browser running, over a profile with tabs", tabsOnly, true, std::nullopt},
      {"only the system state holds data", volumeOnly, false, 35, true},
  };
  for (const auto& c : cases) {
    fs::remove(dir + "/Home.json");
    storeProfileWithTabs("Work");
    if (c.volume) mac.volume(*c.volume);
    const std::string before = profileText("Work");
    auto result = save(c.overwrite ? "Work" : "Home", c.options, c.overwrite);
    if (c.saves) {
      EXPECT_EQ(result.error, std::nullopt) << c.label;
      EXPECT_EQ(storedDocument("Home")["system_state"], JSON::parse(R"({"volume": 35})")) << c.label;
      continue;
    }
    EXPECT_EQ(result.error, "No data found to save") << c.label;
    EXPECT_EQ(result.count, 0) << c.label;
    EXPECT_EQ(result.url, std::nullopt) << c.label;
    EXPECT_FALSE(fs::exists(dir + "/Home.json")) << c.label;
    EXPECT_EQ(profileText("Work"), before) << c.label;
  }
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(save("Away", captureNothing()).error, "Keine Daten zum Speichern gefunden");
}

TEST_F(ProfilesSave, WindowFramesAndTheDisplayLayoutAloneAreNothingToSave) {
  // Safari lists a window but gives no tabs.
  mac.runningApp("Safari", safari, 11, {ScriptedMac::frame(10, 30, 1200, 700)});
  auto options = captureNothing();
  options.withBrowserTabs = true;
  EXPECT_EQ(save("Work", options).error, "No data found to save");
}

// --- Browser merge on overwrite -----------------------------------------------

TEST_F(ProfilesSave, ARunningBrowserWhoseScriptTimedOutKeepsItsOldTabsAndFrames) {
  storeProfileWithTabs("Work");
  mac.runningApp("Safari", safari, 11);
  mac.browserTimesOut("Safari");
  mac.runningApp("Google Chrome", chrome, 12, {ScriptedMac::frame(0, 0, 900, 800)});
  mac.browserTabs("Google Chrome", {"https://new.example/chrome"});
  auto options = captureNothing();
  options.withBrowserTabs = true;

  auto result = save("Work", options, /*overwrite=*/true);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.preservedBrowserTabs, Strings{"Safari"});
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["browser_tabs"], JSON::parse(R"({"com.apple.Safari": ["https://old.example/safari"],
                                                      "com.google.Chrome": ["https://new.example/chrome"]})"));
  EXPECT_EQ(document["browser_windows"], JSON::parse(R"({"com.apple.Safari": [{"x": 1, "y": 2, "w": 300, "h": 200}],
                                                         "com.google.Chrome": [{"x": 0, "y": 0, "w": 900, "h": 800}]})"));
  // Nothing else of the old document survives.
  EXPECT_EQ(document["positions"], JSON::object());
}

TEST_F(ProfilesSave, ABrowserThatIsNotRunningLosesItsOldTabs) {
  storeProfileWithTabs("Work");
  mac.runningApp("Google Chrome", chrome, 12);
  mac.browserTabs("Google Chrome", {"https://new.example/chrome"});
  auto options = captureNothing();
  options.withBrowserTabs = true;

  auto result = save("Work", options, /*overwrite=*/true);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_TRUE(result.preservedBrowserTabs.empty());
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["browser_tabs"], JSON::parse(R"({"com.google.Chrome": ["https://new.example/chrome"]})"));
  // Chrome runs but listed no window, so its frames stay; Safari's go.
  EXPECT_EQ(document["browser_windows"],
            JSON::parse(R"({"com.google.Chrome": [{"x": 5, "y": 6, "w": 700, "h": 500}]})"));
}

TEST_F(ProfilesSave, TabsOffDropsEveryStoredTabAndFrame) {
  storeProfileWithTabs("Work");
  mac.runningApp("Safari", safari, 11);
  mac.browserTimesOut("Safari");
  mac.desktopIcons({{"A", {1, 2}}});

  auto result = save("Work", positionsOnly(), /*overwrite=*/true);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_TRUE(result.preservedBrowserTabs.empty());
  EXPECT_TRUE(mac.scriptsContaining("tabs of w").empty());
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["browser_tabs"], JSON::object());
  EXPECT_EQ(document["browser_windows"], JSON::object());
  EXPECT_EQ(document["settings"]["restore_browser_tabs"], false);
}

// --- Explicit application choice ------------------------------------------------

TEST_F(ProfilesSave, WithoutAChoiceTheConfiguredExclusionsApply) {
  mac.runningApp("Mail", "com.apple.mail", 10);
  mac.runningApp("Slack", "com.tinyspeck.slackmacgap", 11);
  mac.runningApp("Notes", "com.apple.Notes", 12);
  auto options = captureNothing();
  options.withApps = true;

  ASSERT_EQ(save("Work", options, false, {"Slack"}).error, std::nullopt);
  Strings names;
  for (const auto& app : Profiles::parseApps(&storedDocument("Work")["apps"])) names.push_back(app.name);
  EXPECT_EQ(names, (Strings{"Mail", "Notes"}));
  EXPECT_TRUE(storedDocument("Work")["settings"]["included_apps"].is_null());
}

TEST_F(ProfilesSave, AnExplicitChoiceReplacesTheExclusionsAndSelectsBrowsersByName) {
  storeProfileWithTabs("Work");
  mac.runningApp("Mail", "com.apple.mail", 10);
  mac.runningApp("Slack", "com.tinyspeck.slackmacgap", 11);
  mac.runningApp("Google Chrome", chrome, 12);
  mac.browserTabs("Google Chrome", {"https://new.example/chrome"});
  auto options = captureNothing();
  options.withApps = true;
  options.withBrowserTabs = true;
  // Safari is chosen but not running; Chrome runs but is not chosen.
  options.includedApps = Strings{"Slack", "Safari"};

  auto result = save("Work", options, /*overwrite=*/true, {"Slack"});
  ASSERT_EQ(result.error, std::nullopt);
  JSON document = storedDocument("Work");
  Strings names;
  for (const auto& app : Profiles::parseApps(&document["apps"])) names.push_back(app.name);
  EXPECT_EQ(names, Strings{"Slack"});
  // Safari is selected by its name, and being closed loses its tabs; Chrome is not asked.
  EXPECT_TRUE(mac.scriptsContaining("Google Chrome").empty());
  EXPECT_EQ(document["browser_tabs"], JSON::object());
  EXPECT_EQ(document["settings"]["included_apps"], JSON::parse(R"(["Slack", "Safari"])"));
}

TEST_F(ProfilesSave, AnEmptyChoiceCapturesNoApplicationAndAsksNoBrowser) {
  storeProfileWithTabs("Work");
  mac.runningApp("Mail", "com.apple.mail", 10);
  mac.runningApp("Safari", safari, 11);
  mac.browserTabs("Safari", {"https://new.example/safari"});
  mac.desktopIcons({{"A", {1, 2}}});
  auto options = positionsOnly();
  options.withApps = true;
  options.withBrowserTabs = true;
  options.includedApps = Strings{};

  auto result = save("Work", options, /*overwrite=*/true);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_TRUE(result.preservedBrowserTabs.empty());
  EXPECT_TRUE(mac.scriptsContaining("tabs of w").empty());
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["apps"], JSON::array());
  EXPECT_EQ(document["browser_tabs"], JSON::object());
  EXPECT_EQ(document["browser_windows"], JSON::object());
  EXPECT_EQ(document["settings"]["included_apps"], JSON::array());
}

// --- Network binding --------------------------------------------------------------

TEST_F(ProfilesSave, NetworkMembersFollowTheMode) {
  struct Case {
    NetworkMode mode;
    const char* ssid;
    bool switchWiFi;
  };
  const Case cases[] = {
      {NetworkMode::none, "", false},
      {NetworkMode::wifi, "Office", true},
      {NetworkMode::ethernet, "", true},
      {NetworkMode::both, "Office", true},
  };
  mac.desktopIcons({{"A", {1, 2}}});
  for (const auto& c : cases) {
    auto options = positionsOnly();
    options.networkMode = c.mode;
    options.wifiSSID = "Office";
    options.switchWiFi = true;
    ASSERT_EQ(save("Work", options, /*overwrite=*/true).error, std::nullopt);
    JSON settings = storedDocument("Work")["settings"];
    EXPECT_EQ(settings["network_mode"], c.mode.rawValue());
    EXPECT_EQ(settings["wifi_ssid"], c.ssid) << c.mode.rawValue();
    EXPECT_EQ(settings["network_switch_wifi"], c.switchWiFi) << c.mode.rawValue();
  }
}

// --- Never replacing a profile that appeared meanwhile --------------------------

TEST_F(ProfilesSave, AProfileCreatedWhileTheCaptureRunsIsNotReplaced) {
  mac.runner.on(RecordingRunner::scriptContains("desktop position of every item of desktop"),
                [&](const RecordingRunner::Run&) {
                  writeProfileFile("Work.json", "{\"theirs\": true}");
                  return Shell::Result{"A||1||2", 0};
                });

  auto result = save("Work", positionsOnly());
  EXPECT_EQ(result.error, "A profile 'Work' already exists.");
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.url, std::nullopt);
  EXPECT_EQ(profileText("Work"), "{\"theirs\": true}");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ProfilesSave, OfTwoSavesOfOneNewNameOnlyOneWrites) {
  // Both saves pass the existence check before either writes; the first to
  // capture sees one icon, the second two.
  std::mutex mutex;
  std::condition_variable bothCapturing;
  int capturing = 0;
  mac.runner.on(RecordingRunner::scriptContains("desktop position of every item of desktop"),
                [&](const RecordingRunner::Run&) {
                  std::unique_lock lock(mutex);
                  int order = ++capturing;
                  bothCapturing.notify_all();
                  bothCapturing.wait_for(lock, std::chrono::seconds(10), [&] { return capturing == 2; });
                  return Shell::Result{order == 1 ? "A||1||1" : "A||1||1\nB||2||2", 0};
                });

  Profiles::SaveResult results[2];
  const auto layout = Displays::getLayout();  // the screens belong to the main thread
  std::thread first([&] { results[0] = Profiles::save("Work", {}, positionsOnly(), false, layout); });
  std::thread second([&] { results[1] = Profiles::save("Work", {}, positionsOnly(), false, layout); });
  first.join();
  second.join();

  const int winners = (results[0].error ? 0 : 1) + (results[1].error ? 0 : 1);
  ASSERT_EQ(winners, 1);
  const auto& winner = results[0].error ? results[1] : results[0];
  const auto& loser = results[0].error ? results[0] : results[1];
  EXPECT_EQ(loser.error, "A profile 'Work' already exists.");
  EXPECT_EQ(loser.url, std::nullopt);
  EXPECT_EQ(storedDocument("Work")["icon_count"], winner.count);
}

TEST_F(ProfilesSave, AnOverwriteStillReplacesWhateverIsThere) {
  writeProfileFile("Work.json", "{\"theirs\": true}");
  mac.desktopIcons({{"A", {1, 2}}});
  ASSERT_EQ(save("Work", positionsOnly(), /*overwrite=*/true).error, std::nullopt);
  EXPECT_EQ(storedDocument("Work")["icon_count"], 1);
}

TEST_F(ProfilesSave, AFailedCaptureOnAnOverwriteKeepsWhatWasStoredForThatPart) {
  const JSON stored = {{"A", {{"x", 1}, {"y", 2}}}};
  writeProfile("Work", {{"profile", "Work"}, {"positions", stored}, {"hidden", {"C"}}, {"wallpaper", {"/old.jpg"}}});
  auto options = positionsOnly();
  options.withHidden = options.withWallpaper = true;
  // The Finder does not answer for a moment; the folder and System Events do.
  mac.desktopItem("D", true);
  mac.wallpapers({"/new.jpg"});

  auto result = save("Work", options, /*overwrite=*/true);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.keptParts, Strings{"icon positions"});
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(storedDocument("Work")["positions"], stored);
  EXPECT_EQ(storedDocument("Work")["hidden"], JSON({"D"}));
  EXPECT_EQ(storedDocument("Work")["wallpaper"], JSON({"/new.jpg"}));

  // A new profile has nothing to keep: what failed is stored empty.
  result = save("Fresh", options);
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_TRUE(result.keptParts.empty());
  EXPECT_EQ(storedDocument("Fresh")["positions"], JSON::object());

  // An empty desktop is no failure and saves as empty.
  mac.desktopIcons({});
  result = save("Work", options, /*overwrite=*/true);
  EXPECT_TRUE(result.keptParts.empty());
  EXPECT_EQ(storedDocument("Work")["positions"], JSON::object());
}

TEST_F(ProfilesSave, AFailedWriteLeavesTheEarlierFileIntact) {
  writeProfile("Work", {{"profile", "Work"}, {"icon_count", 7}});
  const std::string before = profileText("Work");
  // A desktop entry whose name is not UTF-8 cannot go into a JSON document.
  mac.desktopItem("bad\xff", true);
  auto options = captureNothing();
  options.withHidden = true;

  auto result = save("Work", options, /*overwrite=*/true);
  EXPECT_EQ(result.error, "The profile holds values that JSON cannot store.");
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.url, std::nullopt);
  EXPECT_EQ(profileText("Work"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
