// Every script the app sends, run against a small simulated Mac: what it
// prints and what it changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Sim/AppleScript/Interpreter.h"
#include "Platform/Sim/ScriptModel.h"
#include "sim/AppleScriptGoldenScripts.h"
#include "sim/SimTestSupport.h"

using sim::Mac;
using sim::RunningApp;
using sim::Window;
using ScriptOutcome = sim::applescript::Outcome;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

Window window(int x, int y, int w, int h, std::string title = "Untitled") {
  Window result;
  result.title = std::move(title);
  result.x = x;
  result.y = y;
  result.w = w;
  result.h = h;
  return result;
}

Window browserWindow(std::vector<std::string> urls, std::string mode = "") {
  Window result = window(10, 20, 800, 600, urls.empty() ? "" : urls.front());
  result.mode = std::move(mode);
  for (auto& url : urls) result.tabs.push_back(sim::Tab{url, url});
  result.activeTab = result.tabs.empty() ? 0 : 1;
  return result;
}

RunningApp scriptedProcess(std::string name, std::string bundleID, std::int32_t pid, std::vector<Window> windows = {},
                           std::string policy = "regular") {
  RunningApp app;
  app.name = std::move(name);
  app.bundleID = std::move(bundleID);
  app.path = "/Applications/" + app.name + ".app";
  app.pid = pid;
  app.policy = std::move(policy);
  app.windows = std::move(windows);
  return app;
}

sim::InstalledApp installed(const RunningApp& app) {
  sim::InstalledApp result;
  result.name = app.name;
  result.bundleID = app.bundleID;
  result.path = app.path;
  result.policy = app.policy;
  return result;
}

class AppleScriptMac : public testing::Test {
 protected:
  void SetUp() override {
    mac.screens = {sim::Screen{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    mac.running = {
        scriptedProcess("Finder", "com.apple.finder", 100, {window(50, 60, 700, 400, "Documents")}),
        scriptedProcess("Dock", "com.apple.dock", 101, {window(0, 850, 1440, 50)}, "prohibited"),
        scriptedProcess("SystemUIServer", "com.apple.systemuiserver", 102, {window(1200, 0, 240, 24)}, "accessory"),
        scriptedProcess("TextEdit", "com.apple.TextEdit", 200, {window(0, 25, 1280, 775), window(220, 140, 700, 500)}),
        scriptedProcess("Preview", "com.apple.Preview", 201, {window(5, 5, 300, 300)}),
        scriptedProcess("Safari", "com.apple.Safari", 300,
                        {browserWindow({"https://example.com/", "https://kivora.app/a?b=c"}),
                         browserWindow({"file:///tmp/page.html"})}),
        scriptedProcess("Google Chrome", "com.google.Chrome", 301,
                        {browserWindow({"https://news.example/"}, "normal"),
                         browserWindow({"https://secret.example/"}, "incognito")})};
    mac.running[4].hidden = true;
    for (const RunningApp& app : mac.running) mac.installed.push_back(installed(app));
  }

  // What the Mac makes a script wait is added up, not slept.
  ScriptOutcome run(const std::string& script) {
    sim::ScriptModel model(mac, box.desktop, [this](double seconds) { paused += seconds; });
    return sim::applescript::runScript(script, model);
  }

  // The output of a script that must succeed.
  std::string output(const std::string& script) {
    const ScriptOutcome outcome = run(script);
    EXPECT_EQ(outcome.exitCode, 0) << script << "\n" << outcome.errorOutput;
    return outcome.output;
  }

  std::string file(const std::string& name) { return box.touch("Desktop/" + name); }

  simtest::SimSandbox box;
  Mac mac;
  double paused = 0;
};

// --- desktop icons ---------------------------------------------------------

TEST_F(AppleScriptMac, DesktopPositionsListEveryShownItemByName) {
  file("b.txt");
  file("A.pdf");
  file(".DS_Store");
  std::filesystem::create_directories(box.desktop + "/Projects");
  mac.setHidden(file("secret.txt"), true);
  mac.finder.icons = {{"A.pdf", {120, 240}}, {"b.txt", {300, -20}}};
  const sim::IconPosition projects = mac.iconPosition(box.desktop, "Projects");
  // b.txt was stored above the screens; the Finder shows it on the main one.
  EXPECT_EQ(output(golden::desktopPositions), "positions\nA.pdf||120||240\nProjects||" + std::to_string(projects.x) +
                                                  "||" + std::to_string(projects.y) + "\nb.txt||300||0\n\n");

  mac.finder.showsAllFiles = true;
  EXPECT_THAT(output(golden::desktopPositions), HasSubstr("\nsecret.txt||"));
}

TEST_F(AppleScriptMac, PlacingIconsMovesTheNamedItemsAndCountsTheMissing) {
  file("A.pdf");
  file("b.txt");
  const std::string script = golden::placeIcons({{"A.pdf", 10, 20}, {"b.txt", -5, 7}, {"Gone.txt", 1, 1}});
  EXPECT_EQ(output(script), "2|1|0\n");
  EXPECT_EQ(mac.finder.icons.at("A.pdf"), (sim::IconPosition{10, 20}));
  EXPECT_EQ(mac.finder.icons.at("b.txt"), (sim::IconPosition{0, 7})) << "icons stay on the screens";
  EXPECT_FALSE(mac.finder.icons.contains("Gone.txt"));

  // Names compare as AppleScript's `is` does: case aside.
  EXPECT_EQ(output(golden::placeIcons({{"B.TXT", 3, 4}})), "1|0|0\n");
  EXPECT_EQ(mac.finder.icons.at("b.txt"), (sim::IconPosition{3, 4}));
}

TEST_F(AppleScriptMac, PlacingIconsHonoursTheFindersFaults) {
  file("A.pdf");
  file("b.txt");
  mac.faults.finderDrift = {1, {"A.pdf"}, -1};
  EXPECT_EQ(output(golden::placeIcons({{"A.pdf", 10, 20}, {"b.txt", 30, 40}})), "2|0|0\n");
  EXPECT_EQ(mac.finder.icons.at("A.pdf"), (sim::IconPosition{11, 21}));
  EXPECT_EQ(mac.finder.icons.at("b.txt"), (sim::IconPosition{30, 40}));

  mac.faults.finderRefusesMoves = true;
  EXPECT_EQ(output(golden::placeIcons({{"A.pdf", 0, 0}, {"b.txt", 0, 0}})), "0|2|0\n");
  EXPECT_EQ(mac.finder.icons.at("b.txt"), (sim::IconPosition{30, 40}));
}

TEST_F(AppleScriptMac, NamesThatNeedEscapingSurviveThePlacingAndTheReading) {
  const std::vector<std::string> names = {"He said \"hi\".txt", "back\\slash.txt", "Ünïcødé 😀.txt", "a  b.txt",
                                          "\\\"both\\\".txt"};
  std::vector<std::tuple<std::string, int, int>> targets;
  int x = 100;
  for (const std::string& name : names) {
    file(name);
    targets.emplace_back(name, x, x + 1);
    x += 100;
  }
  EXPECT_EQ(output(golden::placeIcons(targets)), "5|0|0\n");
  const std::string listed = output(golden::desktopPositions);
  for (const auto& [name, tx, ty] : targets) {
    EXPECT_THAT(listed, HasSubstr(name + "||" + std::to_string(tx) + "||" + std::to_string(ty) + "\n")) << name;
  }
}

TEST_F(AppleScriptMac, AQuotingFaultInAGeneratedScriptIsASyntaxError) {
  file("He said \"hi\".txt");
  const ScriptOutcome outcome = run("set targets to {{\"He said \"hi\".txt\", 1, 2}}\nreturn targets");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_THAT(outcome.errorOutput, HasSubstr("syntax error: Expected “,” or “}” but found identifier. (-2741)"));
  EXPECT_TRUE(mac.finder.icons.empty());
}

TEST_F(AppleScriptMac, RefreshingTheDesktopNeedsTheFolderToExist) {
  EXPECT_EQ(output(golden::refreshDesktop(box.desktop)), "");
  const ScriptOutcome missing = run(golden::refreshDesktop(box.home + "/Gone \"Desktop\""));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.errorOutput, HasSubstr("execution error: File Macintosh HD:"));
  EXPECT_THAT(missing.errorOutput, HasSubstr(":Gone \"Desktop\" wasn’t found. (-43)"));
}

// --- wallpaper -------------------------------------------------------------

TEST_F(AppleScriptMac, DesktopPicturesInDesktopOrder) {
  mac.desktops = {{"/Pictures/one.jpg"}, {""}, {"/Pictures/two \"q\".jpg"}};
  EXPECT_EQ(output(golden::desktopPictures), "/Pictures/one.jpg\n\n/Pictures/two \"q\".jpg\npictures\n");
}

TEST_F(AppleScriptMac, SettingPicturesFailsOnlyTheLineOfAMissingDesktop) {
  mac.desktops = {{"/old/1.jpg"}, {"/old/2.jpg"}};
  const std::string picture = box.touch("Pictures/sea \"blue\" \\ 🌊.jpg");
  // The result is the last assignment that worked.
  EXPECT_EQ(output(golden::setDesktopPictures({{2, picture}, {3, picture}})), picture + "\n");
  EXPECT_EQ(mac.desktops[0].picture, "/old/1.jpg");
  EXPECT_EQ(mac.desktops[1].picture, picture);
  EXPECT_EQ(mac.desktops.size(), 2u);
}

// --- applications and windows ----------------------------------------------

TEST_F(AppleScriptMac, WindowListingCoversProcessesThatAreNotBackgroundOnly) {
  // The Dock is background only; Preview is hidden, so its windows are off screen.
  EXPECT_EQ(output(golden::windowListing),
            "100||50||60||700||400||Documents\n"
            "102||1200||0||240||24||Untitled\n"
            "200||0||25||1280||775||Untitled\n"
            "200||220||140||700||500||Untitled\n"
            "300||10||20||800||600||https://example.com/\n"
            "300||10||20||800||600||file:///tmp/page.html\n"
            "301||10||20||800||600||https://news.example/\n"
            "301||10||20||800||600||https://secret.example/\n\n");
}

TEST_F(AppleScriptMac, WindowsGoBackByBundleIdentifierOrByName) {
  // Each window's frame is read back; there is no third window.
  EXPECT_EQ(output(golden::restoreWindows("com.apple.TextEdit", "TextEdit",
                                          {{1, 30, 300, 400}, {5, 60, 700, 700}, {9, 9, 9, 9}})),
            "1||1||30||300||400\n2||5||60||700||700\n\n");
  const auto& textEdit = mac.running[3].windows;
  EXPECT_EQ(textEdit[0], window(1, 30, 300, 400));
  EXPECT_EQ(textEdit[1], window(5, 60, 700, 700));

  mac.running.push_back(scriptedProcess("Odd \"Name\" \\ App", "", 400, {window(0, 30, 10, 10)}));
  EXPECT_EQ(output(golden::restoreWindows("", "Odd \"Name\" \\ App", {{70, 80, 90, 100}})), "1||70||80||90||100\n\n");
  EXPECT_EQ(mac.running.back().windows[0], window(70, 80, 90, 100));
}

TEST_F(AppleScriptMac, WindowsOnAnotherSpaceOrNotYetDrawnAreNotListed) {
  mac.running[3].windows[0].otherSpace = true;
  EXPECT_EQ(output("tell application \"System Events\" to return size of window 1 of process \"TextEdit\""),
            "700, 500\n");
  // A browser still starting up: System Events sees nothing yet, the browser's
  // own scripting waits until it has started.
  mac.running[6].pendingWindows = mac.running[6].windows;
  mac.running[6].windows.clear();
  mac.running[6].readyAt = mac.now.seconds + 30;
  EXPECT_EQ(output("tell application \"System Events\" to return count of windows of process \"Google Chrome\""),
            "0\n");
  // Longer than the script waits: the event times out and the browser goes on starting.
  const ScriptOutcome early =
      run("with timeout of 10 seconds\ntell application \"Google Chrome\" to return count of windows\nend timeout");
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_THAT(early.errorOutput, HasSubstr("Google Chrome got an error: AppleEvent timed out. (-1712)"));
  EXPECT_TRUE(mac.running[6].launching());
  EXPECT_EQ(output("tell application \"Google Chrome\" to return count of windows"), "2\n");
  EXPECT_EQ(mac.statistics.waited["Google Chrome"], 40);  // ten seconds, then the thirty it took
  EXPECT_EQ(paused, 40);
}

TEST_F(AppleScriptMac, WindowsOfAProcessThatIsGoneFailInsideTheirTryBlocks) {
  EXPECT_EQ(output(golden::restoreWindows("com.example.gone", "Gone", {{1, 2, 3, 4}})), "\n");
  EXPECT_EQ(output(golden::restoreWindows("", "Gone", {{1, 2, 3, 4}})), "\n");
}

TEST_F(AppleScriptMac, ShowingAndHidingByName) {
  EXPECT_EQ(output(golden::setVisible({"TextEdit", "No Such App", "Safari"}, false)), "false\n");
  EXPECT_TRUE(mac.running[3].hidden);
  EXPECT_TRUE(mac.running[5].hidden);
  EXPECT_EQ(output(golden::setVisible({"Preview"}, true)), "true\n");
  EXPECT_FALSE(mac.running[4].hidden);
}

TEST_F(AppleScriptMac, HidingTheFindersWindowsKeepsTheFinderVisible) {
  mac.running[0].hidden = true;
  EXPECT_EQ(output(golden::hideFinderWindows), "true\n");
  EXPECT_FALSE(mac.running[0].windows[0].visible);
  EXPECT_FALSE(mac.running[0].hidden);
}

// --- browsers --------------------------------------------------------------

TEST_F(AppleScriptMac, TabsOfOrdinaryWindowsOnly) {
  // Safari has no window mode: reading it fails inside the try and the window counts as ordinary.
  EXPECT_EQ(output(golden::browserTabs("Safari")),
            "https://example.com/\nhttps://kivora.app/a?b=c\nfile:///tmp/page.html\n\n");
  EXPECT_EQ(output(golden::browserTabs("Google Chrome")), "https://news.example/\n\n");
}

TEST_F(AppleScriptMac, QuittingABrowserWithoutWaitingForIt) {
  EXPECT_EQ(output(golden::quitBrowser("Safari")), "");
  // It takes its quit time to end, and is listed until then.
  ASSERT_NE(mac.runningByBundleID("com.apple.Safari"), nullptr);
  EXPECT_EQ(mac.runningByBundleID("com.apple.Safari")->quitsAt, mac.now.seconds + sim::InstalledApp{}.quitTime);
  mac.now.seconds += sim::InstalledApp{}.quitTime;
  mac.catchUp();
  EXPECT_EQ(mac.runningByBundleID("com.apple.Safari"), nullptr);

  mac.faults.ignoresQuit = {"com.google.Chrome"};
  EXPECT_EQ(output(golden::quitBrowser("Google Chrome")), "");
  EXPECT_NE(mac.runningByBundleID("com.google.Chrome"), nullptr);

  // Quitting a browser that does not run leaves it not running.
  EXPECT_EQ(output(golden::quitBrowser("Safari")), "");
  EXPECT_EQ(mac.runningByBundleID("com.apple.Safari"), nullptr);
}

TEST_F(AppleScriptMac, ClosingBrowserWindows) {
  EXPECT_EQ(output("tell application \"Safari\" to close window 1"), "");
  ASSERT_EQ(mac.runningByBundleID("com.apple.Safari")->windows.size(), 1u);
  EXPECT_EQ(mac.runningByBundleID("com.apple.Safari")->windows[0].tabs[0].url, "file:///tmp/page.html");
  const ScriptOutcome missing = run("tell application \"Safari\" to close window 2");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_THAT(missing.errorOutput, testing::HasSubstr("Invalid index. (-1719)"));
}

TEST_F(AppleScriptMac, BrowsersOpenWindowsTabsAndLocations) {
  EXPECT_EQ(output("tell application \"Google Chrome\"\n"
                   "make new tab at end of tabs of window 1 with properties {URL:\"https://a.example/\"}\n"
                   "open location \"https://b.example/\"\n"
                   "set w to make new window\n"
                   "return (count of windows) & (URL of tab 2 of window 2) & (bounds of window 1)\n"
                   "end tell"),
            "3, https://a.example/, 32, 42, 832, 642\n");
  const RunningApp& chrome = *mac.runningByBundleID("com.google.Chrome");
  ASSERT_EQ(chrome.windows.size(), 3u);
  ASSERT_EQ(chrome.windows[1].tabs.size(), 3u);
  EXPECT_EQ(chrome.windows[1].tabs[2].url, "https://b.example/");
  EXPECT_EQ(chrome.windows[0].mode, "normal");
}

TEST_F(AppleScriptMac, BrowserPropertiesDifferBetweenSafariAndChrome) {
  EXPECT_EQ(output("tell application \"Safari\" to return name of current tab of window 1"), "https://example.com/\n");
  EXPECT_EQ(output("tell application \"Google Chrome\" to return title of active tab of window 2"),
            "https://secret.example/\n");
  const ScriptOutcome mode = run("tell application \"Safari\" to return mode of window 1");
  EXPECT_EQ(mode.exitCode, 1);
  EXPECT_THAT(mode.errorOutput, HasSubstr("Safari got an error: Can’t get mode of window 1. (-1728)"));
  const ScriptOutcome tab = run("tell application \"Safari\" to return URL of tab 9 of window 1");
  EXPECT_THAT(tab.errorOutput, HasSubstr("Safari got an error: Can’t get tab 9 of window 1. Invalid index. (-1719)"));
}

// --- system state ----------------------------------------------------------

TEST_F(AppleScriptMac, AppearanceAndVolume) {
  EXPECT_EQ(output(golden::darkModeQuery), "false\n");
  EXPECT_EQ(output(golden::setDarkMode(true)), "true\n");
  EXPECT_TRUE(mac.system.dark);
  EXPECT_EQ(output(golden::darkModeQuery), "true\n");

  EXPECT_EQ(output(golden::volumeQuery), "50\n");
  EXPECT_EQ(output(golden::setVolume(30)), "");
  EXPECT_EQ(mac.system.volume.output, 30);
  EXPECT_EQ(output(golden::volumeQuery), "30\n");
  EXPECT_EQ(output("get volume settings"), "output volume:30, input volume:75, alert volume:100, output muted:false\n");
  EXPECT_EQ(output("set volume output volume 150 input volume 10 output muted true"), "");
  EXPECT_EQ(mac.system.volume, (sim::Volume{100, 10, 100, true}));
}

TEST_F(AppleScriptMac, DesktopViewIsReadWithTheFindersConstants) {
  mac.finder.desktopView = {72, "grda"};
  EXPECT_EQ(output(golden::desktopViewQuery()), "snap to grid||72\n");
  mac.finder.desktopView = {40, "laba"};
  EXPECT_EQ(output(golden::desktopViewQuery()), "arranged by label||40\n");
  mac.finder.desktopView = {64, "zzzz"};
  EXPECT_EQ(output(golden::desktopViewQuery()), "||64\n");
}

TEST_F(AppleScriptMac, DesktopViewIsSet) {
  EXPECT_EQ(output(golden::setDesktopView("kina", 48)), "48\n");
  EXPECT_EQ(mac.finder.desktopView, (sim::DesktopView{48, "kina"}));
  // A code that is no arrangement fails inside its try; the size still changes.
  EXPECT_EQ(output(golden::setDesktopView("xxxx", 100)), "100\n");
  EXPECT_EQ(mac.finder.desktopView, (sim::DesktopView{100, "kina"}));
  EXPECT_EQ(output(golden::setDesktopView("nama", std::nullopt)), "arranged by name\n");
  EXPECT_EQ(mac.finder.desktopView.arrangement, "nama");
}

TEST_F(AppleScriptMac, NotificationsCarryTitleSubtitleAndBody) {
  mac.scriptNotificationsAllowed = true;
  EXPECT_EQ(output(golden::notification("Fehler \\ Error", "Profile \"Work\"\nrestored")), "");
  ASSERT_EQ(mac.notifications.size(), 1u);
  EXPECT_EQ(mac.notifications[0],
            (sim::Notification{"Kivora", "Fehler \\ Error", "Profile \"Work\" restored", "Profile \"Work\" restored"}));
}

// --- hung applications ------------------------------------------------------

TEST_F(AppleScriptMac, AHungAppAnswersNothingUntilTheScriptGivesUp) {
  mac.faults.hung = {"Google Chrome", "TextEdit"};
  mac.automation.timeout = 120;
  const ScriptOutcome waited = run("tell application \"Google Chrome\" to return count of windows");
  EXPECT_EQ(waited.exitCode, 1);
  EXPECT_THAT(waited.errorOutput, HasSubstr("Google Chrome got an error: AppleEvent timed out. (-1712)"));
  EXPECT_EQ(paused, 120);  // the scripting host's own timeout
  EXPECT_EQ(output("with timeout of 5 seconds\n"
                   "  try\n"
                   "    tell application \"Google Chrome\" to return count of windows\n"
                   "  on error errorText number n\n"
                   "    return n\n"
                   "  end try\n"
                   "end timeout"),
            "-1712\n");
  EXPECT_EQ(paused, 125);
  // Through System Events its windows cost an accessibility call: about six
  // seconds and an error, or the script's shorter timeout.
  paused = 0;
  EXPECT_EQ(
      run("tell application \"System Events\" to return position of every window of process \"TextEdit\"").exitCode, 1);
  EXPECT_EQ(paused, 6);
  EXPECT_EQ(run("with timeout of 2 seconds\ntell application \"System Events\" to return size of window 1 of process "
                "\"TextEdit\"\nend timeout")
                .exitCode,
            1);
  EXPECT_EQ(paused, 8);
  EXPECT_EQ(mac.statistics.waited["TextEdit"], 8);
  // The listing of every process, each in its try block, loses the hung ones only.
  paused = 0;
  const std::string listing = output(golden::windowListing);
  EXPECT_THAT(listing, HasSubstr("\n300||"));
  EXPECT_THAT(listing, Not(HasSubstr("\n200||")));
  EXPECT_THAT(listing, HasSubstr("unanswered||"));
  EXPECT_EQ(paused, 6);  // the listing's three seconds each, for TextEdit and Chrome
  // Not waiting for replies, nothing waits.
  paused = 0;
  EXPECT_EQ(run("ignoring application responses\ntell application \"Google Chrome\" to quit\nend ignoring").exitCode,
            0);
  EXPECT_EQ(paused, 0);
}

// --- permissions -----------------------------------------------------------

TEST_F(AppleScriptMac, DeniedScriptingFailsLikeARefusedAppleEvent) {
  file("A.pdf");
  mac.faults.scriptingDenied = {"Finder", "System Events"};
  const ScriptOutcome positions = run(golden::desktopPositions);
  EXPECT_EQ(positions.exitCode, 1);
  EXPECT_THAT(positions.errorOutput,
              HasSubstr("execution error: Not authorized to send Apple events to Finder. (-1743)"));
  EXPECT_EQ(run(golden::windowListing).exitCode, 1);
  // Inside try blocks the refusal is caught like any other error.
  EXPECT_EQ(output(golden::restoreWindows("com.apple.TextEdit", "TextEdit", {{1, 1, 1, 1}})), "\n");
  EXPECT_EQ(mac.running[3].windows[0].x, 0);
  // Scripts that address no denied application still run.
  EXPECT_EQ(output(golden::browserTabs("Google Chrome")), "https://news.example/\n\n");
}

TEST_F(AppleScriptMac, WindowsOfOtherProcessesNeedAssistiveAccess) {
  mac.accessibility.trusted = false;
  const ScriptOutcome direct =
      run("tell application \"System Events\" to return position of window 1 of process \"TextEdit\"");
  EXPECT_EQ(direct.exitCode, 1);
  EXPECT_THAT(direct.errorOutput,
              HasSubstr("System Events got an error: osascript is not allowed assistive access. (-1719)"));
  EXPECT_EQ(run("tell application \"System Events\" to return count of windows of process \"TextEdit\"").exitCode, 1);
  // The app's scripts catch it per process: the listing comes back empty and nothing moves.
  EXPECT_EQ(output(golden::windowListing), "\n");
  EXPECT_EQ(output(golden::restoreWindows("com.apple.TextEdit", "TextEdit", {{1, 1, 1, 1}})), "\n");
  EXPECT_EQ(mac.running[3].windows[0].x, 0);
  // Processes themselves need no such permission.
  EXPECT_EQ(output(golden::setVisible({"TextEdit"}, false)), "false\n");
  EXPECT_TRUE(mac.running[3].hidden);
}

TEST_F(AppleScriptMac, UnknownApplicationsAndTermsAreRefused) {
  const ScriptOutcome unknownApp = run("tell application \"Photoshop\" to quit");
  EXPECT_EQ(unknownApp.exitCode, 1);
  EXPECT_THAT(unknownApp.errorOutput, HasSubstr("Can’t get application \"Photoshop\". (-1728)"));
  const ScriptOutcome unknownProperty = run("tell application \"Finder\" to return colour of desktop");
  EXPECT_EQ(unknownProperty.exitCode, 1);
  EXPECT_THAT(unknownProperty.errorOutput, HasSubstr("Finder got an error: Can’t get colour of desktop. (-1728)"));
  const ScriptOutcome wrongApp = run("tell application \"System Events\" to return desktop position of process 1");
  EXPECT_THAT(wrongApp.errorOutput,
              HasSubstr("System Events got an error: Can’t get desktop position of process \"Finder\". (-1728)"));
  const ScriptOutcome unknownCommand = run("tell application \"System Events\" to update 1");
  EXPECT_THAT(unknownCommand.errorOutput,
              HasSubstr("System Events got an error: application \"System Events\" doesn’t understand the "
                        "“update” message. (-1708)"));
}

}  // namespace
