// kivora-sim, run as a child process against a temporary sim root and home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Platform/FileSystem.h"
#include "Platform/Sim/SimPrograms.h"
#include "sim/SimTestSupport.h"

using sim::Mac;
using simtest::Outcome;
using testing::HasSubstr;

namespace {

class CliTest : public testing::Test {
 protected:
  Outcome sim(const std::vector<std::string>& args) { return box.cli(args); }
  void demo() {
    Outcome outcome = sim({"demo"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
  }
  Mac mac() { return box.state.read(); }

  simtest::SimSandbox box;
};

TEST_F(CliTest, DemoLinksEveryProgramToTheTools) {
  demo();
  for (const auto& link : sim::programLinks()) {
    std::string path = box.root + link.macPath;
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::equivalent(path, KIVORA_SIM_TOOLS));
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
  }
  // The links answer for the demo Mac.
  EXPECT_EQ(box.tool("networksetup", {"-getairportpower", "en0"}).out, "Wi-Fi Power (en0): On\n");
}

TEST_F(CliTest, DemoCreatesTheMacAndTheDesktopInTheGivenHome) {
  box.touch("Desktop/Notes.txt", "mine");
  demo();
  Mac m = mac();
  EXPECT_EQ(m.screens.size(), 2u);
  EXPECT_EQ(m.desktops.size(), 2u);
  for (const auto& desktop : m.desktops) EXPECT_TRUE(std::filesystem::exists(desktop.picture)) << desktop.picture;
  ASSERT_NE(m.runningByName("Safari"), nullptr);
  EXPECT_FALSE(m.runningByName("Safari")->windows.front().tabs.empty());
  EXPECT_NE(m.runningByName("TextEdit"), nullptr);
  EXPECT_NE(m.runningByName("Finder"), nullptr);
  EXPECT_EQ(m.joinedSSID("en0"), "Home");
  EXPECT_FALSE(m.cableConnected());
  EXPECT_NE(m.service("en5"), nullptr);
  EXPECT_GE(m.desktopItems(box.desktop).size(), 3u);
  // An existing desktop file keeps its content.
  EXPECT_EQ(*platform::FileSystem().read(box.desktop + "/Notes.txt"), "mine");
}

TEST_F(CliTest, DemoFailsWithoutTheTools) {
  Outcome outcome = sim({"demo", "--tools", box.base + "/nothing"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_THAT(outcome.err, HasSubstr("--tools"));
}

TEST_F(CliTest, ChangeCommands) {
  demo();
  box.touch("Desktop/Clip.mov");
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const Mac&)> holds;
  };
  const Case cases[] = {
      {{"icon", "Notes.txt", "100", "20"},
       [](const Mac& m) {
         return m.finder.icons.at("Notes.txt") == sim::IconPosition{100, 20};
       }},
      // Icons stay on the screens.
      {{"icon", "Notes.txt", "100", "-20"},
       [](const Mac& m) {
         return m.finder.icons.at("Notes.txt") == sim::IconPosition{100, 0};
       }},
      {{"desktop-view", "80", "nama"},
       [](const Mac& m) {
         return m.finder.desktopView == sim::DesktopView{80, "nama"};
       }},
      {{"hide", "Clip.mov"}, [&](const Mac& m) { return m.isHidden(box.desktop + "/Clip.mov"); }},
      {{"unhide", "Clip.mov"}, [&](const Mac& m) { return !m.isHidden(box.desktop + "/Clip.mov"); }},
      {{"launch", "Notes"}, [](const Mac& m) { return m.runningByName("Notes") != nullptr; }},
      // It ends after its quit time.
      {{"quit", "com.apple.Notes"},
       [](const Mac& m) { return m.runningByName("Notes") && m.runningByName("Notes")->quitsAt > 0; }},
      {{"app", "Safari", "restores-session", "on"},
       [](const Mac& m) { return m.installedByBundleID("com.apple.Safari")->restoresSession; }},
      {{"app", "Notes", "quit-time", "3"},
       [](const Mac& m) { return m.installedByBundleID("com.apple.Notes")->quitTime == 3; }},
      {{"window", "TextEdit", "1", "10", "30", "640", "480"},
       [](const Mac& m) {
         const auto& w = m.runningByName("TextEdit")->windows[0];
         return w.x == 10 && w.y == 30 && w.w == 640 && w.h == 480;
       }},
      {{"tab", "Safari", "https://new.example/"},
       [](const Mac& m) { return m.runningByName("Safari")->windows[0].tabs.back().url == "https://new.example/"; }},
      {{"cable", "plug"}, [](const Mac& m) { return m.cableConnected(); }},
      {{"cable", "pull"}, [](const Mac& m) { return !m.cableConnected(); }},
      {{"wifi", "join", "Office"}, [](const Mac& m) { return m.joinedSSID("en0") == "Office"; }},
      {{"wifi", "power", "off"}, [](const Mac& m) { return !m.wifi.interfaces[0].power; }},
      {{"wifi", "location", "off"}, [](const Mac& m) { return m.wifi.location == "denied"; }},
      {{"wifi", "location", "unasked"}, [](const Mac& m) { return m.wifi.location == "notDetermined"; }},
      {{"wifi", "location", "on"}, [](const Mac& m) { return m.locationAllowed(); }},
      {{"accessibility", "off"}, [](const Mac& m) { return !m.accessibility.trusted; }},
      {{"appearance", "dark"}, [](const Mac& m) { return m.system.dark; }},
      {{"volume", "130"}, [](const Mac& m) { return m.system.volume.output == 100; }},
      {{"brightness", "0.25"}, [](const Mac& m) { return m.system.brightness == 0.25; }},
      {{"dnd", "on"}, [](const Mac& m) { return m.system.doNotDisturb; }},
      {{"wallpaper", "2", "/pictures/a b.jpg"},
       [](const Mac& m) { return m.desktops[1].picture == "/pictures/a b.jpg"; }},
      {{"space", "add", "2", "/pictures/c.jpg"},
       [](const Mac& m) {
         return m.desktops[1].spacePictures() == std::vector<std::string>{"/pictures/a b.jpg", "/pictures/c.jpg"} &&
                m.desktops[1].picture == "/pictures/a b.jpg";
       }},
      {{"space", "switch", "2", "2"},
       [](const Mac& m) { return m.desktops[1].picture == "/pictures/c.jpg" && m.desktops[1].currentSpace == 1; }},
      // A new Space shows the picture of the one the person is on.
      {{"space", "add", "2"},
       [](const Mac& m) {
         return m.desktops[1].spacePictures() ==
                std::vector<std::string>{"/pictures/a b.jpg", "/pictures/c.jpg", "/pictures/c.jpg"};
       }},
      {{"wallpaper", "2", "/pictures/d.jpg"},
       [](const Mac& m) {
         return m.desktops[1].spacePictures() ==
                std::vector<std::string>{"/pictures/a b.jpg", "/pictures/d.jpg", "/pictures/c.jpg"};
       }},
      {{"fault", "drift", "2", "--moves", "3", "Notes.txt"},
       [](const Mac& m) {
         return m.faults.finderDrift == sim::FinderDrift{2, {"Notes.txt"}, 3};
       }},
      {{"fault", "refuse-moves", "on"}, [](const Mac& m) { return m.faults.finderRefusesMoves; }},
      {{"fault", "ignore-quit", "com.apple.Safari", "on"},
       [](const Mac& m) { return m.ignoresQuit("com.apple.Safari"); }},
      {{"fault", "deny-scripting", "Finder", "on"}, [](const Mac& m) { return m.scriptingDenied("Finder"); }},
      {{"fault", "wifi-power", "on"}, [](const Mac& m) { return m.faults.wifiPowerFails; }},
      {{"fault", "hang", "TextEdit", "on"},
       [](const Mac& m) { return m.faults.hung == std::vector<std::string>{"TextEdit"}; }},
      {{"fault", "stacks", "on"}, [](const Mac& m) { return m.usesStacks(); }},
      {{"fault", "stacks", "off"}, [](const Mac& m) { return !m.usesStacks(); }},
      {{"fault", "any-window-frame", "on"}, [](const Mac& m) { return m.kinder.anyWindowFrame; }},
      {{"fault", "live-running-list", "on"}, [](const Mac& m) { return m.kinder.liveRunningList; }},
      {{"fault", "writable-downloads", "on"}, [](const Mac& m) { return m.kinder.writableDownloads; }},
      {{"consent", "Safari", "ask"}, [](const Mac& m) { return m.appleEventConsent("Safari") == "notDetermined"; }},
      {{"consent", "Safari", "deny"}, [](const Mac& m) { return m.appleEventConsent("Safari") == "denied"; }},
      {{"consent-timeout", "0.5"}, [](const Mac& m) { return m.automation.timeout == 0.5; }},
      {{"restart-delay", "2"}, [](const Mac& m) { return m.launchd.restartDelay == 2; }},
      {{"fault", "slow", "osascript", "2.5"}, [](const Mac& m) { return m.toolDelay("osascript") == 2.5; }},
      {{"fault", "clear"}, [](const Mac& m) { return m.faults == sim::Faults{}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Outcome outcome = sim(c.args);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(c.holds(mac()));
  }
}

TEST_F(CliTest, ScreensArePluggedMovedAndUnplugged) {
  demo();  // 1440 x 900 at the origin, 1920 x 1080 to its right
  using Frames = std::vector<sim::Frame>;
  auto frames = [](const Mac& m) {
    Frames result;
    for (const auto& screen : m.screens) result.push_back(screen.frame);
    return result;
  };
  struct Case {
    std::vector<std::string> args;
    Frames frames;
  };
  const Case steps[] = {
      {{"screens", "add", "-1280", "0", "1280", "800"},
       {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {-1280, 0, 1280, 800}}},
      {{"screens", "move", "2", "0", "900"}, {{0, 0, 1440, 900}, {0, 900, 1920, 1080}, {-1280, 0, 1280, 800}}},
      {{"screens", "remove", "3"}, {{0, 0, 1440, 900}, {0, 900, 1920, 1080}}},
      // Without the main screen the next one is the main one, at the origin.
      {{"screens", "remove", "1"}, {{0, 0, 1920, 1080}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step.args));
    Outcome outcome = sim(step.args);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    Mac m = mac();
    EXPECT_EQ(frames(m), step.frames);
    EXPECT_EQ(m.desktops.size(), m.screens.size());
  }
  // A plugged-in screen has a menu bar of its own and shows the main desktop's picture.
  ASSERT_EQ(sim({"screens", "add", "1920", "0", "1440", "900"}).code, 0);
  Mac m = mac();
  EXPECT_EQ(m.screens[1].visibleFrame, (sim::Frame{1920, 0, 1440, 875}));
  EXPECT_EQ(m.desktops[1].picture, m.desktops[0].picture);
  EXPECT_EQ(sim({"screens"}).out, "1: 0,0 1920x1080 (main)\n2: 1920,0 1440x900\n");
}

TEST_F(CliTest, QuitOfAnAppThatIgnoresItNeedsForce) {
  demo();
  ASSERT_EQ(sim({"fault", "ignore-quit", "com.apple.Safari", "on"}).code, 0);
  Outcome polite = sim({"quit", "Safari"});
  EXPECT_EQ(polite.code, 1);
  EXPECT_THAT(polite.err, HasSubstr("ignores"));
  EXPECT_NE(mac().runningByName("Safari"), nullptr);
  EXPECT_EQ(sim({"quit", "Safari", "--force"}).code, 0);
  EXPECT_EQ(mac().runningByName("Safari"), nullptr);
}

TEST_F(CliTest, RefusedChangesLeaveTheStateAlone) {
  demo();
  Mac before = mac();
  const std::vector<std::string> refused[] = {
      {"launch", "Photoshop"},
      {"quit", "Notes"},
      {"window", "TextEdit", "2", "0", "0", "1", "1"},
      {"app", "Notes", "restores-session", "on"},
      {"tab", "TextEdit", "x"},
      {"hide", "missing.txt"},
      {"cable", "plug", "en0"},
      {"wallpaper", "3", "/p"},
      {"volume", "loud"},
      {"fault", "gremlins"},
      {"appearance", "purple"},
      {"frobnicate"},
      {"icon", "Notes.txt", "1"},
      {"screens", "remove", "3"},
      {"screens", "move", "1", "10", "0"},
      {"screens", "add", "0", "0", "0", "900"},
      {"screens", "spin"},
  };
  for (const auto& args : refused) {
    Outcome outcome = sim(args);
    EXPECT_NE(outcome.code, 0) << testing::PrintToString(args);
    EXPECT_FALSE(outcome.err.empty());
  }
  EXPECT_EQ(mac(), before);
}

TEST_F(CliTest, TheLastScreenStaysPluggedIn) {
  demo();
  ASSERT_EQ(sim({"screens", "remove", "2"}).code, 0);
  Outcome outcome = sim({"screens", "remove", "1"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_THAT(outcome.err, HasSubstr("last screen"));
  EXPECT_EQ(mac().screens.size(), 1u);
}

TEST_F(CliTest, SendAppendsEventsToTheInbox) {
  EXPECT_EQ(sim({"send", "wake"}).code, 0);
  EXPECT_EQ(sim({"send", "key", "cmd+opt", "18"}).code, 0);
  EXPECT_EQ(sim({"send", "key", "262144", "19"}).code, 0);
  EXPECT_NE(sim({"send", "key", "hyper", "19"}).code, 0);
  std::uint64_t offset = 0;
  auto events = box.state.eventsSince(offset);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], (nlohmann::json{{"event", "wake"}}));
  EXPECT_EQ(events[1], (nlohmann::json{{"event", "key"}, {"modifierFlags", (1 << 20) | (1 << 19)}, {"keyCode", 18}}));
  EXPECT_EQ(events[2]["modifierFlags"], 262144);
}

TEST_F(CliTest, SpacesAreAddedAndSwitchedOnlyWhereTheyExist) {
  demo();
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{{"space", "switch", "1", "2"},
                                                                                     {"space", "switch", "1", "0"},
                                                                                     {"space", "add", "3"},
                                                                                     {"space", "add"},
                                                                                     {"space", "remove", "1"}}) {
    SCOPED_TRACE(testing::PrintToString(wrong));
    EXPECT_NE(sim(wrong).code, 0);
  }
  EXPECT_EQ(mac().desktops[0].spaceCount(), 1u);
  ASSERT_EQ(sim({"space", "add", "1", "/pictures/b.jpg"}).code, 0);
  ASSERT_EQ(sim({"space", "switch", "1", "2"}).code, 0);
  EXPECT_THAT(sim({"show"}).out, HasSubstr("picture /pictures/b.jpg (Space 2 of 2)\n"));
  EXPECT_THAT(sim({"help"}).out, HasSubstr("space switch N K"));
}

TEST_F(CliTest, ShowPrintsTheStateForPeople) {
  demo();
  sim({"fault", "ignore-quit", "com.apple.Safari", "on"});
  box.state.change(
      [](Mac& m) { m.opened.push_back("file:///Applications/Kivora.app/Contents/Resources/help_en.html"); });
  Outcome outcome = sim({"show"});
  EXPECT_EQ(outcome.code, 0);
  for (const char* part : {"Screens", "\"Safari\" com.apple.Safari", "https://www.example.com/", "\"Notes.txt\" at (",
                           "joined \"Home\"", "no cable", "ignore quit: com.apple.Safari", box.desktop.c_str(),
                           "Opened\n  file:///Applications/Kivora.app/Contents/Resources/help_en.html\n"})
    EXPECT_THAT(outcome.out, HasSubstr(part));
  Outcome json = sim({"show", "json"});
  EXPECT_EQ(nlohmann::json::parse(json.out).get<Mac>(), mac());
}

TEST_F(CliTest, WithoutACommandItShowsUsage) {
  Outcome outcome = sim({});
  EXPECT_EQ(outcome.code, 2);
  EXPECT_THAT(outcome.err, HasSubstr("usage: kivora-sim"));
  EXPECT_EQ(sim({"help"}).code, 0);
}

// Run by hand, kivora-sim acts for the home the scripts start the app with,
// never for the person's own desktop.
TEST_F(CliTest, WithoutKivoraHomeTheDesktopIsTheOneUnderTheRoot) {
  Outcome outcome = simtest::runProgram(KIVORA_SIM_CLI, {"demo"},
                                        {{"HOME", box.home}, {"KIVORA_SIM_ROOT", box.root}, {"KIVORA_HOME", ""}});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(box.root + "/home/Desktop/Notes.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(box.desktop));
  outcome = simtest::runProgram(KIVORA_SIM_CLI, {"hide", "Notes.txt"},
                                {{"HOME", box.home}, {"KIVORA_SIM_ROOT", box.root}, {"KIVORA_HOME", ""}});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(mac().isHidden(box.root + "/home/Desktop/Notes.txt"));
}

TEST_F(CliTest, RootOptionWinsOverTheEnvironment) {
  std::string other = box.base + "/other";
  EXPECT_EQ(sim({"--root", other, "appearance", "dark"}).code, 0);
  EXPECT_TRUE(sim::MacState(other).read().system.dark);
  EXPECT_FALSE(box.state.exists());
}

}  // namespace
