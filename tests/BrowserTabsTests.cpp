#include <gtest/gtest.h>

#include <map>

#include "Apps.h"
#include "BrowserTabs.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"
#include "support/TestValues.h"

namespace {

using platform::RunningApplication;
using Strings = std::vector<std::string>;

using testvalues::frame;

RunningApplication running(const char* name, const char* bundleID, std::int32_t pid) {
  RunningApplication app;
  app.localizedName = name;
  app.bundleIdentifier = bundleID;
  app.bundlePath = std::string("/Applications/") + name + ".app";
  app.processIdentifier = pid;
  return app;
}

using testvalues::chrome;
using testvalues::safari;
constexpr const char* edge = "com.microsoft.edgemac";

// --- Addresses -------------------------------------------------------------------

TEST(BrowserTabsValidURLs, AcceptsWebAddressesWithHostAndLocalFiles) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/a/b?q=1#frag", true},
      {"HTTPS://Example.com/", true},
      {"https://user:pw@example.com:8443/x", true},
      {"http://[::1]:8080/", true},
      {"https://example.com/%20space", true},
      {"https://example.com/list?a[]=1&b=x|y#top#more", true},
      {"https://example.com?q=1", true},
      {"https://example.com#frag", true},
      {"file:///tmp/a.html", true},
      {"file://localhost/tmp/a.html", true},
      {"file://LocalHost/tmp/a.html", true},
      {"file:/tmp/a.html", true},
      {"about:blank", false},
      {"example.com/page", false},
      {"//example.com/page", false},
      {"file://otherhost/tmp/a.html", false},
      {"file://localhost", false},
      {"file:tmp/a.html", false},
      {"http:///path", false},
      {"http://", false},
      {"http:example.com", false},
      {"https://:443/", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"chrome://settings", false},
      {"ftp://example.com/file", false},
      {"https://exa mple.com/", false},
      {"https://example.com/a b", false},
      {"https://example.com/a\tb", false},
      {"https://exa%zzmple.com/", false},
      {"https://ex[a]mple.com/", false},
      {"https://a@b@example.com/", false},
      {"https://example.com:80x/", false},
      {"", false},
      {"1http://example.com", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrowserTabs::validURLs({c.url}), c.accepted ? Strings{c.url} : Strings{}) << c.url;
}

TEST(BrowserTabsValidURLs, DropsRepeatsKeepingFirstOrder) {
  EXPECT_EQ(BrowserTabs::validURLs({"https://b.com", "about:blank", "https://a.com", "https://b.com", "https://B.com",
                                    "file:///tmp/a.html", "file:///tmp/a.html"}),
            (Strings{"https://b.com", "https://a.com", "https://B.com", "file:///tmp/a.html"}));
}

// --- Reading the profile's maps ----------------------------------------------------

TEST(BrowserTabsParse, KeepsArraysOfValidAddresses) {
  JSON value = JSON::parse(R"({
    "com.google.Chrome": ["https://a.com", "about:blank", "https://a.com", "https://b.com"],
    "com.apple.Safari": ["https://c.com", 5],
    "com.microsoft.edgemac": "https://d.com",
    "org.other": ["about:blank"],
    "org.any": ["https://e.com"]
  })");
  EXPECT_EQ(BrowserTabs::parse(&value),
            (BrowserTabs::TabsMap{{chrome, {"https://a.com", "https://b.com"}}, {"org.any", {"https://e.com"}}}));
  JSON array = JSON::parse(R"(["https://a.com"])");
  EXPECT_TRUE(BrowserTabs::parse(&array).empty());
  EXPECT_TRUE(BrowserTabs::parse(nullptr).empty());
}

TEST(BrowserTabsParseWindowPositions, RoundsAndRejectsFrames) {
  JSON value = JSON::parse(R"({
    "com.google.Chrome": [
      {"x": 10.5, "y": -10.5, "w": 800, "h": 600},
      {"x": 0, "y": 0, "w": 0, "h": 600},
      {"x": 0, "y": 0, "w": 800},
      {"x": true, "y": 0, "w": 800, "h": 600},
      {"x": 0, "y": 0, "w": 800, "h": -1},
      {"x": 0, "y": 0, "w": 1e300, "h": 600},
      {"x": "1", "y": 0, "w": 800, "h": 600},
      "frame",
      {"x": 1, "y": 2, "w": 0.6, "h": 3, "z": 9}
    ],
    "com.apple.Safari": [{"x": 0, "y": 0, "w": 0, "h": 0}],
    "com.microsoft.edgemac": {"x": 0, "y": 0, "w": 1, "h": 1}
  })");
  EXPECT_EQ(BrowserTabs::parseWindowPositions(&value),
            (BrowserTabs::WindowFramesMap{{chrome, {frame(11, -11, 800, 600), frame(1, 2, 1, 3)}}}));
  JSON text = "frames";
  EXPECT_TRUE(BrowserTabs::parseWindowPositions(&text).empty());
  EXPECT_TRUE(BrowserTabs::parseWindowPositions(nullptr).empty());
}

// --- Merging for save -----------------------------------------------------------------

TEST(BrowserTabsForSave, CarriesOverRunningBrowsersTheCaptureMissed) {
  JSON previous = JSON::parse(R"({
    "com.google.Chrome": ["https://old-chrome.com"],
    "com.apple.Safari": ["https://old-safari.com"],
    "com.microsoft.edgemac": ["https://old-edge.com"]
  })");
  BrowserTabs::TabsMap captured{{safari, {"https://new-safari.com"}}};

  auto result = BrowserTabs::tabsForSave(captured, &previous, true, std::set<std::string>{chrome, safari});
  EXPECT_EQ(result.tabs,
            (BrowserTabs::TabsMap{{chrome, {"https://old-chrome.com"}}, {safari, {"https://new-safari.com"}}}));
  EXPECT_EQ(result.preserved, Strings{"Google Chrome"});

  auto notRunning = BrowserTabs::tabsForSave(captured, &previous, true, std::set<std::string>{safari});
  EXPECT_EQ(notRunning.tabs, captured);
  EXPECT_TRUE(notRunning.preserved.empty());

  // Without a running list everything missed is carried over, in identifier order.
  auto unknown = BrowserTabs::tabsForSave(captured, &previous, true, std::nullopt);
  EXPECT_EQ(unknown.tabs.size(), 3u);
  EXPECT_EQ(unknown.preserved, (Strings{"Google Chrome", "Microsoft Edge"}));

  auto notRequested = BrowserTabs::tabsForSave(captured, &previous, false, std::nullopt);
  EXPECT_EQ(notRequested.tabs, captured);
  EXPECT_TRUE(notRequested.preserved.empty());
}

TEST(BrowserTabsForSave, WindowFramesFollowTheSameRule) {
  JSON previous = JSON::parse(R"({
    "com.google.Chrome": [{"x": 1, "y": 2, "w": 3, "h": 4}],
    "com.microsoft.edgemac": [{"x": 5, "y": 6, "w": 7, "h": 8}],
    "com.apple.Safari": [{"x": 0, "y": 0, "w": 9, "h": 9}]
  })");
  BrowserTabs::WindowFramesMap captured{{safari, {frame(0, 0, 100, 100)}}};

  EXPECT_EQ(BrowserTabs::windowPositionsForSave(captured, &previous, true, std::set<std::string>{chrome, safari}),
            (BrowserTabs::WindowFramesMap{{chrome, {frame(1, 2, 3, 4)}}, {safari, {frame(0, 0, 100, 100)}}}));
  EXPECT_EQ(BrowserTabs::windowPositionsForSave(captured, &previous, false, std::nullopt), captured);
}

TEST(BrowserTabsSelection, SelectsBrowsersByIdentifierOrName) {
  EXPECT_EQ(BrowserTabs::selectedBrowsers(std::nullopt, {chrome}), std::nullopt);
  EXPECT_EQ(BrowserTabs::selectedBrowsers(Strings{"Safari", "Mail"}, {edge, "com.apple.mail"}),
            (std::set<std::string>{safari, edge}));
  EXPECT_EQ(BrowserTabs::selectedBrowsers(Strings{}, {}), std::set<std::string>{});

  BrowserTabs::TabsMap tabs{{chrome, {"https://a.com"}}, {safari, {"https://b.com"}}};
  EXPECT_EQ(BrowserTabs::limited(tabs, std::nullopt), tabs);
  EXPECT_EQ(BrowserTabs::limited(tabs, std::set<std::string>{safari, edge}),
            (BrowserTabs::TabsMap{{safari, {"https://b.com"}}}));
  EXPECT_TRUE(BrowserTabs::limited(tabs, std::set<std::string>{}).empty());
}

TEST(BrowserTabsName, NamesSupportedBrowsersOnly) {
  EXPECT_EQ(BrowserTabs::browserName(chrome), "Google Chrome");
  EXPECT_EQ(BrowserTabs::browserName(edge), "Microsoft Edge");
  EXPECT_EQ(BrowserTabs::browserName("org.mozilla.firefox"), "org.mozilla.firefox");
}

// --- Capture ------------------------------------------------------------------------

class BrowserTabsTest : public ::testing::Test {
 protected:
  headless::HeadlessPlatform platform;
  RecordingRunner runner;

  std::vector<RecordingRunner::Run> runsOf(const std::string& executable) const {
    std::vector<RecordingRunner::Run> result;
    for (const auto& run : runner.runs())
      if (run.executable == executable) result.push_back(run);
    return result;
  }
};

TEST_F(BrowserTabsTest, CaptureAsksRunningSelectedBrowsers) {
  auto accessory = running("Google Chrome", chrome, 20);
  accessory.activationPolicy = platform::ActivationPolicy::accessory;  // any policy counts
  platform.workspace.setRunning({running("Safari", safari, 10), accessory, running("Microsoft Edge", edge, 30)});
  runner.on(RecordingRunner::scriptContains("\"Safari\""),
            {"https://a.com\n\nabout:blank\nhttps://b.com\nhttps://a.com", 0});
  runner.on(RecordingRunner::scriptContains("\"Google Chrome\""), {"chrome://newtab", 0});

  auto tabs = BrowserTabs::capture(std::set<std::string>{safari, chrome});

  EXPECT_EQ(tabs, (BrowserTabs::TabsMap{{safari, {"https://a.com", "https://b.com"}}}));
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 2u);  // Edge is not selected
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].timeout, 30);
  // Each event waits five seconds at most: a hung browser costs that, not the limit.
  EXPECT_EQ(runs[0].script(),
            "with timeout of 5 seconds\n"
            "tell application \"Safari\"\n"
            "    set output to \"\"\n"
            "    repeat with w in windows\n"
            "        set isPrivate to false\n"
            "        try\n"
            "            if (mode of w as string) is \"incognito\" then set isPrivate to true\n"
            "        end try\n"
            "        if not isPrivate then\n"
            "            try\n"
            "                set tabURLs to URL of every tab of w\n"
            "            on error\n"
            "                set tabURLs to {}\n"
            "                repeat with t in tabs of w\n"
            "                    try\n"
            "                        set tabURLs to tabURLs & {URL of t}\n"
            "                    end try\n"
            "                end repeat\n"
            "            end try\n"
            "            repeat with i from 1 to length of tabURLs\n"
            "                set output to output & (item i of tabURLs) & linefeed\n"
            "            end repeat\n"
            "        end if\n"
            "    end repeat\n"
            "    return output\n"
            "end tell\n"
            "end timeout");
  EXPECT_NE(runs[1].script().find("tell application \"Google Chrome\"\n"), std::string::npos);
}

TEST_F(BrowserTabsTest, CaptureSkipsBrowsersNotRunningOrFailing) {
  platform.workspace.setRunning({running("Microsoft Edge", edge, 30)});
  runner.on(RecordingRunner::any(), {"https://a.com", 1});

  EXPECT_TRUE(BrowserTabs::capture(std::nullopt).empty());
  ASSERT_EQ(runner.scripts().size(), 1u);
  EXPECT_EQ(runner.scripts()[0].rfind("with timeout of 5 seconds\ntell application \"Microsoft Edge\"\n", 0), 0u);
}

TEST_F(BrowserTabsTest, CaptureWindowPositionsMergesProcessesOfOneBrowser) {
  platform.workspace.setRunning({running("Google Chrome", chrome, 20), running("Mail", "com.apple.mail", 5),
                                 running("Safari", safari, 10), running("Google Chrome", chrome, 21),
                                 running("Microsoft Edge", edge, 30)});
  runner.on(RecordingRunner::program("/usr/bin/osascript"),
            {"21||1||1||1||1\n5||0||0||9||9\n20||2||2||2||2\n10||3||3||3||3\n30||4||4||4||4\n20||5||5||5||5", 0});

  auto frames = BrowserTabs::captureWindowPositions(std::set<std::string>{chrome, edge});

  EXPECT_EQ(frames, (BrowserTabs::WindowFramesMap{{chrome, {frame(2, 2, 2, 2), frame(5, 5, 5, 5), frame(1, 1, 1, 1)}},
                                                  {edge, {frame(4, 4, 4, 4)}}}));
  ASSERT_EQ(runner.runs().size(), 1u);
  EXPECT_EQ(runner.runs()[0].timeout, 30);
  EXPECT_NE(runner.runs()[0].script().find("every process whose background only is false"), std::string::npos);
}

// --- Restore -----------------------------------------------------------------------------

// Lets a test end a process at a chosen virtual time, as an application that
// takes a while to quit.
class SlowQuitWorkspace final : public platform::Workspace {
 public:
  explicit SlowQuitWorkspace(headless::HeadlessWorkspace& inner) : inner_(inner), scope_(this) {}

  void endAt(std::int32_t pid, double time) { endTimes_[pid] = time; }

  std::vector<RunningApplication> runningApplications() const override {
    std::vector<RunningApplication> result;
    for (auto& app : inner_.runningApplications())
      if (!isTerminated(app.processIdentifier)) result.push_back(app);
    return result;
  }
  bool terminate(std::int32_t pid) override { return inner_.terminate(pid); }
  bool isTerminated(std::int32_t pid) const override {
    auto it = endTimes_.find(pid);
    return inner_.isTerminated(pid) || (it != endTimes_.end() && platform::Clock::shared().now() >= it->second);
  }
  bool hasEnded(std::int32_t pid) const override { return isTerminated(pid); }
  std::vector<std::int32_t> processesOf(const std::string& id) const override {
    std::vector<std::int32_t> pids;
    for (auto pid : inner_.processesOf(id))
      if (!isTerminated(pid)) pids.push_back(pid);
    return pids;
  }
  std::optional<std::string> urlForApplication(const std::string& id) const override {
    return inner_.urlForApplication(id);
  }
  bool openURL(const std::string& url) override { return inner_.openURL(url); }
  void noteFileSystemChanged(const std::string& path) override { inner_.noteFileSystemChanged(path); }
  std::optional<std::string> desktopImage(const std::string& screen) const override {
    return inner_.desktopImage(screen);
  }
  bool setDesktopImage(const std::string& screen, const std::string& path) override {
    return inner_.setDesktopImage(screen, path);
  }
  ObserverToken addDidWakeObserver(std::function<void()> observer) override {
    return inner_.addDidWakeObserver(std::move(observer));
  }
  void removeObserver(ObserverToken token) override { inner_.removeObserver(token); }

 private:
  headless::HeadlessWorkspace& inner_;
  std::map<std::int32_t, double> endTimes_;
  platform::ScopedService<platform::Workspace> scope_;
};

class BrowserTabsRestoreTest : public BrowserTabsTest {
 protected:
  void SetUp() override {
    platform.workspace.setInstalled(safari, "/Applications/Safari.app");
    platform.workspace.setInstalled(chrome, "/Applications/Google Chrome.app");
    platform.workspace.setInstalled(edge, "/Applications/Microsoft Edge.app");
  }

  void opensSucceed() { runner.on(RecordingRunner::program("/usr/bin/open"), {"", 0}); }

  // The quit script ends every browser, as cooperative browsers would.
  void quitScriptEndsAll() {
    runner.on(RecordingRunner::scriptContains("to quit"), [this](const RecordingRunner::Run&) {
      platform.workspace.setRunning({});
      return Shell::Result{"", 0};
    });
  }
};

TEST_F(BrowserTabsRestoreTest, QuitsAndReopensWithTheSavedAddresses) {
  platform.workspace.setRunning({running("Google Chrome", chrome, 20)});
  quitScriptEndsAll();
  opensSucceed();

  auto outcome = BrowserTabs::restore({{chrome, {"https://a.com", "about:blank", "https://b.com"}}}, {});

  EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{2, {}}));
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 4u);
  // First whether it already shows the profile's tabs (it shows none here).
  EXPECT_NE(runs[0].script().find("URL of every tab of w"), std::string::npos);
  EXPECT_EQ(runs[1].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[1].script(),
            "ignoring application responses\n    tell application \"Google Chrome\" to quit\nend ignoring");
  EXPECT_EQ(runs[1].timeout, 2);
  EXPECT_EQ(runs[2].executable, "/usr/bin/open");
  EXPECT_EQ(runs[2].arguments, (Strings{"-b", chrome, "https://a.com", "https://b.com"}));
  EXPECT_EQ(runs[2].timeout, 20);
  // What a browser restoring its own session brought back besides the new front window.
  EXPECT_EQ(runs[3].script(),
            "tell application \"Google Chrome\"\n"
            "    repeat with i from (count of windows) to 2 by -1\n"
            "        close window i\n"
            "    end repeat\n"
            "end tell");
  EXPECT_EQ(runs[3].timeout, 5);
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());
}

TEST_F(BrowserTabsTest, RestoreLeavesBrowsersAloneThatAreNotInstalled) {
  platform.workspace.setRunning({running("Safari", safari, 10)});
  EXPECT_EQ(BrowserTabs::restore({{safari, {"https://a.com"}}}, {{safari, {frame(0, 0, 100, 100)}}}),
            (BrowserTabs::RestoreOutcome{0, {}}));
  EXPECT_TRUE(runner.runs().empty());
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());
}

TEST_F(BrowserTabsRestoreTest, LeavesBrowsersWithoutValidAddressesAlone) {
  platform.workspace.setRunning({running("Safari", safari, 10)});

  auto outcome = BrowserTabs::restore({{safari, {"about:blank", "chrome://newtab"}}, {chrome, {}}},
                                      {{safari, {frame(0, 0, 100, 100)}}});

  EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{0, {}}));
  EXPECT_TRUE(runner.runs().empty());
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());
}

TEST_F(BrowserTabsRestoreTest, NotRunningBrowserIsJustStarted) {
  opensSucceed();
  auto outcome = BrowserTabs::restore({{edge, {"https://a.com"}}, {safari, {"file:///tmp/a.html"}}}, {});

  EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{2, {}}));
  auto runs = runsOf("/usr/bin/open");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arguments, (Strings{"-b", safari, "file:///tmp/a.html"}));  // list order
  EXPECT_EQ(runs[1].arguments, (Strings{"-b", edge, "https://a.com"}));
}

TEST_F(BrowserTabsRestoreTest, FailedQuitScriptFallsBackToTheQuitRequest) {
  platform.workspace.setRunning({running("Safari", safari, 10), running("Safari", safari, 11)});
  runner.on(RecordingRunner::scriptContains("to quit"), {"", -1});
  opensSucceed();

  auto outcome = BrowserTabs::restore({{safari, {"https://a.com"}}}, {});

  EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{1, {}}));
  EXPECT_EQ(platform.workspace.terminateRequests(), (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(runsOf("/usr/bin/open").size(), 1u);
}

TEST_F(BrowserTabsRestoreTest, BrowserIgnoringQuitFor15SecondsIsNotRestarted) {
  platform.workspace.setRunning({running("Google Chrome", chrome, 20)});
  platform.workspace.setIgnoresQuit(20, true);
  runner.on(RecordingRunner::scriptContains("to quit"), {"", 0});
  opensSucceed();
  double start = platform.clock.now();

  auto outcome = BrowserTabs::restore({{chrome, {"https://a.com"}}, {edge, {"https://b.com"}}}, {});

  EXPECT_EQ(outcome.failures, Strings{"Google Chrome: Beenden wurde nach 15 Sekunden nicht abgeschlossen"});
  EXPECT_EQ(outcome.restoredTabs, 1);  // the next browser still goes ahead
  double waited = platform.clock.now() - start;
  EXPECT_GE(waited, 15.0 - 1e-3);
  EXPECT_LE(waited, 15.1 + 1e-3);
  auto opens = runsOf("/usr/bin/open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].arguments[1], edge);
  EXPECT_TRUE(platform.workspace.terminateRequests().empty());  // the script succeeded
}

TEST_F(BrowserTabsRestoreTest, WaitsForASlowQuitThenRestarts) {
  SlowQuitWorkspace slow(platform.workspace);
  platform.workspace.setRunning({running("Safari", safari, 10)});
  double start = platform.clock.now();
  runner.on(RecordingRunner::scriptContains("to quit"), [&](const RecordingRunner::Run&) {
    slow.endAt(10, platform.clock.now() + 5);
    return Shell::Result{"", 0};
  });
  double openedAt = 0;
  runner.on(RecordingRunner::program("/usr/bin/open"), [&](const RecordingRunner::Run&) {
    openedAt = platform.clock.now();
    return Shell::Result{"", 0};
  });

  EXPECT_EQ(BrowserTabs::restore({{safari, {"https://a.com"}}}, {}), (BrowserTabs::RestoreOutcome{1, {}}));
  EXPECT_GE(openedAt - start, 5.0 - 1e-3);
  EXPECT_LE(openedAt - start, 5.1 + 1e-3);
}

TEST_F(BrowserTabsRestoreTest, FailedStartRecordsTheBrowserName) {
  runner.on(RecordingRunner::program("/usr/bin/open"), {"", 1});

  auto outcome = BrowserTabs::restore({{chrome, {"https://a.com"}}}, {{chrome, {frame(1, 2, 3, 4)}}});

  EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{0, {"Google Chrome"}}));
  EXPECT_TRUE(runner.scripts().empty());  // no window placement after a failed start
}

// The applications' window script: size, position, size, and the frames read back.
const std::string edgeWindowScript = *Apps::windowRestoreScript({"Microsoft Edge",
                                                                 "com.microsoft.edgemac",
                                                                 "",
                                                                 {frame(0, 25, 1280, 775), frame(100, 100, 640, 480)},
                                                                 std::nullopt});

std::string shownLine(std::int32_t pid, const IntDict& window) {
  return std::to_string(pid) + "||" + std::to_string(window.at("x")) + "||" + std::to_string(window.at("y")) + "||" +
         std::to_string(window.at("w")) + "||" + std::to_string(window.at("h")) + "||\n";
}

TEST_F(BrowserTabsRestoreTest, PlacesSavedWindowsOnceTheyShowAndAgainWhenTheBrowserMovedThem) {
  double start = platform.clock.now();
  runner.on(RecordingRunner::program("/usr/bin/open"), [&](const RecordingRunner::Run&) {
    platform.workspace.setRunning({running("Microsoft Edge", edge, 30)});
    return Shell::Result{"", 0};
  });
  // Its two windows show a second after the start; it moves them back once, as it restores its session.
  std::vector<IntDict> shown{frame(7, 7, 300, 300), frame(8, 8, 300, 300)};
  runner.on(RecordingRunner::scriptContains("whose unix id is"), [&](const RecordingRunner::Run&) {
    if (platform.clock.now() - start < 1) return Shell::Result{"", 0};
    return Shell::Result{shownLine(30, shown[0]) + shownLine(30, shown[1]), 0};
  });
  std::vector<double> placedAt;
  std::vector<std::string> placed;
  runner.on(RecordingRunner::scriptContains("set position"), [&](const RecordingRunner::Run& run) {
    placedAt.push_back(platform.clock.now() - start);
    placed.push_back(run.script());
    if (placed.size() > 1) shown = {frame(0, 25, 1280, 775), frame(100, 100, 640, 480)};
    return Shell::Result{"", 0};
  });

  BrowserTabs::restore({{edge, {"https://a.com"}}},
                       {{edge, {frame(0, 25, 1280, 775), frame(100, 100, 640, 480)}}, {safari, {frame(1, 1, 1, 1)}}});

  ASSERT_EQ(placed.size(), 2u);
  for (const auto& script : placed) EXPECT_EQ(script, edgeWindowScript);
  EXPECT_GE(placedAt[0], 1.0 - 1e-3);
  EXPECT_LE(placedAt[0], 1.1 + 1e-3);
  for (const auto& run : runsOf("/usr/bin/osascript")) {
    if (run.script().find("set position") != std::string::npos) {
      EXPECT_EQ(run.timeout, 5);
    }
  }
}

TEST_F(BrowserTabsRestoreTest, WindowsThatNeverShowArePlacedOnceAtTheLimit) {
  opensSucceed();
  std::vector<double> placedAt;
  runner.on(RecordingRunner::scriptContains("set position"), [&](const RecordingRunner::Run&) {
    placedAt.push_back(platform.clock.now());
    return Shell::Result{"", 1};
  });
  double start = platform.clock.now();

  BrowserTabs::restore({{edge, {"https://a.com"}}}, {{edge, {frame(0, 25, 1280, 775), frame(100, 100, 640, 480)}}});

  ASSERT_EQ(placedAt.size(), 1u);
  EXPECT_GE(placedAt[0] - start, 2.0 - 1e-3);
  EXPECT_LE(placedAt[0] - start, 2.1 + 1e-3);
}

TEST_F(BrowserTabsRestoreTest, ABrowserShowingTheProfilesTabsKeepsRunningAndOnlyItsWindowsArePlaced) {
  struct Case {
    const char* what;
    IntDict shownFrame;
    std::size_t placings;
  };
  const Case cases[] = {{"windows elsewhere", frame(50, 50, 600, 400), 1},
                        {"windows in place", frame(0, 25, 800, 600), 0}};
  for (const auto& c : cases) {
    RecordingRunner caseRunner;
    platform.workspace.setRunning({running("Safari", safari, 10)});
    IntDict shown = c.shownFrame;
    caseRunner.on(
        [](const RecordingRunner::Run& run) { return run.script().find("URL of every tab of w") != std::string::npos; },
        Shell::Result{"https://a.com\nhttps://b.com\n", 0});
    caseRunner.on(RecordingRunner::scriptContains("whose unix id is"), [&](const RecordingRunner::Run&) {
      return Shell::Result{shownLine(10, shown), 0};
    });
    std::size_t placings = 0;
    caseRunner.on(RecordingRunner::scriptContains("set position"), [&](const RecordingRunner::Run&) {
      ++placings;
      shown = frame(0, 25, 800, 600);
      return Shell::Result{"", 0};
    });

    auto outcome =
        BrowserTabs::restore({{safari, {"https://a.com", "https://b.com"}}}, {{safari, {frame(0, 25, 800, 600)}}});

    EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{2, {}, 1})) << c.what;
    EXPECT_EQ(placings, c.placings) << c.what;
    for (const auto& run : caseRunner.runs()) {
      EXPECT_EQ(run.script().find("to quit"), std::string::npos) << c.what;
      EXPECT_NE(run.executable, "/usr/bin/open") << c.what;
    }
    EXPECT_TRUE(platform.workspace.terminateRequests().empty());
  }

  // Other tabs, or the same in another order: quit and started again.
  for (const char* shownTabs : {"https://a.com\n", "https://b.com\nhttps://a.com\n"}) {
    RecordingRunner caseRunner;
    platform.workspace.setRunning({running("Safari", safari, 10)});
    caseRunner.on(RecordingRunner::scriptContains("URL of every tab of w"), Shell::Result{shownTabs, 0});
    caseRunner.on(RecordingRunner::scriptContains("to quit"), [this](const RecordingRunner::Run&) {
      platform.workspace.setRunning({});
      return Shell::Result{"", 0};
    });
    caseRunner.on(RecordingRunner::program("/usr/bin/open"), {"", 0});
    auto outcome = BrowserTabs::restore({{safari, {"https://a.com", "https://b.com"}}}, {});
    EXPECT_EQ(outcome, (BrowserTabs::RestoreOutcome{2, {}, 0})) << shownTabs;
    std::size_t opened = 0;
    for (const auto& run : caseRunner.runs()) opened += run.executable == "/usr/bin/open";
    EXPECT_EQ(opened, 1u) << shownTabs;
  }
}

}  // namespace
