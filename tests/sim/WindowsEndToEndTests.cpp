// Applications' windows on a Mac as strict as a real one: System Events needs
// the accessibility permission for them, and apps draw their windows a while
// after `open` returned.
#include <gtest/gtest.h>

#include <algorithm>

#include "Apps.h"
#include "BrowserTabs.h"
#include "Platform/Sim/Demo.h"
#include "SwitchLog.h"
#include "sim/EndToEnd.h"

using simtest::frames;
using simtest::running;
using Strings = std::vector<std::string>;

namespace {

class WindowsEndToEnd : public simtest::EndToEndTest {};

TEST_F(WindowsEndToEnd, WithoutAccessibilityASaveSaysTheWindowsWereNotReadAndARestoreThatTheyWereNotPlaced) {
  cli({"accessibility", "off"});
  const auto saved = save("Work", simtest::captureOnly(false, false, false, true, false));
  ASSERT_EQ(saved.error, std::nullopt);
  EXPECT_TRUE(saved.windowsUnreadable);
  const JSON document = *Profiles::load("Work");
  ASSERT_FALSE(document["apps"].empty());
  for (const auto& app : document["apps"]) EXPECT_EQ(app["windows"], JSON::array()) << app["name"];

  // A profile saved with the permission, restored after it was taken away.
  cli({"accessibility", "on"});
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false), false).windowsUnreadable, false);
  cli({"window", "TextEdit", "1", "10", "10", "300", "200"});
  cli({"accessibility", "off"});
  const auto restored = restore("Desk", false, false);
  ASSERT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(restored.warning, "Windows were not placed: “Kivora” lacks the Accessibility permission.");
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"10,10,300,200"});
}

class SlowAppEndToEnd : public simtest::VirtualTimeEndToEndTest {};

TEST_F(SlowAppEndToEnd, WindowsOfAnAppSlowToStartAreWaitedForAndFoundByTitle) {
  // TextEdit takes 6 s to draw, shows an open panel in front and reopens its documents.
  cli({"app", "TextEdit", "launch-time", "6"});
  cli({"app", "TextEdit", "start-window", "Open"});
  cli({"app", "TextEdit", "reopen", "on"});
  ASSERT_EQ(save("Write", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  const JSON document = *Profiles::load("Write");
  for (const auto& app : document["apps"])
    if (app["name"] == "TextEdit") {
      EXPECT_EQ(app["window_titles"], JSON::array({"Notes.txt"}));
    }

  cli({"window", "TextEdit", "1", "10", "10", "300", "200"});
  cli({"quit", "TextEdit"});
  box.quitsFinished();
  const auto restored = restore("Write", false, false);
  ASSERT_EQ(restored.error, std::nullopt);
  ASSERT_EQ(restored.warning, std::nullopt);
  const sim::Mac after = mac();
  const sim::RunningApp& textEdit = running(after, "TextEdit");
  ASSERT_EQ(textEdit.windows.size(), 2u);
  EXPECT_EQ(textEdit.windows[0].title, "Open");
  EXPECT_EQ(frames(textEdit), (Strings{"300,200,600,400", "220,140,700,500"}));
}

// Windows refuse frames as the window server does: a move keeps a window
// inside the screen it lands on, no window is larger than its screen, and
// windows have minimum sizes. The restore sizes, moves and sizes again, reads
// every frame back and names the windows that ended up elsewhere.
class RefusingWindowsEndToEnd : public simtest::VirtualTimeEndToEndTest {
 protected:
  void askFor(const std::string& profile, int x, int y, int w, int h) {
    JSON document = *Profiles::load(profile);
    for (auto& app : document["apps"])
      if (app["name"] == "TextEdit") app["windows"] = JSON::array({{{"x", x}, {"y", y}, {"w", w}, {"h", h}}});
    Profiles::atomicWrite(document, *Profiles::profilePath(profile));
  }
};

TEST_F(RefusingWindowsEndToEnd, ALargeWindowIsSizedBeforeItMovesOntoASmallerScreen) {
  // Saved at the right of the main screen (1440 x 900; visible below the menu bar, above the Dock).
  cli({"window", "TextEdit", "1", "800", "300", "600", "400"});
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  // Since then made large on the second screen: moved first, it would be
  // shrunk to the main screen and pushed to its left edge.
  cli({"window", "TextEdit", "1", "1500", "-100", "1800", "1000"});
  const auto restored = restore("Desk", false, false);
  EXPECT_EQ(restored.warning, std::nullopt);
  EXPECT_EQ(restored.windowsMisplaced, 0);
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"800,300,600,400"});
}

TEST_F(RefusingWindowsEndToEnd, AWindowThatRefusesItsFrameIsCountedAndNamed) {
  box.state.change([](sim::Mac& m) {
    for (auto& window : m.runningByName("TextEdit")->windows) {
      window.minW = 400;
      window.minH = 300;
    }
  });
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  struct Case {
    const char* what;
    int x, y, w, h;
    const char* got;
  };
  const Case cases[] = {
      {"larger than the screen", 0, 25, 2000, 1200, "0,25,1440,805"},
      {"below its minimum size", 100, 100, 200, 150, "100,100,400,300"},
      {"under the menu bar", 100, 5, 500, 400, "100,25,500,400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    askFor("Desk", c.x, c.y, c.w, c.h);
    const auto restored = restore("Desk", false, false);
    EXPECT_EQ(restored.windowsMisplaced, 1);
    EXPECT_EQ(restored.warning, "1 window did not take its saved frame: TextEdit “Notes.txt”.");
    EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{c.got});
  }
  // Within a point or two it counts as placed.
  askFor("Desk", 101, 101, 401, 301);
  cli({"window", "TextEdit", "1", "100", "100", "400", "300"});
  EXPECT_EQ(restore("Desk", false, false).warning, std::nullopt);
}

TEST_F(RefusingWindowsEndToEnd, TheKinderMacTakesAnyFrame) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  box.state.change([](sim::Mac& m) { m.kinder.anyWindowFrame = true; });
  askFor("Desk", 0, 5, 2000, 1200);
  const auto restored = restore("Desk", false, false);
  EXPECT_EQ(restored.warning, std::nullopt);
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"0,5,2000,1200"});
}

TEST(WindowServerRules, FixedSizeWindowsKeepTheirSizeAndMovesStayOnTheScreen) {
  sim::Mac mac = sim::demoMac("/r");
  sim::Window window;
  window.w = 300;
  window.h = 200;
  window.fixedSize = true;
  mac.resizeWindow(window, 900, 700);
  EXPECT_EQ(window.w, 300);
  // Onto the second screen (1920 x 1055 visible, from y -155), past its right edge.
  mac.moveWindow(window, 3300, 0);
  EXPECT_EQ(window.x, 3360 - 300);
  EXPECT_EQ(window.y, 0);
  window.fixedSize = false;
  mac.resizeWindow(window, 2500, 1200);
  EXPECT_EQ(window.w, 1920);
  EXPECT_EQ(window.h, 1055);
}

// One hung app costs a bounded, stated time and is named as the cause: the
// Mac makes every Apple event to it wait for the script's timeout, and every
// accessibility call about six seconds.
class HungAppEndToEnd : public simtest::VirtualTimeEndToEndTest {
 protected:
  void SetUp() override {
    box.state.change([](sim::Mac& m) {
      m.faults.hung = {"TextEdit", "Safari"};
      m.automation.timeout = 120;
    });
  }
  double waitedFor(const std::string& app) {
    const auto waited = mac().statistics.waited;
    const auto found = waited.find(app);
    return found == waited.end() ? 0 : found->second;
  }
  static bool names(const std::vector<Shell::Failure>& failures, const std::string& app) {
    return std::find(failures.begin(), failures.end(), Shell::Failure{Shell::Cause::timedOut, -1712, app}) !=
           failures.end();
  }
};

TEST_F(HungAppEndToEnd, TheWindowListingWaitsSecondsForAHungAppAndNamesIt) {
  SwitchLog::Collector collector;
  const auto apps = Apps::capture({});
  // Both listings (frames and titles) give the hung app three seconds each.
  EXPECT_LE(waitedFor("TextEdit"), 6);
  for (const auto& app : apps) {
    if (app.name == "TextEdit") {
      EXPECT_TRUE(app.windows.empty());
    }
  }
  EXPECT_TRUE(names(collector.failures(), "TextEdit"));
  const auto sentences = SwitchLog::causeSentences(collector.failures());
  EXPECT_NE(
      std::find_if(sentences.begin(), sentences.end(),
                   [](const std::string& s) { return s.find("TextEdit did not answer in time") != std::string::npos; }),
      sentences.end())
      << testing::PrintToString(sentences);
}

TEST_F(HungAppEndToEnd, PlacingTheWindowsOfAHungAppEndsAtTheFirstStepThatTimesOut) {
  SwitchLog::Collector collector;
  Apps::restoreWindows(
      {{"TextEdit",
        "com.apple.TextEdit",
        "",
        {{{"x", 10}, {"y", 40}, {"w", 500}, {"h", 400}}, {{"x", 20}, {"y", 50}, {"w", 500}, {"h", 400}}},
        std::nullopt}});
  EXPECT_LE(waitedFor("TextEdit"), 3 + 6);  // the placing script's three seconds, the title listing's
  EXPECT_TRUE(names(collector.failures(), "TextEdit"));
}

TEST_F(HungAppEndToEnd, AHungBrowserCostsTheTabCaptureSecondsNotItsLimit) {
  SwitchLog::Collector collector;
  const auto tabs = BrowserTabs::capture(std::nullopt);
  EXPECT_FALSE(tabs.count("com.apple.Safari"));
  EXPECT_LE(waitedFor("Safari"), 5);
  EXPECT_EQ(collector.failures().front().application, "Safari");
  EXPECT_EQ(collector.failures().front().cause, Shell::Cause::timedOut);
}

}  // namespace
