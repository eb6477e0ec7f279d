// The controller on the simulated Mac: a mistaken switch undone from the menu,
// and the icons of the matching profile put back once an unplugged screen is
// plugged in again. Timers run on the virtual clock; every script and tool
// runs through the real sim programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessUI.h"
#include "sim/EndToEnd.h"
#include "Platform/Sim/SimClock.h"
#include "sim/SimAppFixture.h"

namespace {

using simtest::desktopSummary;
using simtest::pictures;
using simtest::regularAppNames;
using simtest::tabURLs;

class SwitchEndToEndTest : public simtest::SimAppTest {
 protected:
  SwitchEndToEndTest() { Localization::current = Localization::Lang::en; }
  ~SwitchEndToEndTest() override {
    if (app) app->applicationWillTerminate();
    platform.settle();
    app.reset();
    Localization::current = Localization::Lang::de;
  }

  void launch(const JSON& config) {
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Paths::configPath()) << config.dump();
    app = std::make_shared<AppDelegate>();
    app->applicationDidFinishLaunching();
    // The menu lists the profiles once the background listing is back.
    ASSERT_TRUE(platform.runUntil([&] { return !app->isListingProfiles && !app->isReadingUndoInfo; }));
  }
  void save(const std::string& name) {
    auto result = Profiles::save(name, {}, simtest::captureEverything(), false, Displays::getLayout());
    ASSERT_EQ(result.error, std::nullopt);
  }
  bool click(const std::vector<std::string>& path) {
    return headless::clickMenuItem(*platform.statusBar.item()->menu(), path);
  }
  const platform::MenuItem* item(const std::vector<std::string>& path) {
    return headless::findMenuItem(*platform.statusBar.item()->menu(), path);
  }
  std::string title(const std::vector<std::string>& path) {
    const platform::MenuItem* found = item(path);
    return found ? found->title : "(no item)";
  }
  void finish() {
    ASSERT_TRUE(platform.runUntil([&] { return !app->switches->isSwitchActive(); }, 120));
    platform.settle();
  }
  sim::IconPosition icon(const std::string& name) { return mac().iconPosition(box.desktop, name); }
  // The Mac once the apps a switch reopened have drawn their windows, a moment after it is done.
  sim::Mac drawn() {
    change([](sim::Mac& m) {
      for (auto& started : m.running) m.finishLaunch(started);
    });
    box.quitsFinished();
    return mac();
  }

  // The Mac keeps the app's virtual time, so a browser's quit takes its time on it.
  sim::SimClock simClock{platform.clock, box.root};
  platform::ScopedService<platform::Clock> clockService{&simClock};
  std::shared_ptr<AppDelegate> app;
};

TEST_F(SwitchEndToEndTest, AMistakenSwitchIsUndoneFromTheMenu) {
  sim({"notifications", "on"});  // the person allowed notifications from scripts
  const sim::Mac before = mac();
  // The other profile: icons elsewhere, another picture, Notes instead of TextEdit, other tabs.
  sim({"icon", "Notes.txt", "500", "300"});
  sim({"wallpaper", "1", box.root + "/System/Library/Desktop Pictures/Monterey.heic"});
  sim({"launch", "Notes"});
  sim({"quit", "TextEdit"});
  box.quitsFinished();
  change([](sim::Mac& m) {
    m.runningByName("Safari")->windows.front().tabs = {{"https://work.example/", "Work"}};
    m.runningByName("Safari")->windows.front().activeTab = 1;
  });
  save("Work");
  box.state.write(before);
  launch({{"language", "en"}, {"quit_other_apps", true}, {"app_launch_delay", 0}});

  ASSERT_TRUE(click({"restore=Work"}));
  finish();
  sim::Mac switched = drawn();
  ASSERT_EQ(icon("Notes.txt"), (sim::IconPosition{500, 300}));
  ASSERT_EQ(regularAppNames(switched), (std::vector<std::string>{"Finder", "Notes", "Safari"}));
  ASSERT_EQ(tabURLs(simtest::running(switched, "Safari")), std::vector<std::string>{"https://work.example/"});
  ASSERT_TRUE(std::filesystem::exists(Profiles::undoSnapshotPath()));

  ASSERT_EQ(title({"undo"}), "↩︎ Undo switch to 'Work'");
  ASSERT_TRUE(click({"undo"}));
  finish();
  sim::Mac undone = drawn();
  EXPECT_EQ(desktopSummary(undone, box.desktop), desktopSummary(before, box.desktop));
  EXPECT_EQ(pictures(undone), pictures(before));
  EXPECT_EQ(regularAppNames(undone), regularAppNames(before));
  EXPECT_EQ(tabURLs(simtest::running(undone, "Safari")), tabURLs(simtest::running(before, "Safari")));
  EXPECT_FALSE(std::filesystem::exists(Profiles::undoSnapshotPath()));
  EXPECT_EQ(item({"undo"}), nullptr);
  EXPECT_EQ(app->activeProfile, std::nullopt);
  EXPECT_EQ(undone.notifications.back().subtitle, "Switch to 'Work' undone");
}

// The undo tests below need a Mac that lets the app script it.
void grantEverything(sim::Mac& m) {
  for (const char* target : {"Finder", "System Events", "Safari", "Google Chrome", "Microsoft Edge"})
    m.automation.consent[target] = "allowed";
  m.accessibility.trusted = true;
}

std::int32_t pidOf(const sim::Mac& m, const std::string& name) {
  const sim::RunningApp* found = m.runningByName(name);
  return found ? found->pid : 0;
}

// Chrome, open beside the demo's Safari and TextEdit, with an ordinary and a private window.
void openChrome(sim::Mac& m, bool withPrivateWindow) {
  sim::RunningApp& chrome = m.launch(*m.installedByBundleID("com.google.Chrome"), {"https://chrome.example/"});
  m.finishLaunch(chrome);
  if (withPrivateWindow) {
    sim::Window secret;
    secret.title = "Secret";
    secret.w = 900;
    secret.h = 600;
    secret.mode = "incognito";
    secret.tabs = {{"https://secret.example/", "Secret"}};
    secret.activeTab = 1;
    m.runningByName("Google Chrome")->windows.push_back(secret);
  }
}

// An icons-only switch is undone by moving the icons back: no browser is
// asked, quit or started, and one whose scripting is refused changes nothing.
TEST_F(SwitchEndToEndTest, AnIconsOnlySwitchIsUndoneByMovingTheIconsBackOnly) {
  sim({"notifications", "on"});
  change(grantEverything);
  change([](sim::Mac& m) { openChrome(m, false); });
  save("Home");
  sim({"icon", "Notes.txt", "500", "300"});
  const sim::IconPosition saved = [&] {
    auto document = Profiles::load("Home");
    return sim::IconPosition{(*document)["positions"]["Notes.txt"]["x"].get<int>(),
                             (*document)["positions"]["Notes.txt"]["y"].get<int>()};
  }();
  // The person refused Safari's scripting meanwhile; the switch has no business with Safari.
  change([](sim::Mac& m) { m.automation.consent["Safari"] = "denied"; });
  launch({{"language", "en"}, {"app_launch_delay", 0}});
  const sim::Mac before = mac();

  ASSERT_TRUE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual, .iconsOnly = true}));
  finish();
  ASSERT_EQ(icon("Notes.txt"), saved);
  const std::string told = mac().notifications.back().body;
  EXPECT_EQ(told.find("Undo"), std::string::npos) << told;
  ASSERT_EQ(title({"undo"}), "↩︎ Undo switch to 'Home'");

  const double start = platform.clock.now();
  ASSERT_TRUE(click({"undo"}));
  finish();
  const sim::Mac undone = drawn();
  EXPECT_EQ(icon("Notes.txt"), (sim::IconPosition{500, 300}));
  for (const char* name : {"Safari", "Google Chrome", "TextEdit"}) {
    EXPECT_EQ(pidOf(undone, name), pidOf(before, name)) << name;
    EXPECT_EQ(simtest::running(undone, name).windows, simtest::running(before, name).windows) << name;
  }
  EXPECT_EQ(regularAppNames(undone), regularAppNames(before));
  EXPECT_LT(platform.clock.now() - start, 3.0) << "no app launch and no browser restart waited for";
  EXPECT_EQ(undone.notifications.back().subtitle, "Switch to 'Home' undone");
}

// A full switch is undone by quitting what it started, giving the browser it
// restarted its tabs back, and leaving alone the browser it did not touch.
TEST_F(SwitchEndToEndTest, AnUndoQuitsWhatTheSwitchStartedAndSparesTheBrowsersItLeftAlone) {
  change(grantEverything);
  sim({"launch", "Notes"});
  change([](sim::Mac& m) {
    m.runningByName("Safari")->windows.front().tabs = {{"https://work.example/", "Work"}};
    m.runningByName("Safari")->windows.front().activeTab = 1;
  });
  auto options = simtest::captureEverything();
  options.includedApps = std::vector<std::string>{"Notes", "Safari"};
  auto result = Profiles::save("Work", {}, options, false, Displays::getLayout());
  ASSERT_EQ(result.error, std::nullopt);
  sim({"quit", "Notes"});
  box.quitsFinished();
  change([](sim::Mac& m) {
    m.runningByName("Safari")->windows.front().tabs = {{"https://www.example.com/", "Example"},
                                                       {"https://en.wikipedia.org/", "Wikipedia"}};
    openChrome(m, false);
  });
  launch({{"language", "en"}, {"app_launch_delay", 0}});
  const sim::Mac before = mac();
  ASSERT_EQ(pidOf(before, "Notes"), 0);

  ASSERT_TRUE(click({"restore=Work"}));
  finish();
  const sim::Mac switched = drawn();
  const std::int32_t notes = pidOf(switched, "Notes");
  ASSERT_NE(notes, 0) << "the switch started Notes";
  ASSERT_EQ(tabURLs(simtest::running(switched, "Safari")), std::vector<std::string>{"https://work.example/"});
  ASSERT_EQ(pidOf(switched, "Google Chrome"), pidOf(before, "Google Chrome")) << "Chrome is not in the profile";

  ASSERT_EQ(title({"undo"}), "↩︎ Undo switch to 'Work'");
  ASSERT_TRUE(click({"undo"}));
  finish();
  const sim::Mac undone = drawn();
  EXPECT_EQ(pidOf(undone, "Notes"), 0) << "quit again";
  EXPECT_EQ(undone.runningByPid(notes), nullptr);
  EXPECT_EQ(tabURLs(simtest::running(undone, "Safari")), tabURLs(simtest::running(before, "Safari")));
  for (const char* name : {"Google Chrome", "TextEdit"}) EXPECT_EQ(pidOf(undone, name), pidOf(before, name)) << name;
  EXPECT_EQ(tabURLs(simtest::running(undone, "Google Chrome")), tabURLs(simtest::running(before, "Google Chrome")));
  EXPECT_EQ(regularAppNames(undone), regularAppNames(before));
}

// Private windows: no script can reopen them. The menu item says when the
// switch closed some, and an undo never closes any.
TEST_F(SwitchEndToEndTest, PrivateWindowsTheSwitchClosedAreNamedAndAnUndoClosesNone) {
  change(grantEverything);
  change([](sim::Mac& m) {
    openChrome(m, false);
    m.runningByName("Google Chrome")->windows.front().tabs = {{"https://work.example/", "Work"}};
  });
  auto options = simtest::captureEverything();
  options.includedApps = std::vector<std::string>{"Google Chrome"};
  ASSERT_EQ(Profiles::save("Work", {}, options, false, Displays::getLayout()).error, std::nullopt);
  change([](sim::Mac& m) {
    m.runningByName("Google Chrome")->windows.front().tabs = {{"https://chrome.example/", "Mine"}};
    sim::Window secret;
    secret.title = "Secret";
    secret.w = 900;
    secret.h = 600;
    secret.mode = "incognito";
    secret.tabs = {{"https://secret.example/", "Secret"}};
    secret.activeTab = 1;
    m.runningByName("Google Chrome")->windows.push_back(secret);
  });
  launch({{"language", "en"}, {"app_launch_delay", 0}});

  ASSERT_TRUE(click({"restore=Work"}));
  finish();
  const sim::Mac switched = drawn();
  ASSERT_EQ(tabURLs(simtest::running(switched, "Google Chrome")), std::vector<std::string>{"https://work.example/"});
  const platform::MenuItem* undoItem = item({"undo"});
  ASSERT_NE(undoItem, nullptr);
  EXPECT_EQ(undoItem->title, "↩︎ Undo switch to 'Work'");
  EXPECT_NE(undoItem->toolTip.find("Google Chrome"), std::string::npos) << undoItem->toolTip;
  EXPECT_NE(undoItem->toolTip.find("cannot be reopened"), std::string::npos) << undoItem->toolTip;

  // A private window opened since the switch: the undo leaves Chrome as it is.
  change([](sim::Mac& m) {
    sim::Window secret;
    secret.w = 900;
    secret.h = 600;
    secret.mode = "incognito";
    secret.tabs = {{"https://later.example/", "Later"}};
    secret.activeTab = 1;
    m.runningByName("Google Chrome")->windows.push_back(secret);
  });
  const std::int32_t chrome = pidOf(mac(), "Google Chrome");
  ASSERT_EQ(title({"undo"}), "↩︎ Undo switch to 'Work'");
  ASSERT_TRUE(click({"undo"}));
  finish();
  const sim::Mac undone = drawn();
  EXPECT_EQ(pidOf(undone, "Google Chrome"), chrome);
  const auto& windows = simtest::running(undone, "Google Chrome").windows;
  EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const sim::Window& w) { return w.mode == "incognito"; }));
  EXPECT_EQ(app->switches->undoableSwitch(), std::nullopt);
}

TEST_F(SwitchEndToEndTest, IconsComeBackWhenTheSecondScreenIsPluggedInAgain) {
  sim({"icon", "Notes.txt", "2000", "200"});  // on the second screen
  save("Desk");
  launch({{"language", "en"}, {"restore_icons_on_display_change", true}});
  auto settled = [&] {
    ASSERT_TRUE(platform.runUntil([&] { return app->switches->isDisplayChangePending(); }, 10));
    platform.advance(SwitchCoordinator::displaySettleSeconds);
    platform.settle();
    finish();
  };

  sim({"screens", "remove", "2"});
  settled();  // no profile for one screen: nothing happens
  // Where a Mac puts the icons of a screen that went.
  sim({"icon", "Notes.txt", "1300", "200"});
  const std::string monterey = box.root + "/System/Library/Desktop Pictures/Monterey.heic";
  sim({"wallpaper", "1", monterey});
  ASSERT_EQ(icon("Notes.txt"), (sim::IconPosition{1300, 200}));

  sim({"screens", "add", "1440", "0", "1920", "1080"});
  settled();
  EXPECT_EQ(icon("Notes.txt"), (sim::IconPosition{2000, 200}));
  EXPECT_EQ(pictures(mac()).front(), monterey) << "icons only";
  EXPECT_EQ(app->activeProfile, std::nullopt);
}

}  // namespace
