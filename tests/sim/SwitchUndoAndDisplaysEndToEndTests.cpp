// The controller on the simulated Mac: a mistaken switch undone from the menu,
// and the icons of the matching profile put back once an unplugged screen is
// plugged in again. Timers run on the virtual clock; every script and tool
// runs through the real sim programs.
#include <gtest/gtest.h>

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
    ASSERT_TRUE(platform.runUntil([&] { return !app->isListingProfiles; }));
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
  void finish() {
    ASSERT_TRUE(platform.runUntil([&] { return !app->restoreActivity->isActive(); }, 120));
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

  ASSERT_TRUE(click({"▶︎ Work"}));
  finish();
  sim::Mac switched = drawn();
  ASSERT_EQ(icon("Notes.txt"), (sim::IconPosition{500, 300}));
  ASSERT_EQ(regularAppNames(switched), (std::vector<std::string>{"Finder", "Notes", "Safari"}));
  ASSERT_EQ(tabURLs(simtest::running(switched, "Safari")), std::vector<std::string>{"https://work.example/"});
  ASSERT_TRUE(std::filesystem::exists(Profiles::undoSnapshotPath()));

  ASSERT_TRUE(click({"↩︎ Undo switch to 'Work'"}));
  finish();
  sim::Mac undone = drawn();
  EXPECT_EQ(desktopSummary(undone, box.desktop), desktopSummary(before, box.desktop));
  EXPECT_EQ(pictures(undone), pictures(before));
  EXPECT_EQ(regularAppNames(undone), regularAppNames(before));
  EXPECT_EQ(tabURLs(simtest::running(undone, "Safari")), tabURLs(simtest::running(before, "Safari")));
  EXPECT_FALSE(std::filesystem::exists(Profiles::undoSnapshotPath()));
  EXPECT_EQ(item({"↩︎ Undo switch to 'Work'"}), nullptr);
  EXPECT_EQ(app->activeProfile, std::nullopt);
  EXPECT_EQ(undone.notifications.back().subtitle, "Switch to 'Work' undone");
}

TEST_F(SwitchEndToEndTest, IconsComeBackWhenTheSecondScreenIsPluggedInAgain) {
  sim({"icon", "Notes.txt", "2000", "200"});  // on the second screen
  save("Desk");
  launch({{"language", "en"}, {"restore_icons_on_display_change", true}});
  auto settled = [&] {
    ASSERT_TRUE(platform.runUntil([&] { return app->displayChangeTimer != nullptr; }, 10));
    platform.advance(AppDelegate::displaySettleSeconds);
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
