// The platform services read from the simulated Mac.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/LaunchServices.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimServices.h"
#include "sim/SimTestSupport.h"

using sim::Mac;

namespace {

class SimServicesTest : public testing::Test {
 protected:
  // A Mac that granted the app everything; the tests of a new user's Mac say so.
  SimServicesTest() {
    Mac mac = sim::demoMac(box.root);
    sim::grantEverything(mac);
    box.state.write(mac);
  }

  simtest::SimSandbox box;
  headless::HeadlessPlatform platform;
  sim::SimServices services{box.root};
};

TEST_F(SimServicesTest, InstallsItsServicesOverTheSimRoot) {
  EXPECT_EQ(&platform::Workspace::shared(), &services.workspace);
  EXPECT_EQ(&platform::Screens::shared(), &services.screens);
  EXPECT_EQ(&platform::FileSystem::shared(), &services.fileSystem);
  EXPECT_EQ(platform::Programs::shared().path(platform::Program::osascript), box.root + "/usr/bin/osascript");
  EXPECT_EQ(platform::Programs::shared().path(platform::Program::launchctl), box.root + "/bin/launchctl");
}

TEST_F(SimServicesTest, ARelativeRootIsTakenFromTheWorkingFolder) {
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(box.base);
  {
    sim::SimServices relative("root/");
    EXPECT_EQ(relative.state.root(), box.root);
    EXPECT_EQ(platform::Programs::shared().path(platform::Program::defaults), box.root + "/usr/bin/defaults");
  }
  std::filesystem::current_path(previous);
}

TEST_F(SimServicesTest, RunningApplicationsComeFromTheMac) {
  auto apps = services.workspace.runningApplications();
  Mac mac = box.state.read();
  ASSERT_EQ(apps.size(), mac.running.size());
  const auto& safari = apps[3];
  EXPECT_EQ(safari.localizedName, "Safari");
  EXPECT_EQ(safari.bundleIdentifier, "com.apple.Safari");
  EXPECT_EQ(safari.bundlePath, "/Applications/Safari.app");
  EXPECT_EQ(safari.processIdentifier, mac.runningByName("Safari")->pid);
  EXPECT_EQ(safari.activationPolicy, platform::ActivationPolicy::regular);
  EXPECT_EQ(apps[1].activationPolicy, platform::ActivationPolicy::prohibited);  // Dock
  EXPECT_EQ(apps[2].activationPolicy, platform::ActivationPolicy::accessory);   // SystemUIServer

  box.state.change([](Mac& m) {
    sim::RunningApp bare;
    bare.name = "helper";
    bare.pid = 999;
    bare.hidden = true;
    m.running.push_back(bare);
  });
  auto bare = services.workspace.runningApplications().back();
  EXPECT_EQ(bare.bundleIdentifier, std::nullopt);
  EXPECT_EQ(bare.bundlePath, std::nullopt);
  EXPECT_TRUE(bare.hidden);
}

TEST_F(SimServicesTest, TerminateEndsAnAppUnlessItIgnoresQuit) {
  std::int32_t textEdit = box.state.read().runningByName("TextEdit")->pid;
  EXPECT_FALSE(services.workspace.isTerminated(textEdit));
  EXPECT_TRUE(services.workspace.terminate(textEdit));
  EXPECT_FALSE(services.workspace.isTerminated(textEdit));  // it takes its quit time
  box.state.setClock(box.state.read().runningByPid(textEdit)->quitsAt);
  EXPECT_TRUE(services.workspace.isTerminated(textEdit));
  EXPECT_FALSE(services.workspace.terminate(textEdit));

  box.state.change([](Mac& m) { m.faults.ignoresQuit = {"com.apple.Safari"}; });
  std::int32_t safari = box.state.read().runningByName("Safari")->pid;
  EXPECT_TRUE(services.workspace.terminate(safari));  // accepted, and ignored
  EXPECT_FALSE(services.workspace.isTerminated(safari));
  EXPECT_TRUE(services.workspace.isTerminated(123456));
}

TEST_F(SimServicesTest, InstalledAppsAndOpeningURLs) {
  EXPECT_EQ(services.workspace.urlForApplication("com.microsoft.edgemac"), "/Applications/Microsoft Edge.app");
  EXPECT_EQ(services.workspace.urlForApplication("com.example.none"), std::nullopt);
  EXPECT_TRUE(services.workspace.openURL("https://release.example/notes"));
  Mac mac = box.state.read();
  EXPECT_EQ(mac.opened, (std::vector<std::string>{"https://release.example/notes"}));
  EXPECT_EQ(mac.runningByName("Safari")->windows[0].tabs.back().url, "https://release.example/notes");
}

TEST_F(SimServicesTest, ABrokenStateReadsAsAnEmptyMac) {
  platform::FileSystem().atomicWrite(box.state.statePath(), "{broken");
  EXPECT_TRUE(services.workspace.runningApplications().empty());
  EXPECT_FALSE(services.workspace.terminate(301));
  EXPECT_TRUE(services.screens.screens().empty());
  EXPECT_EQ(services.workspace.urlForApplication("com.apple.Safari"), std::nullopt);
}

TEST_F(SimServicesTest, WakeEventsReachTheObserversOnTheMainQueue) {
  std::atomic<int> wakes{0};
  bool onMain = false;
  auto token = services.workspace.addDidWakeObserver([&] {
    onMain = platform::Dispatch::shared().isMainThread();
    ++wakes;
  });
  box.state.post({{"event", "key"}, {"keyCode", 18}});
  box.state.post({{"event", "wake"}});
  ASSERT_TRUE(platform.runUntil([&] { return wakes.load() == 1; }, 10));
  EXPECT_TRUE(onMain);

  services.workspace.removeObserver(token);
  box.state.post({{"event", "wake"}});
  services.inbox.poll();  // read by now, by this thread or the watcher
  platform.runPending();
  EXPECT_EQ(wakes.load(), 1);
}

TEST_F(SimServicesTest, URLsOpenedWithOpenReachTheAppOfTheirSchemeOnTheMainQueue) {
  box.linkTools();
  box.state.change([](Mac& mac) { mac.urlSchemes["other"] = "com.example.other"; });
  std::vector<std::string> received;
  bool onMain = false;
  services.urlEvents.setHandler([&](const std::string& url) {
    onMain = platform::Dispatch::shared().isMainThread();
    received.push_back(url);
  });
  for (const char* url : {"https://www.example.com/", "other://x", "KIVORA://restore/Home%20Office"}) {
    simtest::Outcome opened = box.tool("open", {url});
    ASSERT_EQ(opened.code, 0) << url << ": " << opened.err;
  }
  ASSERT_TRUE(platform.runUntil([&] { return !received.empty(); }, 10));
  EXPECT_TRUE(onMain);
  box.state.post({{"event", "url"}, {"url", "kivora://restore/Late"}, {"bundleID", "com.example.other"}});
  services.inbox.poll();
  platform.runPending();
  EXPECT_EQ(received, std::vector<std::string>{"KIVORA://restore/Home%20Office"}) << "only this app's scheme";
  EXPECT_EQ(box.state.read().opened,
            (std::vector<std::string>{"https://www.example.com/", "other://x", "KIVORA://restore/Home%20Office"}));
}

TEST_F(SimServicesTest, InboxDeliversByEventName) {
  box.state.post({{"event", "wake"}});  // before the inbox: not delivered
  sim::Inbox inbox(box.state);
  std::vector<nlohmann::json> keys;
  int wakes = 0;
  inbox.subscribe("key", [&](const nlohmann::json& e) { keys.push_back(e); });
  auto wakeToken = inbox.subscribe("wake", [&](const nlohmann::json&) { ++wakes; });
  box.state.post({{"event", "key"}, {"modifierFlags", 1048576}, {"keyCode", 18}});
  box.state.post({{"event", "wake"}});
  EXPECT_EQ(inbox.poll(), 2u);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]["keyCode"], 18);
  EXPECT_EQ(wakes, 1);
  inbox.unsubscribe(wakeToken);
  box.state.post({{"event", "wake"}});
  inbox.poll();
  EXPECT_EQ(wakes, 1);
}

TEST_F(SimServicesTest, NotificationsAreGrantedAndRecorded) {
  auto& center = platform::UserNotifications::shared();
  EXPECT_EQ(&center, &services.notifications);
  bool granted = false;
  center.requestAuthorization(6, [&](bool answer, std::optional<std::string> error) { granted = answer && !error; });
  EXPECT_TRUE(granted);
  center.add("id-1", "Kivora", "Profil \"Büro\"", "12 Icons platziert");
  EXPECT_EQ(
      box.state.read().notifications,
      (std::vector<sim::Notification>{{"Kivora", "Profil \"Büro\"", "12 Icons platziert", "12 Icons platziert"}}));
}

TEST_F(SimServicesTest, ScreensComeFromTheMac) {
  auto screens = platform::Screens::shared().screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].frame, (platform::Rect{0, 0, 1440, 900}));
  EXPECT_EQ(screens[0].visibleFrame, (platform::Rect{0, 70, 1440, 805}));
  EXPECT_EQ(screens[1].frame, (platform::Rect{1440, 0, 1920, 1080}));
}

TEST_F(SimServicesTest, AChangeOfTheScreensReachesTheObserversOnTheMainQueue) {
  std::atomic<int> changes{0};
  bool onMain = false;
  auto token = services.screens.addDidChangeObserver([&] {
    onMain = platform::Dispatch::shared().isMainThread();
    ++changes;
  });
  box.state.change([](Mac& mac) { mac.system.volume.output = 10; });  // not the screens
  box.state.change([](Mac& mac) { mac.removeScreen(1); });
  ASSERT_TRUE(platform.runUntil([&] { return changes.load() == 1; }, 10));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(services.screens.screens().size(), 1u);

  // A whole new state counts when its screens differ.
  Mac fresh = sim::demoMac(box.root);
  box.state.write(fresh);
  ASSERT_TRUE(platform.runUntil([&] { return changes.load() == 2; }, 10));
  box.state.write(fresh);
  services.screens.removeObserver(token);
  box.state.change([](Mac& mac) { mac.moveScreen(1, 0, 900); });
  services.inbox.poll();
  platform.runPending();
  EXPECT_EQ(changes.load(), 2);
  std::uint64_t offset = 0;
  int posted = 0;
  for (const auto& event : box.state.eventsSince(offset)) posted += event["event"] == "screens";
  EXPECT_EQ(posted, 3);  // the unchanged write posted nothing
}

TEST_F(SimServicesTest, TheHiddenFlagLivesInTheMacAndTheFinderSeesIt) {
  std::string path = box.touch("Desktop/Plan.txt");
  platform::FileSystem& files = platform::FileSystem::shared();
  EXPECT_EQ(files.isHidden(path), false);
  EXPECT_EQ(files.setHidden(path, true), std::nullopt);
  EXPECT_EQ(files.isHidden(path), true);
  EXPECT_TRUE(box.state.read().isHidden(path));
  EXPECT_TRUE(box.state.read().desktopItems(box.desktop).empty());
  // Another instance (another process) sees the same flag.
  EXPECT_EQ(sim::SimFileSystem(box.state).isHidden(path), true);
  EXPECT_EQ(files.setHidden(path, false), std::nullopt);
  EXPECT_EQ(files.isHidden(path), false);

  EXPECT_EQ(files.isHidden(box.desktop + "/gone"), std::nullopt);
  EXPECT_NE(files.setHidden(box.desktop + "/gone", true), std::nullopt);
  EXPECT_TRUE(box.state.read().files.hidden.empty());
}

}  // namespace

namespace {

bool waitForFile(const std::string& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(path);
}

}  // namespace

TEST_F(SimServicesTest, URLsThatArriveBeforeTheHandlerAreKeptInOrder) {
  box.state.post({{"event", "url"}, {"url", "kivora://restore/A"}, {"bundleID", "com.kivora.app"}});
  box.state.post({{"event", "url"}, {"url", "kivora://restore/B"}, {"bundleID", "com.kivora.app"}});
  services.inbox.poll();
  platform.runPending();
  std::vector<std::string> received;
  services.urlEvents.setHandler([&](const std::string& url) { received.push_back(url); });
  EXPECT_EQ(received, (std::vector<std::string>{"kivora://restore/A", "kivora://restore/B"}));
  box.state.post({{"event", "url"}, {"url", "kivora://restore/C"}, {"bundleID", "com.kivora.app"}});
  services.inbox.poll();
  platform.runPending();
  EXPECT_EQ(received.back(), "kivora://restore/C");
}

TEST_F(SimServicesTest, OpeningAURLOfAKnownAppThatDoesNotRunStartsItWithTheURL) {
  box.linkTools();
  // The app's program: a stand-in that notes each start.
  const std::string program = box.base + "/kivora-app.sh";
  const std::string starts = box.base + "/starts";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\necho started >> '" << starts << "'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  sim::LaunchServices launchServices(box.state);
  EXPECT_TRUE(launchServices.registerRunning("com.kivora.app", program, ::getpid()).empty());
  launchServices.unregister("com.kivora.app", ::getpid());  // it ran once and ended

  simtest::Outcome opened = box.tool("open", {"kivora://restore/Home%20Office"});
  ASSERT_EQ(opened.code, 0) << opened.err;
  ASSERT_TRUE(waitForFile(starts)) << "the program was started";

  // The started app registers, takes the URL kept for it and gets it once its handler is set.
  std::vector<std::string> received;
  services.urlEvents.registerWithLaunchServices(program);
  platform.runPending();
  EXPECT_TRUE(received.empty());
  services.urlEvents.setHandler([&](const std::string& url) { received.push_back(url); });
  EXPECT_EQ(received, std::vector<std::string>{"kivora://restore/Home%20Office"});

  // While it runs, a URL reaches it through the inbox and nothing is started again.
  opened = box.tool("open", {"kivora://restore/Work"});
  ASSERT_EQ(opened.code, 0) << opened.err;
  ASSERT_TRUE(platform.runUntil([&] { return received.size() == 2; }, 10));
  EXPECT_EQ(received.back(), "kivora://restore/Work");
  std::ifstream in(starts);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "started\n");
}

TEST_F(SimServicesTest, AURLWhoseAppCannotBeStartedFailsTheOpenAndIsKept) {
  box.linkTools();
  sim::LaunchServices launchServices(box.state);
  launchServices.registerRunning("com.kivora.app", box.base + "/missing-program", ::getpid());
  launchServices.unregister("com.kivora.app", ::getpid());
  simtest::Outcome opened = box.tool("open", {"kivora://restore/Home"});
  EXPECT_EQ(opened.code, 1);
  EXPECT_NE(opened.err.find("-10810"), std::string::npos) << opened.err;
  EXPECT_EQ(launchServices.registerRunning("com.kivora.app", "/x", ::getpid()),
            std::vector<std::string>{"kivora://restore/Home"});
}
