#include <gtest/gtest.h>

#include <tuple>

#include "Apps.h"
#include "TimeLimits.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"
#include "support/TestValues.h"

namespace {

using platform::ActivationPolicy;
using platform::RunningApplication;

using testvalues::lines;

using testvalues::frame;

// Sliced waits may overshoot by up to one 0.1 s slice each.
void expectWaited(double elapsed, double seconds, int waits = 1) {
  EXPECT_GE(elapsed, seconds - 1e-3);
  EXPECT_LE(elapsed, seconds + 0.1 * waits + 1e-3);
}

RunningApplication running(const char* name, std::optional<std::string> bundleID, std::int32_t pid) {
  RunningApplication app;
  app.localizedName = name;
  app.bundleIdentifier = std::move(bundleID);
  app.bundlePath = std::string("/Applications/") + name + ".app";
  app.processIdentifier = pid;
  return app;
}

// A process that does not answer within three seconds is named, not waited for.
const std::string windowListingScript = lines({
    "tell application \"System Events\"",
    "    set output to \"\"",
    "    repeat with proc in (every process whose background only is false)",
    "        set procID to 0",
    "        try",
    "            with timeout of 3 seconds",
    "                set procID to unix id of proc",
    "                set windowPositions to position of every window of proc",
    "                set windowSizes to size of every window of proc",
    "                set windowNames to {}",
    "                try",
    "                    set windowNames to name of every window of proc",
    "                end try",
    "                repeat with i from 1 to length of windowPositions",
    "                    set p to item i of windowPositions",
    "                    set s to item i of windowSizes",
    "                    set t to \"\"",
    "                    try",
    "                        set t to item i of windowNames",
    "                        if t is missing value then set t to \"\"",
    "                    end try",
    "                    set output to output & procID & \"||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & "
    "(item 1 of s) & \"||\" & (item 2 of s) & \"||\" & t & linefeed",
    "                end repeat",
    "            end timeout",
    "        on error errorText number errorNumber",
    "            if errorNumber is -1712 then set output to output & \"unanswered||\" & procID & linefeed",
    "        end try",
    "    end repeat",
    "    return output",
    "end tell",
});

const std::string finderScript = lines({
    "tell application \"Finder\"",
    "    repeat with finderWindow in windows",
    "        try",
    "            set visible of finderWindow to false",
    "        end try",
    "    end repeat",
    "end tell",
    "tell application \"System Events\" to set visible of process \"Finder\" to true",
});

class AppsTest : public ::testing::Test {
 protected:
  headless::HeadlessPlatform platform;
  RecordingRunner runner;

  double elapsedSince(double start) const { return platform.clock.now() - start; }

  std::vector<RecordingRunner::Run> opens() const {
    std::vector<RecordingRunner::Run> result;
    for (const auto& run : runner.runs())
      if (run.executable == "/usr/bin/open") result.push_back(run);
    return result;
  }
};

// --- Window lines -------------------------------------------------------------

TEST(AppsParseWindowLines, ReadsStrictFields) {
  struct Case {
    const char* output;
    Apps::WindowsByPID expected;
  };
  const Case cases[] = {
      {"123||10||20||800||600", {{123, {frame(10, 20, 800, 600)}}}},
      {"123||1||2||3||4\n7||5||6||7||8\n123||9||10||11||12",
       {{123, {frame(1, 2, 3, 4), frame(9, 10, 11, 12)}}, {7, {frame(5, 6, 7, 8)}}}},
      {" 123 ||\t10\t|| 20 ||800 ||  600  ", {{123, {frame(10, 20, 800, 600)}}}},
      {"1||10.7||-10.7||0.9||-0.9", {{1, {frame(10, -10, 0, 0)}}}},
      {"1||+5||1e2||.5||5.", {{1, {frame(5, 100, 0, 5)}}}},
      {"2147483647||0||0||1||1", {{2147483647, {frame(0, 0, 1, 1)}}}},
      {"-2147483648||0||0||1||1", {{-2147483648, {frame(0, 0, 1, 1)}}}},
      {"+12||0||0||1||1", {{12, {frame(0, 0, 1, 1)}}}},
      {"\n\n1||0||0||1||1\n\n", {{1, {frame(0, 0, 1, 1)}}}},
      {"", {}},
      {"1||2||3||4", {}},
      {"1||2||3||4||5||6", {}},
      {"||2||3||4||5", {}},
      {"abc||2||3||4||5", {}},
      {"12a||2||3||4||5", {}},
      {"+||2||3||4||5", {}},
      {"+-5||2||3||4||5", {}},
      {"1.0||2||3||4||5", {}},
      {"2147483648||2||3||4||5", {}},
      {"-2147483649||2||3||4||5", {}},
      {"1||x||3||4||5", {}},
      {"1||||3||4||5", {}},
      {"1||nan||3||4||5", {}},
      {"1||inf||3||4||5", {}},
      {"1||0x10||3||4||5", {}},
      {"1||1,5||3||4||5", {}},
      {"1||1e||3||4||5", {}},
      {"1||1e400||3||4||5", {}},
      {"1||1e300||3||4||5", {}},
      {"1||2||3||4||5\r", {}},
      {"1||2||3|||4||5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Apps::parseWindowLines(c.output), c.expected) << c.output;
}

TEST(AppsParseWindowLines, BadLinesDoNotDisturbGoodOnes) {
  auto map = Apps::parseWindowLines("5||1||1||1||1\nbroken\n5||2||2||2||2");
  EXPECT_EQ(map, (Apps::WindowsByPID{{5, {frame(1, 1, 1, 1), frame(2, 2, 2, 2)}}}));
}

// --- Running applications and capture ------------------------------------------

TEST_F(AppsTest, GetRunningListsRegularAppsWithNameAndBundleOnly) {
  auto accessory = running("Menu Thing", "com.example.menu", 11);
  accessory.activationPolicy = ActivationPolicy::accessory;
  auto nameless = running("x", "com.example.nameless", 12);
  nameless.localizedName.reset();
  auto bundleless = running("Script", "com.example.script", 13);
  bundleless.bundlePath.reset();
  platform.workspace.setRunning({
      running("Mail", "com.apple.mail", 10),
      accessory,
      nameless,
      bundleless,
      running("Finder", "com.apple.finder", 14),
      running("Kivora", "com.example.other", 15),
      running("Renamed", "com.kivora.app", 16),
      running("Old", "com.harbend.app", 17),
      running("Tool", std::nullopt, 18),
  });

  auto apps = Apps::getRunning();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0], (Apps::AppInfo{"Mail", "com.apple.mail", "/Applications/Mail.app", {}, 10}));
  EXPECT_EQ(apps[1], (Apps::AppInfo{"Tool", std::nullopt, "/Applications/Tool.app", {}, 18}));
}

TEST_F(AppsTest, CaptureFillsWindowsByProcess) {
  platform.workspace.setRunning(
      {running("Mail", "com.apple.mail", 10), running("Notes", "com.apple.Notes", 20), running("Xcode", "x", 30)});
  runner.on(RecordingRunner::program("/usr/bin/osascript"),
            {"10||0||25||1280||775||Inbox\n10||5||5||100||100||Re: a || b\n20||1||2||3||4||", 0});

  auto apps = Apps::capture({"Xcode"});

  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].windows, (std::vector<IntDict>{frame(0, 25, 1280, 775), frame(5, 5, 100, 100)}));
  EXPECT_EQ(apps[0].windowTitles, (std::vector<std::string>{"Inbox", "Re: a || b"}));
  EXPECT_EQ(apps[1].windows, (std::vector<IntDict>{frame(1, 2, 3, 4)}));
  EXPECT_TRUE(apps[1].windowTitles.empty()) << "no title to match by";
  // Frames and titles come from one listing.
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].script(), windowListingScript);
  EXPECT_EQ(runs[0].timeout, 30);
}

TEST(AppsShownWindowLines, KeepTheTitleWholeAndReadLinesWithoutOne) {
  EXPECT_EQ(Apps::parseShownWindowLines("7||1||2||3||4||A || B\n7||5||6||7||8\nbad||1||2||3||4||x\n7||1||2||3\n"),
            (Apps::ShownByPID{{7, {{frame(1, 2, 3, 4), frame(5, 6, 7, 8)}, {"A || B", ""}}}}));
  EXPECT_TRUE(Apps::parseShownWindowLines("").empty());
}

TEST(AppsWindowMatching, SavedWindowsGoToTheShownWindowOfTheirTitleThenToTheRest) {
  using TitleList = std::vector<std::string>;
  struct Case {
    const char* what;
    TitleList saved, shown;
    std::vector<int> targets;
  };
  const Case cases[] = {
      {"same order", {"A", "B"}, {"A", "B"}, {1, 2}},
      {"a start window in front", {"A", "B"}, {"Welcome", "B", "A"}, {3, 2}},
      {"one title gone", {"A", "B"}, {"Open", "B"}, {1, 2}},
      {"duplicate titles in turn", {"Untitled", "Untitled"}, {"Untitled", "Other", "Untitled"}, {1, 3}},
      {"no saved titles", {"", ""}, {"X", "Y"}, {1, 2}},
      {"fewer shown windows", {"A", "B", "C"}, {"C"}, {0, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Apps::matchWindows(c.saved, c.shown), c.targets) << c.what;
}

TEST(AppsWindowMatching, TitleLinesKeepEverythingAfterTheFirstSeparator) {
  auto titles = Apps::parseTitleLines("7||A||B\n 7 ||\nx||C\nno separator\n8||D");
  EXPECT_EQ(titles, (Apps::TitlesByPID{{7, {"A||B", ""}}, {8, {"D"}}}));
}

TEST_F(AppsTest, CaptureSurvivesAFailingScript) {
  platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
  runner.on(RecordingRunner::program("/usr/bin/osascript"), {"10||0||25||1280||775", 1});

  auto apps = Apps::capture({});
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_TRUE(apps[0].windows.empty());
}

TEST_F(AppsTest, CaptureWithEverythingExcludedRunsNoScript) {
  platform.workspace.setRunning({running("Mail", "com.apple.mail", 10), running("Notes", "com.apple.Notes", 20)});
  EXPECT_TRUE(Apps::capture({"Mail", "Notes"}).empty());
  EXPECT_TRUE(runner.runs().empty());
  // Exclusions compare case-sensitively.
  EXPECT_EQ(Apps::capture({"mail", "Notes"}).size(), 1u);
}

// --- Window script -------------------------------------------------------------

// Size, position, size again, then the frame read back: one block per window.
std::vector<std::string> placingLines(int number, const std::string& position, const std::string& size,
                                      const std::string& app) {
  const std::string n = std::to_string(number);
  const std::string onError = "    on error errorText number errorNumber";
  const std::string timedOut =
      "      if errorNumber is -1712 then error \"" + app + " got an error: AppleEvent timed out.\" number -1712";
  return {
      "    try",
      "      set size of window " + n + " to {" + size + "}",
      onError,
      timedOut,
      "    end try",
      "    try",
      "      set position of window " + n + " to {" + position + "}",
      onError,
      timedOut,
      "    end try",
      "    try",
      "      set size of window " + n + " to {" + size + "}",
      onError,
      timedOut,
      "    end try",
      "    try",
      "      set p to position of window " + n,
      "      set s to size of window " + n,
      "      set output to output & \"" + n +
          "||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & (item 1 of s) & \"||\" & (item 2 of s) & linefeed",
      onError,
      timedOut,
      "    end try",
  };
}

std::string windowScript(const std::string& process, const std::vector<std::vector<std::string>>& blocks) {
  std::vector<std::string> all{"tell application \"System Events\"", "  set output to \"\"",
                               "  with timeout of 3 seconds", "  tell " + process};
  for (const auto& block : blocks) all.insert(all.end(), block.begin(), block.end());
  all.push_back("  end tell");
  all.push_back("  end timeout");
  all.push_back("  return output");
  all.push_back("end tell");
  return lines(all);
}

TEST(AppsWindowRestoreScript, FindsTheProcessByBundleIdentifierFirst) {
  Apps::AppInfo app{"Na\"me\\", "com.ex\"ample\\app", "", {frame(10, -20, 800, 600), {{"x", 1}}}, std::nullopt};
  EXPECT_EQ(Apps::windowRestoreScript(app),
            windowScript("first process whose bundle identifier is \"com.ex\\\"ample\\\\app\"",
                         {placingLines(1, "10, -20", "800, 600", "Na\\\"me\\\\"),
                          placingLines(2, "1, 0", "0, 0", "Na\\\"me\\\\")}));
}

TEST(AppsWindowRestoreScript, FallsBackToTheProcessName) {
  for (std::optional<std::string> bundleID : {std::optional<std::string>(), std::optional<std::string>("")}) {
    Apps::AppInfo app{"My \"Best\" App\\", bundleID, "/Applications/x.app", {frame(1, 2, 3, 4)}, std::nullopt};
    EXPECT_EQ(Apps::windowRestoreScript(app),
              windowScript("process \"My \\\"Best\\\" App\\\\\"",
                           {placingLines(1, "1, 2", "3, 4", "My \\\"Best\\\" App\\\\")}));
  }
}

TEST(AppsWindowRestoreScript, FramesReadBackBeyondTheToleranceAreMismatches) {
  Apps::AppInfo app{"TextEdit",   "com.apple.TextEdit",
                    "",           {frame(10, 30, 800, 600), frame(0, 25, 3000, 2000), frame(5, 40, 100, 100)},
                    std::nullopt, {"Notes.txt", "Wide", ""}};
  // Window 1 within two points, window 2 shrunk to its screen, window 3 gone.
  const auto got = Apps::parseFrameReadBack("1||12||28||801||600\n2||0||25||1440||805\nbad line\n");
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(
      Apps::frameMismatches(app, {}, got),
      (std::vector<Apps::WindowMismatch>{{"TextEdit", 2, "Wide", frame(0, 25, 3000, 2000), frame(0, 25, 1440, 805)},
                                         {"TextEdit", 3, "", frame(5, 40, 100, 100), std::nullopt}}));
  // Placed elsewhere by title: the second saved window went to window 1; a target 0 is left out.
  EXPECT_EQ(Apps::frameMismatches(app, {0, 1, 0}, {{1, frame(0, 25, 3000, 2000)}}),
            std::vector<Apps::WindowMismatch>{});
}

TEST(AppsWindowRestoreScript, NoScriptWithoutWindowsOrProcessReference) {
  EXPECT_EQ(Apps::windowRestoreScript({"", "", "/Applications/x.app", {frame(1, 2, 3, 4)}, std::nullopt}),
            std::nullopt);
  EXPECT_EQ(Apps::windowRestoreScript({"", std::nullopt, "", {frame(1, 2, 3, 4)}, std::nullopt}), std::nullopt);
  EXPECT_EQ(Apps::windowRestoreScript({"Mail", "com.apple.mail", "", {}, std::nullopt}), std::nullopt);
}

// --- Launch --------------------------------------------------------------------

TEST_F(AppsTest, LaunchCountsStartedAppsAndStaggers) {
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
  double start = platform.clock.now();

  int started = Apps::launch({{"Mail", "com.apple.mail", "/Applications/Mail.app", {}, std::nullopt},
                              {"Notes", "com.apple.Notes", "/Applications/Notes.app", {}, std::nullopt}},
                             1.5, {});

  EXPECT_EQ(started, 2);
  // The stagger lies between the two launches; none follows the last.
  expectWaited(elapsedSince(start), 1.5);
  auto runs = opens();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-b", "com.apple.mail"}));
  EXPECT_EQ(runs[0].timeout, 20);
  EXPECT_EQ(runs[1].arguments, (std::vector<std::string>{"-b", "com.apple.Notes"}));
  EXPECT_TRUE(runner.scripts().empty());  // nothing to show, no windows
}

TEST_F(AppsTest, AHugeDelayWaitsAMinuteAndEveryWaitStopsOnCancel) {
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
  const std::vector<Apps::AppInfo> apps{{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt},
                                        {"Notes", "com.apple.Notes", "", {}, std::nullopt}};
  double start = platform.clock.now();
  EXPECT_EQ(Apps::launch(apps, 1e9, {}), 2);
  // One pause of a minute between the launches, and at most the wait for Mail's windows.
  EXPECT_LE(elapsedSince(start), Apps::maxLaunchDelay + timeLimits().appWindows + 1);

  // A cancel five seconds in ends the pause after the first launch and places no window.
  start = platform.clock.now();
  const std::size_t opened = opens().size(), scripts = runner.scripts().size();
  EXPECT_EQ(Apps::launch(apps, 1e9, [&] { return platform.clock.now() - start > 5; }), 1);
  EXPECT_LT(elapsedSince(start), 6);
  EXPECT_EQ(opens().size(), opened + 1);
  EXPECT_EQ(runner.scripts().size(), scripts);
}

TEST(AppsLaunch, FallsBackFromBundleToPathToName) {
  headless::HeadlessPlatform platform;
  struct Case {
    Apps::AppInfo app;
    int failingAttempts;
    std::vector<std::vector<std::string>> expected;
    int started;
  };
  const Case cases[] = {
      {{"Mail", "com.apple.mail", "/A/Mail.app", {}, {}}, 1, {{"-b", "com.apple.mail"}, {"-a", "/A/Mail.app"}}, 1},
      {{"Mail", "com.apple.mail", "/A/Mail.app", {}, {}},
       2,
       {{"-b", "com.apple.mail"}, {"-a", "/A/Mail.app"}, {"-a", "Mail"}},
       1},
      {{"Mail", "com.apple.mail", "/A/Mail.app", {}, {}},
       3,
       {{"-b", "com.apple.mail"}, {"-a", "/A/Mail.app"}, {"-a", "Mail"}},
       0},
      {{"Mail", std::nullopt, "", {}, {}}, 0, {{"-a", "Mail"}}, 1},
      {{"Mail", std::nullopt, "", {}, {}}, 1, {{"-a", "Mail"}, {"-a", "Mail"}}, 1},
      {{"Mail", "", "/A/Mail.app", {}, {}}, 0, {{"-a", "/A/Mail.app"}}, 1},
      {{"", std::nullopt, "", {}, {}}, 0, {}, 0},
  };
  for (const auto& c : cases) {
    RecordingRunner runner;
    runner.on(RecordingRunner::program("/usr/bin/open"), {"", 1}, c.failingAttempts);
    runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
    double start = platform.clock.now();

    EXPECT_EQ(Apps::launch({c.app}, 2.0, {}), c.started) << c.app.name << " " << c.failingAttempts;

    std::vector<std::vector<std::string>> arguments;
    for (const auto& run : runner.runs()) arguments.push_back(run.arguments);
    EXPECT_EQ(arguments, c.expected) << c.app.name << " " << c.failingAttempts;
    // A single app: no launch follows, so there is no stagger.
    expectWaited(platform.clock.now() - start, 0.0);
  }
}

TEST_F(AppsTest, LaunchOpensAndShowsRunningAppsWithoutCounting) {
  auto hidden = running("Te\"x\\t", "com.example.text", 40);
  hidden.hidden = true;
  platform.workspace.setRunning({hidden});
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
  double start = platform.clock.now();

  int started = Apps::launch({{"Te\"x\\t", "com.example.text", "/Applications/Text.app", {}, std::nullopt}}, 5, {});

  EXPECT_EQ(started, 0);
  EXPECT_EQ(elapsedSince(start), 0);
  ASSERT_EQ(opens().size(), 1u);
  ASSERT_EQ(runner.scripts().size(), 1u);
  EXPECT_EQ(runner.scripts()[0], lines({
                                     "tell application \"System Events\"",
                                     "  try",
                                     "    set visible of process \"Te\\\"x\\\\t\" to true",
                                     "  end try",
                                     "end tell",
                                 }));
  EXPECT_EQ(runner.runs().back().timeout, 30);
}

TEST_F(AppsTest, AppsStartedButNeverListedArePlacedAfterThreeSeconds) {
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
  std::vector<double> scriptTimes;
  runner.on(RecordingRunner::program("/usr/bin/osascript"), [&](const RecordingRunner::Run&) {
    scriptTimes.push_back(platform.clock.now());
    return Shell::Result{"", 1};  // failures are ignored
  });
  double start = platform.clock.now();

  Apps::launch({{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt},
                {"Notes", "com.apple.Notes", "", {}, std::nullopt},
                {"Maps", "com.apple.Maps", "", {frame(5, 6, 7, 8)}, std::nullopt}},
               0, {});

  // No process to ask for windows or to read back: placed once by their bundle identifiers.
  auto scripts = runner.scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("com.apple.mail"), std::string::npos);
  EXPECT_NE(scripts[1].find("com.apple.Maps"), std::string::npos);
  expectWaited(scriptTimes[0] - start, 3.0);
  EXPECT_EQ(scriptTimes[1], scriptTimes[0]);
  EXPECT_EQ(runner.runs().back().timeout, 5);
}

TEST_F(AppsTest, TheWindowsOfAppsThatRanAlreadyArePlacedAtOnce) {
  platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
  std::vector<double> placedAt;
  runner.on(RecordingRunner::scriptContains("set position of window"), [&](const RecordingRunner::Run&) {
    placedAt.push_back(platform.clock.now());
    return Shell::Result{"", 0};
  });
  double start = platform.clock.now();

  EXPECT_EQ(Apps::launch({{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt}}, 5, {}), 0);

  ASSERT_FALSE(placedAt.empty());
  EXPECT_EQ(placedAt[0], start);
}

// A process's windows as the by-pid listing reports them.
std::string shownLines(std::int32_t pid, const std::vector<std::pair<IntDict, std::string>>& windows) {
  std::string text;
  for (const auto& [window, title] : windows)
    text += std::to_string(pid) + "||" + std::to_string(window.at("x")) + "||" + std::to_string(window.at("y")) + "||" +
            std::to_string(window.at("w")) + "||" + std::to_string(window.at("h")) + "||" + title + "\n";
  return text;
}

TEST_F(AppsTest, AnAppSlowToDrawIsPlacedAsSoonAsItsWindowsShowAndMatchedByTitle) {
  // Mail starts when opened but draws its two windows, behind a start window, only after 6 s.
  double start = platform.clock.now();
  runner.on(RecordingRunner::program("/usr/bin/open"), [&](const RecordingRunner::Run&) {
    platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
    return Shell::Result{"", 0};
  });
  std::vector<IntDict> shown{frame(0, 0, 300, 200), frame(0, 0, 500, 400), frame(0, 0, 500, 400)};
  std::vector<std::string> looks;
  runner.on(RecordingRunner::scriptContains("whose unix id is"), [&](const RecordingRunner::Run& run) {
    looks.push_back(run.script());
    if (platform.clock.now() - start < 6) return Shell::Result{"", 0};
    return Shell::Result{shownLines(10, {{shown[0], "Welcome"}, {shown[1], "Drafts"}, {shown[2], "Inbox"}}), 0};
  });
  std::vector<std::string> placed;
  std::vector<double> placedAt;
  runner.on(RecordingRunner::scriptContains("set position of window"), [&](const RecordingRunner::Run& run) {
    placed.push_back(run.script());
    placedAt.push_back(platform.clock.now() - start);
    shown[2] = frame(1, 2, 3, 4);
    shown[1] = frame(5, 6, 7, 8);
    return Shell::Result{"", 0};
  });

  Apps::launch(
      {{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4), frame(5, 6, 7, 8)}, std::nullopt, {"Inbox", "Drafts"}}}, 0,
      {});

  ASSERT_EQ(placed.size(), 1u) << "read back in place: not placed again";
  expectWaited(placedAt[0], 6.0);
  EXPECT_NE(placed[0].find("set position of window 3 to {1, 2}"), std::string::npos) << placed[0];
  EXPECT_NE(placed[0].find("set position of window 2 to {5, 6}"), std::string::npos) << placed[0];
  // Every look asks for Mail's process alone.
  ASSERT_GE(looks.size(), 2u);
  for (const auto& look : looks) EXPECT_EQ(look.rfind("set procIDs to {10}\n", 0), 0u) << look;
}

TEST(AppsPlacing, WindowsTheAppMovesAgainArePlacedAgainUntilTheyStay) {
  struct Case {
    const char* what;
    int movesBack;       // placings the app undoes
    bool keepsItsFrame;  // the system keeps the window where it is (a fixed size)
    std::size_t placings;
  };
  const Case cases[] = {
      {"stays at once", 0, false, 1},
      {"moved back once", 1, false, 2},
      {"moved back every time", 9, false, 3},
      {"a frame the system keeps", 0, true, 2},
  };
  for (const auto& c : cases) {
    headless::HeadlessPlatform platform;
    RecordingRunner caseRunner;
    platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
    IntDict shown = frame(50, 50, 400, 300);
    int undone = 0;
    caseRunner.on(RecordingRunner::scriptContains("whose unix id is"), [&](const RecordingRunner::Run&) {
      return Shell::Result{shownLines(10, {{shown, "Inbox"}}), 0};
    });
    std::size_t placings = 0;
    caseRunner.on(RecordingRunner::scriptContains("set position of window"), [&](const RecordingRunner::Run&) {
      ++placings;
      if (c.keepsItsFrame) return Shell::Result{"", 0};
      if (undone < c.movesBack) ++undone, shown = frame(60 + undone, 60, 400, 300);
      else shown = frame(1, 2, 3, 4);
      return Shell::Result{"", 0};
    });

    Apps::restoreWindows({{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt}});

    EXPECT_EQ(placings, c.placings) << c.what;
  }
}

TEST_F(AppsTest, WindowsAlreadyAtTheirFramesAreNotTouched) {
  platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
  runner.on(RecordingRunner::scriptContains("whose unix id is"),
            {shownLines(10, {{frame(1, 2, 3, 4), "Inbox"}, {frame(9, 9, 9, 9), "Other"}}), 0});
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});

  Apps::launch({{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt, {"Inbox"}}}, 0, {});

  for (const auto& script : runner.scripts()) EXPECT_EQ(script.find("set position of window"), std::string::npos);
}

TEST_F(AppsTest, TheWaitForWindowsEndsAtItsBound) {
  double start = platform.clock.now();
  runner.on(RecordingRunner::program("/usr/bin/open"), [&](const RecordingRunner::Run&) {
    platform.workspace.setRunning({running("Mail", "com.apple.mail", 10)});
    return Shell::Result{"", 0};
  });
  runner.on(RecordingRunner::scriptContains("whose unix id is"), {"", 0});
  std::vector<double> placed;
  runner.on(RecordingRunner::scriptContains("set position of window"), [&](const RecordingRunner::Run&) {
    placed.push_back(platform.clock.now() - start);
    return Shell::Result{"", 0};
  });

  Apps::launch({{"Mail", "com.apple.mail", "", {frame(1, 2, 3, 4)}, std::nullopt}}, 0, {});

  ASSERT_EQ(placed.size(), 1u);
  expectWaited(placed[0], 13.0);
}

// --- Hiding and quitting the others ------------------------------------------------

class AppsOthersTest : public AppsTest {
 protected:
  void SetUp() override {
    auto accessory = running("Helper", "com.example.helper", 2);
    accessory.activationPolicy = ActivationPolicy::accessory;
    auto self = running("Kivora Dev", "com.example.dev", platform.processInfo.pid);
    auto nameless = running("x", "com.example.nameless", 3);
    nameless.localizedName.reset();
    auto hidden = running("Hidden", "com.example.hidden", 4);
    hidden.hidden = true;
    platform.workspace.setRunning({
        accessory,
        self,
        nameless,
        hidden,
        running("Finder", "com.apple.finder", 5),
        running("Kivora", "com.example.renamed", 6),
        running("Other Name", "com.kivora.app", 7),
        running("Kept By ID", "com.example.keep", 8),
        running("Kept By Name", "com.example.renamed-keep", 9),
        running("Empty ID", "", 10),
        running("Sa\"fa\\ri", "com.apple.Safari", 11),
        running("Music", std::nullopt, 12),
    });
  }

  const std::vector<Apps::AppInfo> keep{
      {"Whatever", "com.example.keep", "", {}, std::nullopt},
      {"Kept By Name", std::nullopt, "", {}, std::nullopt},
      {"", "", "", {}, std::nullopt},
  };
};

TEST_F(AppsOthersTest, HideOthersHidesWhatIsNotKept) {
  EXPECT_EQ(Apps::hideOthers(keep), 2);

  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].script(), finderScript);
  EXPECT_EQ(runs[0].timeout, 5);
  EXPECT_EQ(runs[1].script(), lines({
                                  "tell application \"System Events\"",
                                  "  try",
                                  "    set visible of process \"Sa\\\"fa\\\\ri\" to false",
                                  "  end try",
                                  "  try",
                                  "    set visible of process \"Music\" to false",
                                  "  end try",
                                  "end tell",
                              }));
  EXPECT_EQ(runs[1].timeout, 30);
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());
}

TEST_F(AppsOthersTest, HideOthersWithEverythingKeptStillRunsTheFinderScript) {
  auto all = keep;
  all.push_back({"Music", std::nullopt, "", {}, std::nullopt});
  all.push_back({"", "com.apple.Safari", "", {}, std::nullopt});

  EXPECT_EQ(Apps::hideOthers(all), 0);
  EXPECT_EQ(runner.scripts(), std::vector<std::string>{finderScript});
}

TEST_F(AppsOthersTest, QuitOthersAsksTheSameAppsAndHiddenOnes) {
  platform.workspace.setRefusesQuitRequest(12, true);

  EXPECT_EQ(Apps::quitOthers(keep), 2);

  EXPECT_EQ(platform.workspace.terminateRequests(), (std::vector<std::int32_t>{4, 11, 12}));
  EXPECT_TRUE(runner.runs().empty());
}

// Screens in System Events' points: the main screen at 0, 0; the external
// one right of it, 180 points higher (its frame 1440, 0, 1920 x 1080).
const std::vector<Displays::Frame> twoScreensWithIdentity{{0, 0, 1440, 900, "U1"}, {1440, 0, 1920, 1080, "U2"}};

TEST(AppsScreens, EachWindowIsOnTheScreenOfItsCentreElseOfItsTopLeft) {
  struct Case {
    const char* what;
    IntDict window;
    std::string screen;
  };
  const Case cases[] = {
      {"on the main screen", frame(100, 100, 400, 300), "U1"},
      {"on the external one", frame(1600, 100, 600, 400), "U2"},
      {"across both, its centre on the external one", frame(1200, 100, 600, 400), "U2"},
      {"above the main screen's top, beside it", frame(1500, -150, 200, 100), "U2"},
      {"its centre on none, its top left on the main one", frame(1000, 800, 2000, 2000), "U1"},
      {"off every screen", frame(5000, 5000, 10, 10), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Apps::screensOfWindows({c.window}, twoScreensWithIdentity), std::vector<std::string>{c.screen});
  }
  const std::vector<Displays::Frame> withoutIdentity{{0, 0, 1440, 900, ""}, {1440, 0, 1920, 1080, ""}};
  EXPECT_TRUE(Apps::screensOfWindows({frame(100, 100, 400, 300)}, withoutIdentity).empty());
}

TEST(AppsScreens, AWindowMovesAsFarAsItsScreenDidAndOthersKeepTheirFrames) {
  Apps::AppInfo app;
  app.name = "TextEdit";
  app.windows = {frame(1600, 100, 600, 400), frame(100, 100, 400, 300), frame(50, 50, 10, 10), frame(60, 60, 10, 10)};
  app.windowScreens = {"U2", "U1", "", "U9"};
  // The external monitor now left of the main screen and 100 points lower:
  // its top is 80 points above the main screen's.
  const std::vector<Displays::Frame> now{{0, 0, 1440, 900, "U1"}, {-1920, -100, 1920, 1080, "U2"}};
  std::vector<Apps::AppInfo> apps{app};
  Apps::followScreens(apps, twoScreensWithIdentity, now);
  EXPECT_EQ(apps[0].windows, (std::vector<IntDict>{frame(-1760, 200, 600, 400), frame(100, 100, 400, 300),
                                                   frame(50, 50, 10, 10), frame(60, 60, 10, 10)}));

  // Screens that did not move, saved screens that do not line up, or no stored layout: nothing moves.
  for (auto [stored, current, screens] : {std::tuple{twoScreensWithIdentity, twoScreensWithIdentity, app.windowScreens},
                                          std::tuple{twoScreensWithIdentity, now, std::vector<std::string>{"U2"}},
                                          std::tuple{std::vector<Displays::Frame>{}, now, app.windowScreens}}) {
    std::vector<Apps::AppInfo> unchanged{app};
    unchanged[0].windowScreens = screens;
    Apps::followScreens(unchanged, stored, current);
    EXPECT_EQ(unchanged[0].windows, app.windows);
  }
}

}  // namespace
