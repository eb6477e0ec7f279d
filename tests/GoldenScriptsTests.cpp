// The interpreter of the simulated Mac is held to the golden scripts
// (tests/sim/AppleScriptGoldenScripts.cpp); these tests hold the golden
// scripts to what the adapters really send, so neither can drift alone: a
// change to a script fails here until its golden copy changes with it, and
// both show in review.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "Apps.h"
#include "BrowserTabs.h"
#include "DesktopIcons.h"
#include "Notifier.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "SystemState.h"
#include "Wallpaper.h"
#include "sim/AppleScriptGoldenScripts.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

namespace {

class GoldenScripts : public ::testing::Test {
 protected:
  TemporaryHome home{"golden"};
  headless::HeadlessPlatform platform;
  RecordingRunner runner;

  // The osascript texts `adapterCall` sent, in order.
  std::vector<std::string> sentBy(const std::function<void()>& adapterCall) {
    runner.clear();
    adapterCall();
    std::vector<std::string> sent;
    for (const auto& script : runner.scripts())
      if (!script.empty()) sent.push_back(script);
    return sent;
  }

  // The adapter sent `golden` exactly; on a difference the closest script
  // (the one with the same first line) is shown beside it.
  void expectSent(const std::string& golden, const std::function<void()>& adapterCall) {
    const auto sent = sentBy(adapterCall);
    if (std::find(sent.begin(), sent.end(), golden) != sent.end()) return;
    const std::string firstLine = golden.substr(0, golden.find('\n'));
    auto closest = std::find_if(sent.begin(), sent.end(),
                                [&](const std::string& script) { return script.starts_with(firstLine); });
    if (closest == sent.end()) {
      ADD_FAILURE() << "no script the adapter sent starts like the golden one:\n"
                    << golden << "\nsent:\n"
                    << ::testing::PrintToString(sent);
      return;
    }
    EXPECT_EQ(*closest, golden) << "the adapter's script (left) differs from its golden copy (right)";
  }

  void runningApp(const std::string& name, const std::string& bundleID, std::int32_t pid) {
    platform::RunningApplication app;
    app.localizedName = name;
    app.bundleIdentifier = bundleID;
    app.bundlePath = "/Applications/" + name + ".app";
    app.processIdentifier = pid;
    platform.workspace.addRunning(app);
  }

  std::string picture(const std::string& name) {
    const std::string path = home.path() + "/" + name;
    std::ofstream(path) << "jpg";
    return path;
  }
};

TEST_F(GoldenScripts, DesktopIcons) {
  expectSent(golden::desktopPositions, [] { (void)DesktopIcons::readPositions(); });
  // Names that need escaping, negative positions, several targets in the order the map keeps.
  DesktopIcons::PositionMap targets;
  targets["A \"quoted\" name.pdf"] = {10, 20};
  targets["b\\slash"] = {-5, 7};
  targets["Projects"] = {300, 40};
  std::vector<std::tuple<std::string, int, int>> asList;
  for (const auto& [name, position] : targets)
    asList.emplace_back(name, static_cast<int>(position.x), static_cast<int>(position.y));
  expectSent(golden::placeIcons(asList), [&] { (void)DesktopIcons::setPositions(targets); });
}

TEST_F(GoldenScripts, TheDesktopRefreshAfterAVisibilityChange) {
  std::filesystem::create_directories(home.path() + "/Desktop");
  std::ofstream(home.path() + "/Desktop/notes.txt") << "x";
  expectSent(golden::refreshDesktop(home.path() + "/Desktop"), [] {
    (void)DesktopIcons::applyVisibility({{"notes.txt", true}});
  });
}

TEST_F(GoldenScripts, Wallpaper) {
  expectSent(golden::desktopPictures, [] { (void)Wallpaper::read(); });
  const std::string first = picture("one.jpg"), third = picture("three \"q\".jpg");
  // The missing second picture keeps its place: the third goes to desktop 3.
  expectSent(golden::setDesktopPictures({{1, first}, {3, third}}), [&] {
    (void)Wallpaper::set({first, home.path() + "/missing.jpg", third});
  });
}

TEST_F(GoldenScripts, WindowsAndVisibility) {
  expectSent(golden::windowListing, [] { (void)Apps::readWindowListing(); });

  Apps::AppInfo textEdit;
  textEdit.name = "TextEdit";
  textEdit.bundleID = "com.apple.TextEdit";
  textEdit.windows = {{{"x", 10}, {"y", 20}, {"w", 300}, {"h", 400}}, {{"x", -50}, {"y", 0}, {"w", 640}, {"h", 480}}};
  auto script = Apps::windowRestoreScript(textEdit);
  ASSERT_TRUE(script);
  EXPECT_EQ(*script,
            golden::restoreWindows("com.apple.TextEdit", "TextEdit", {{10, 20, 300, 400}, {-50, 0, 640, 480}}));
  Apps::AppInfo unnamed;
  unnamed.name = "Odd \"Name\" \\ App";
  unnamed.windows = {{{"x", 70}, {"y", 80}, {"w", 90}, {"h", 100}}};
  script = Apps::windowRestoreScript(unnamed);
  ASSERT_TRUE(script);
  EXPECT_EQ(*script, golden::restoreWindows("", "Odd \"Name\" \\ App", {{70, 80, 90, 100}}));

  runningApp("Mail", "com.apple.mail", 10);
  runningApp("Notes \"2\"", "com.apple.Notes", 11);
  const auto sent = sentBy([] { (void)Apps::hideOthers({}); });
  EXPECT_THAT(sent, ::testing::Contains(golden::hideFinderWindows));
  EXPECT_THAT(sent, ::testing::Contains(golden::setVisible({"Mail", "Notes \"2\""}, false)));
}

TEST_F(GoldenScripts, BrowserTabsAndQuit) {
  for (const std::string browser : {"Safari", "Google Chrome", "Microsoft Edge"}) {
    SCOPED_TRACE(browser);
    const std::string bundleID = browser == "Safari"          ? "com.apple.Safari"
                                 : browser == "Google Chrome" ? "com.google.Chrome"
                                                              : "com.microsoft.edgemac";
    runningApp(browser, bundleID, 20);
    platform.workspace.setInstalled(bundleID, "/Applications/" + browser + ".app");
    const BrowserTabs::Selection selection = std::set<std::string>{bundleID};
    expectSent(golden::browserTabs(browser), [&] { (void)BrowserTabs::captureTabs(selection); });
    BrowserTabs::TabsMap tabs{{bundleID, {"https://example.org/"}}};
    expectSent(golden::quitBrowser(browser), [&] { (void)BrowserTabs::restore(tabs, {}); });
    platform.workspace.setRunning({});
  }
}

TEST_F(GoldenScripts, SystemState) {
  expectSent(golden::darkModeQuery, [] { (void)SystemState::capture({"appearance"}); });
  expectSent(golden::volumeQuery, [] { (void)SystemState::capture({"volume"}); });
  expectSent(golden::desktopViewQuery(), [] { (void)SystemState::capture({"desktop_view"}); });
  for (bool dark : {true, false}) expectSent(golden::setDarkMode(dark), [&] { SystemState::setDarkMode(dark); });
  expectSent(golden::setVolume(35), [] { SystemState::setVolume(35); });
  expectSent(golden::setDesktopView("grda", 64), [] {
    SystemState::setDesktopView({{"arrangement", "snap to grid"}, {"icon_size", 64}});
  });
  expectSent(golden::setDesktopView(std::nullopt, 48), [] { SystemState::setDesktopView({{"icon_size", 48}}); });
}

TEST_F(GoldenScripts, TheNotificationThroughTheScriptingHost) {
  // It goes out from a background queue.
  std::promise<std::string> sent;
  runner.on(
      RecordingRunner::program("osascript"),
      [&](const RecordingRunner::Run& run) {
        sent.set_value(run.script());
        return Shell::Result{"", 0};
      },
      1);
  Notifier::showViaAppleScript("Saved \"Home\"", "two\nlines");
  auto script = sent.get_future();
  ASSERT_EQ(script.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(script.get(), golden::notification("Saved \"Home\"", "two\nlines"));
}

}  // namespace
