#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform/FileSystem.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/MacState.h"
#include "sim/SimTestSupport.h"

using sim::Mac;
using sim::MacState;
using sim::MacStateError;
using simtest::SimSandbox;

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> names(const std::vector<sim::DesktopItem>& items) {
  std::vector<std::string> result;
  for (const auto& item : items) result.push_back(item.name);
  return result;
}

}  // namespace

TEST(MacStateTest, WrittenStateReadsBackEqual) {
  SimSandbox box;
  Mac mac = sim::demoMac(box.root);
  mac.faults.finderDrift = {3, {"a.txt"}, 2};
  mac.faults.slowTools["osascript"] = 1.5;
  mac.defaults["com.apple.dock"]["tilesize"] = 48;
  mac.defaults["com.apple.dock"]["ratio"] = 0.5;
  mac.notifications.push_back({"Kivora", "Profil", "Ä \"quoted\" 🎉"});
  box.state.write(mac);
  Mac back = box.state.read();
  EXPECT_EQ(back, mac);
  EXPECT_TRUE(back.preference("com.apple.dock", "tilesize")->is_number_integer());
  EXPECT_TRUE(back.preference("com.apple.dock", "ratio")->is_number_float());
}

TEST(MacStateTest, MissingStateIsABlankMacAndReadingCreatesNothing) {
  SimSandbox box;
  EXPECT_FALSE(box.state.exists());
  EXPECT_EQ(box.state.read(), Mac{});
  EXPECT_FALSE(std::filesystem::exists(box.root));
}

TEST(MacStateTest, MissingMembersTakeTheirDefaults) {
  SimSandbox box;
  std::filesystem::create_directories(box.root);
  platform::FileSystem().atomicWrite(box.state.statePath(), R"({"system": {"dark": true}, "nextPid": 9})");
  Mac mac = box.state.read();
  EXPECT_TRUE(mac.system.dark);
  EXPECT_EQ(mac.system.volume.output, 50);
  EXPECT_EQ(mac.nextPid, 9);
  EXPECT_EQ(mac.finder.desktopView.arrangement, "narr");
}

TEST(MacStateTest, BrokenStateThrowsAndChangeLeavesTheFileAlone) {
  const char* broken[] = {"{not json", "[1, 2]", R"({"running": 3})", R"({"defaults": {"com.apple.dock": 1}})"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    SimSandbox box;
    std::filesystem::create_directories(box.root);
    platform::FileSystem().atomicWrite(box.state.statePath(), text);
    EXPECT_THROW(box.state.read(), MacStateError);
    EXPECT_THROW(box.state.change([](Mac& mac) { mac.system.dark = true; }), MacStateError);
    EXPECT_EQ(*platform::FileSystem().read(box.state.statePath()), text);
  }
}

TEST(MacStateTest, ChangeReturnsTheResultAndWritesAtomically) {
  SimSandbox box;
  int pid = box.state.change([](Mac& mac) { return mac.nextPid++; });
  EXPECT_EQ(pid, 400);
  EXPECT_EQ(box.state.read().nextPid, 401);
  // Only the state and its lock file: no temporary file is left behind.
  EXPECT_EQ(filesIn(box.root), (std::vector<std::string>{"mac.json", "mac.lock"}));
}

TEST(MacStateTest, ThrowingChangeWritesNothing) {
  SimSandbox box;
  box.state.change([](Mac& mac) { mac.system.volume.output = 10; });
  EXPECT_THROW(box.state.change([](Mac& mac) {
    mac.system.volume.output = 99;
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  EXPECT_EQ(box.state.read().system.volume.output, 10);
}

TEST(MacStateTest, ConcurrentChangersInThreadsLoseNothing) {
  SimSandbox box;
  constexpr int threads = 8, rounds = 40;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&box, t] {
      MacState own(box.root);  // each its own lock file description, as separate processes have
      for (int i = 0; i < rounds; ++i)
        own.change([&](Mac& mac) {
          mac.nextPid++;
          mac.opened.push_back(std::to_string(t) + "/" + std::to_string(i));
        });
    });
  for (auto& worker : workers) worker.join();
  Mac mac = box.state.read();
  EXPECT_EQ(mac.nextPid, 400 + threads * rounds);
  EXPECT_EQ(mac.opened.size(), static_cast<size_t>(threads * rounds));
}

TEST(MacStateTest, ConcurrentChangerProcessesLoseNothing) {
  SimSandbox box;
  box.linkTools();
  constexpr int processes = 12;
  std::vector<std::thread> runners;
  std::vector<int> codes(processes, -1);
  for (int p = 0; p < processes; ++p)
    runners.emplace_back([&, p] {
      codes[static_cast<size_t>(p)] =
          box.tool("defaults", {"write", "com.test", "key" + std::to_string(p), "-int", std::to_string(p)}).code;
    });
  for (auto& runner : runners) runner.join();
  for (int code : codes) EXPECT_EQ(code, 0);
  Mac mac = box.state.read();
  for (int p = 0; p < processes; ++p) {
    const auto* value = mac.preference("com.test", "key" + std::to_string(p));
    ASSERT_NE(value, nullptr) << p;
    EXPECT_EQ(*value, p);
  }
}

TEST(MacStateTest, InboxHandsOutCompleteLinesOnce) {
  SimSandbox box;
  box.state.post({{"event", "wake"}});
  box.state.post({{"event", "key"}, {"keyCode", 18}});
  std::uint64_t offset = 0;
  auto events = box.state.eventsSince(offset);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["keyCode"], 18);
  EXPECT_TRUE(box.state.eventsSince(offset).empty());
  {
    // A line still being written waits for its end; a broken line is skipped.
    std::ofstream out(box.state.inboxPath(), std::ios::app);
    out << "not json\n{\"event\": \"wa";
  }
  EXPECT_TRUE(box.state.eventsSince(offset).empty());
  {
    std::ofstream out(box.state.inboxPath(), std::ios::app);
    out << "ke\"}\n";
  }
  events = box.state.eventsSince(offset);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "wake");
}

TEST(MacStateTest, DefaultRootFollowsTheEnvironment) {
  SimSandbox box;
  EXPECT_EQ(MacState::defaultRoot(), box.root);
  ::unsetenv("KIVORA_SIM_ROOT");
  EXPECT_EQ(MacState::defaultRoot(), box.home + "/.kivora-sim");
}

// --- The rules shared by the programs and services ---

TEST(MacRulesTest, DesktopShowsRealEntriesWithoutDotFilesOrHiddenOnes) {
  SimSandbox box;
  for (const char* name : {"b.txt", "A.pdf", ".DS_Store", "secret.txt", "Ordner/inside.txt"})
    box.touch(std::string("Desktop/") + name);
  Mac mac;
  mac.setHidden(box.desktop + "/secret.txt", true);
  mac.finder.icons["b.txt"] = {10, 20};
  auto items = mac.desktopItems(box.desktop);
  EXPECT_EQ(names(items), (std::vector<std::string>{"A.pdf", "Ordner", "b.txt"}));
  EXPECT_TRUE(items[1].isFolder);
  EXPECT_EQ(items[2].position, (sim::IconPosition{10, 20}));
  // Items without a stored place get distinct default places.
  EXPECT_NE(items[0].position, items[1].position);
  EXPECT_EQ(items[0].position, mac.defaultIconPosition(0));

  mac.finder.showsAllFiles = true;
  items = mac.desktopItems(box.desktop);
  EXPECT_EQ(names(items), (std::vector<std::string>{"A.pdf", "Ordner", "b.txt", "secret.txt"}));
  EXPECT_TRUE(items[3].hidden);
  EXPECT_TRUE(mac.desktopItems(box.desktop + "/missing").empty());
}

TEST(MacRulesTest, PlacingOrHidingOneIconLeavesTheOthersWhereTheyAre) {
  SimSandbox box;
  for (const char* name : {"A.pdf", "B.txt", "C.txt"}) box.touch(std::string("Desktop/") + name);
  Mac mac;
  auto before = mac.desktopItems(box.desktop);
  mac.moveIcon("A.pdf", 500, 500);
  mac.setHidden(box.desktop + "/B.txt", true);
  auto after = mac.desktopItems(box.desktop);
  ASSERT_EQ(names(after), (std::vector<std::string>{"A.pdf", "C.txt"}));
  EXPECT_EQ(after[0].position, (sim::IconPosition{500, 500}));
  EXPECT_EQ(after[1].position, before[2].position);
}

TEST(MacRulesTest, TheFindersArrangementDecidesWhereIconsGo) {
  SimSandbox box;
  for (const char* name : {"A.pdf", "B.txt"}) box.touch(std::string("Desktop/") + name);
  Mac mac = sim::demoMac(box.root);  // a 1440 x 900 main screen, a 1920 x 1080 one to its right
  auto at = [&](const char* name) { return mac.iconPosition(box.desktop, name); };
  using P = sim::IconPosition;
  struct Case {
    const char* what;
    sim::DesktopView view;
    P to, expected;
  };
  // Worked out before the table, so that nothing can throw while its strings are built.
  const P firstSorted = mac.sortedSlot(0, 100);
  const Case cases[] = {
      {"not arranged: where it was put", {64, "narr"}, {130, 170}, {130, 170}},
      {"on the second screen", {64, "narr"}, {1500, 100}, {1500, 100}},
      {"off every screen: onto the main one", {64, "narr"}, {5000, -40}, {1439, 0}},
      {"snap to grid: the nearest point for 64 points", {64, "grda"}, {130, 170}, {150, 150}},
      {"snap to grid for 80 points", {80, "grda"}, {130, 170}, {174, 174}},
      {"sorted by name: the sorted place", {64, "nama"}, {130, 170}, firstSorted},
  };
  for (const auto& c : cases) {
    mac.setDesktopView(box.desktop, {64, "narr"});
    mac.setDesktopView(box.desktop, c.view);
    EXPECT_TRUE(mac.moveIcon("A.pdf", c.to.x, c.to.y));
    EXPECT_EQ(at("A.pdf"), c.expected) << c.what;
  }

  // Leaving the sort keeps the sorted places; snapping moves every icon onto the grid.
  mac.setDesktopView(box.desktop, {64, "narr"});
  EXPECT_EQ(at("A.pdf"), mac.sortedSlot(0, 100));
  EXPECT_EQ(at("B.txt"), mac.sortedSlot(1, 100));
  mac.moveIcon("B.txt", 333, 333);
  mac.setDesktopView(box.desktop, {64, "grda"});
  EXPECT_EQ(at("B.txt"), (P{350, 350}));
  mac.setDesktopView(box.desktop, {80, "grda"});  // a new size snaps to its grid
  EXPECT_EQ(at("B.txt"), (P{406, 406}));

  // A screen that goes away takes no icon with it.
  mac.setDesktopView(box.desktop, {64, "narr"});
  mac.moveIcon("A.pdf", 2000, 500);
  mac.screens.resize(1);
  EXPECT_EQ(at("A.pdf"), (P{1439, 500}));
}

TEST(MacRulesTest, FinderDriftAndRefusal) {
  Mac mac;
  mac.faults.finderDrift = {1, {"Docs"}, 2};
  EXPECT_TRUE(mac.moveIcon("Other", 5, 5));
  EXPECT_EQ(mac.finder.icons["Other"], (sim::IconPosition{5, 5}));
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(mac.moveIcon("Docs", 100, 200));
  // Two drifted moves, then the third lands.
  EXPECT_EQ(mac.finder.icons["Docs"], (sim::IconPosition{100, 200}));
  EXPECT_EQ(mac.faults.finderDrift.remaining, 0);

  mac.faults.finderDrift = {-2, {}, -1};
  mac.moveIcon("Docs", 100, 200);
  EXPECT_EQ(mac.finder.icons["Docs"], (sim::IconPosition{98, 198}));

  mac.faults.finderRefusesMoves = true;
  EXPECT_FALSE(mac.moveIcon("Docs", 1, 1));
  EXPECT_EQ(mac.finder.icons["Docs"], (sim::IconPosition{98, 198}));
}

TEST(MacRulesTest, BrowserLaunchOpensTabsAndRunningBrowserGainsThem) {
  Mac mac = sim::demoMac("/r");
  const sim::InstalledApp chrome = *mac.installedByBundleID("com.google.Chrome");
  sim::RunningApp& started = mac.launch(chrome, {"https://a.example/", "https://b.example/"});
  EXPECT_TRUE(started.launching()) << "the demo's Chrome takes a while to draw";
  mac.finishLaunch(started);
  ASSERT_EQ(started.windows.size(), 1u);
  EXPECT_EQ(started.windows[0].mode, "normal");
  ASSERT_EQ(started.windows[0].tabs.size(), 2u);
  EXPECT_EQ(started.windows[0].tabs[1].url, "https://b.example/");
  EXPECT_EQ(mac.frontmost, started.pid);
  std::int32_t pid = started.pid;

  mac.launch(chrome, {"https://c.example/"});
  const sim::RunningApp* again = mac.runningByBundleID("com.google.Chrome");
  EXPECT_EQ(again->pid, pid);
  EXPECT_EQ(again->windows[0].tabs.size(), 3u);
  EXPECT_EQ(again->windows[0].activeTab, 3);
  // Safari's windows have no mode.
  EXPECT_EQ(mac.runningByBundleID("com.apple.Safari")->windows[0].mode, "");
}

TEST(MacRulesTest, AppsDrawAfterTheirLaunchTimeWithTheStartWindowInFrontAndMayReopenTheirWindows) {
  Mac mac = sim::demoMac("/r");
  sim::InstalledApp& notes = const_cast<sim::InstalledApp&>(*mac.installedByBundleID("com.apple.Notes"));
  sim::Window panel;
  panel.title = "Open";
  notes.startWindows = {panel};
  notes.launchTime = 4;
  mac.now.seconds = 100;
  const std::int32_t pid = mac.launch(notes).pid;
  mac.now.seconds = 103.9;
  mac.catchUp();
  EXPECT_TRUE(mac.runningByPid(pid)->windows.empty());
  mac.now.seconds = 104;
  mac.catchUp();
  auto titles = [&] {
    std::vector<std::string> shown;
    for (const auto& window : mac.runningByPid(pid)->windows) shown.push_back(window.title);
    return shown;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"Open", "Notes"}));

  // Without reopening, the next launch shows the same fresh windows; with it,
  // the windows it had at the quit (not the panel) come back behind the panel.
  mac.runningByPid(pid)->windows[1].title = "Shopping";
  ASSERT_TRUE(mac.quit(pid));
  mac.now.seconds += notes.quitTime;
  mac.catchUp();
  EXPECT_TRUE(mac.installedByBundleID("com.apple.Notes")->savedWindows.empty());
  notes.reopensWindows = true;
  std::int32_t again = mac.launch(notes).pid;
  mac.finishLaunch(*mac.runningByPid(again));
  mac.runningByPid(again)->windows[1].title = "Shopping";
  mac.kill(again);
  again = mac.launch(notes).pid;
  mac.finishLaunch(*mac.runningByPid(again));
  std::vector<std::string> shown;
  for (const auto& window : mac.runningByPid(again)->windows) shown.push_back(window.title);
  EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Shopping"}));
}

TEST(MacRulesTest, QuitRespectsTheIgnoreFaultAndKillDoesNot) {
  Mac mac = sim::demoMac("/r");
  std::int32_t safari = mac.runningByName("Safari")->pid;
  mac.faults.ignoresQuit = {"com.apple.Safari"};
  EXPECT_FALSE(mac.quit(safari));
  EXPECT_NE(mac.runningByPid(safari), nullptr);
  mac.kill(safari);
  EXPECT_EQ(mac.runningByPid(safari), nullptr);
  std::int32_t textEdit = mac.runningByName("TextEdit")->pid;
  mac.frontmost = textEdit;
  const_cast<sim::InstalledApp*>(mac.installedByBundleID("com.apple.TextEdit"))->quitTime = 3;
  mac.now.seconds = 50;
  EXPECT_TRUE(mac.quit(textEdit));
  // It runs on for its quit time; asking again does not put the end off.
  mac.now.seconds = 52;
  EXPECT_TRUE(mac.quit(textEdit));
  mac.catchUp();
  ASSERT_NE(mac.runningByPid(textEdit), nullptr);
  EXPECT_EQ(mac.runningByPid(textEdit)->quitsAt, 53);
  mac.now.seconds = 53;
  mac.catchUp();
  EXPECT_EQ(mac.runningByPid(textEdit), nullptr);
  EXPECT_EQ(mac.frontmost, 0);
  EXPECT_FALSE(mac.quit(textEdit));
}

TEST(MacRulesTest, ABrowserThatRestoresItsSessionReopensItBehindTheAddressesItWasOpenedWith) {
  using Tabs = std::vector<std::vector<std::string>>;
  struct Case {
    bool restores;
    Tabs shown;  // window by window, front first
  };
  const Case cases[] = {
      {false, {{"https://p.example/"}}},
      {true, {{"https://p.example/"}, {"https://x.example/", "https://y.example/"}, {"https://z.example/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restores);
    Mac mac = sim::demoMac("/r");
    auto& safari = const_cast<sim::InstalledApp&>(*mac.installedByBundleID("com.apple.Safari"));
    safari.restoresSession = c.restores;
    sim::RunningApp& running = *mac.runningByBundleID("com.apple.Safari");
    running.windows.resize(2);
    running.windows[0].tabs = {{"https://x.example/", "x"}, {"https://y.example/", "y"}};
    running.windows[1].tabs = {{"https://z.example/", "z"}};
    ASSERT_TRUE(mac.quit(running.pid));
    mac.now.seconds += safari.quitTime;
    mac.catchUp();
    ASSERT_EQ(mac.runningByBundleID("com.apple.Safari"), nullptr);

    sim::RunningApp& started = mac.launch(safari, {"https://p.example/"});
    mac.finishLaunch(started);
    Tabs shown;
    for (const auto& window : started.windows) {
      shown.emplace_back();
      for (const auto& tab : window.tabs) shown.back().push_back(tab.url);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(MacRulesTest, FinderAndDockComeBackAndReadTheirPreferences) {
  Mac mac = sim::demoMac("/r");
  std::int32_t finder = mac.runningByName("Finder")->pid;
  mac.setPreference("com.apple.finder", "AppleShowAllFiles", true);
  mac.setPreference("com.apple.dock", "orientation", "left");
  mac.setPreference("com.apple.dock", "tilesize", 64);
  mac.setPreference("com.apple.dock", "autohide", true);
  EXPECT_FALSE(mac.finder.showsAllFiles);  // written, not yet read
  mac.now.seconds = 100;
  mac.kill(finder);
  EXPECT_EQ(mac.runningByName("Finder"), nullptr);  // until launchd brings it back
  EXPECT_TRUE(mac.restarting("Finder"));
  mac.now.seconds += mac.launchd.restartDelay;
  mac.catchUp();
  ASSERT_NE(mac.runningByName("Finder"), nullptr);
  EXPECT_FALSE(mac.restarting("Finder"));
  EXPECT_NE(mac.runningByName("Finder")->pid, finder);
  EXPECT_TRUE(mac.finder.showsAllFiles);
  EXPECT_EQ(mac.dock.orientation, "bottom");
  mac.launchd.restartDelay = 0;  // at once
  mac.kill(mac.runningByName("Dock")->pid);
  EXPECT_EQ(mac.dock, (sim::Dock{"left", 64, true, false}));
}

TEST(MacRulesTest, ARestartedFinderTakesSecondsAndComesBackWithoutItsWindows) {
  Mac mac = sim::demoMac("/r");
  EXPECT_GE(mac.launchd.restartDelay, 1);  // launchd takes 1 to 3 s on a Mac
  EXPECT_LE(mac.launchd.restartDelay, 3);
  sim::Window projects;
  projects.title = "Projects";
  mac.runningByName("Finder")->windows = {projects};
  mac.now.seconds = 100;
  mac.kill(mac.runningByName("Finder")->pid);
  mac.now.seconds += mac.launchd.restartDelay - 0.5;
  mac.catchUp();
  EXPECT_TRUE(mac.restarting("Finder"));
  mac.now.seconds += 0.5;
  mac.catchUp();
  ASSERT_NE(mac.runningByName("Finder"), nullptr);
  EXPECT_TRUE(mac.runningByName("Finder")->windows.empty());
}

TEST(MacRulesTest, PreferencesPrintAsDefaultsDoes) {
  const std::pair<nlohmann::json, std::string> cases[] = {
      {true, "1"},
      {false, "0"},
      {48, "48"},
      {0.5, "0.5"},
      {36.0, "36"},
      {"bottom", "bottom"},
      {"two words", "two words"},
      {nlohmann::json::array({"a", "b c"}), "(\n    a,\n    \"b c\"\n)"},
      {nlohmann::json{{"k", 1}}, "{\n    k = 1;\n}"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Mac::formatPreference(value), text) << value.dump();
}

TEST(MacRulesTest, CableCountsOnlyEnabledEthernetThatIsNotAPhone) {
  Mac mac = sim::demoMac("/r");
  EXPECT_FALSE(mac.cableConnected());
  mac.service("en6")->link = true;  // iPhone USB
  EXPECT_FALSE(mac.cableConnected());
  mac.service("en5")->link = true;
  EXPECT_TRUE(mac.cableConnected());
  mac.service("en5")->enabled = false;
  EXPECT_FALSE(mac.cableConnected());
}

TEST(MacRulesTest, WiFiPowerJoinAndFault) {
  Mac mac = sim::demoMac("/r");
  EXPECT_EQ(mac.joinedSSID("en0"), "Home");
  EXPECT_TRUE(mac.setWiFiPower("en0", false));
  EXPECT_EQ(mac.joinedSSID("en0"), "");
  EXPECT_TRUE(mac.setWiFiPower("en0", true));
  EXPECT_EQ(mac.joinedSSID("en0"), "Home");  // rejoins
  EXPECT_FALSE(mac.setWiFiPower("en5", false));
  mac.faults.wifiPowerFails = true;
  EXPECT_FALSE(mac.setWiFiPower("en0", false));
  EXPECT_TRUE(mac.wifiInterface("en0")->power);
  mac.joinNetwork("en0", "Hotel");
  EXPECT_EQ(mac.joinedSSID("en0"), "Hotel");
  EXPECT_EQ(mac.wifi.knownNetworks.back(), "Hotel");
}
