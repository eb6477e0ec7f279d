// The system state adapter on the simulated Mac, through the real defaults,
// killall, brightness and shortcuts stand-ins. Appearance, volume and the
// desktop's icon view go through osascript and are left to its own tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Platform/Sim/SimPrograms.h"
#include "SystemState.h"
#include "sim/SimAppFixture.h"

using sim::Mac;

namespace {

class SystemStateEndToEndTest : public simtest::SimAppOnVirtualTime {
 protected:
  simtest::Outcome tool(const std::string& name, const std::vector<std::string>& args) {
    simtest::Outcome outcome = box.tool(name, args);
    EXPECT_EQ(outcome.code, 0) << name << ": " << outcome.err;
    return outcome;
  }
  std::int32_t dockPid() { return mac().runningByBundleID("com.apple.dock")->pid; }
  // Moves an optional tool from its usual place to `folder` (a macOS path), or removes it.
  void placeTool(const std::string& name, const std::optional<std::string>& folder) {
    ASSERT_EQ(::unlink(simtest::linkPath(box.root, name).c_str()), 0);
    if (!folder) return;
    std::filesystem::create_directories(box.root + *folder);
    std::filesystem::create_symlink(KIVORA_SIM_TOOLS, box.root + *folder + "/" + name);
  }
};

TEST_F(SystemStateEndToEndTest, CaptureReadsBrightnessAndTheDock) {
  JSON captured = SystemState::capture({"brightness", "dock", "dnd"});
  EXPECT_EQ(
      captured,
      (JSON{{"brightness", 0.75},
            {"dock", {{"orientation", "bottom"}, {"tilesize", 48}, {"autohide", false}, {"magnification", false}}}}));
}

TEST_F(SystemStateEndToEndTest, AStartAtLoginWithLaunchdsPathStillFindsTheOptionalTools) {
  const char* shellPath = std::getenv("PATH");
  const std::string saved = shellPath ? shellPath : "";
  ::setenv("PATH", "/usr/bin:/bin:/usr/sbin:/sbin", 1);
  for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin"}) {
    SCOPED_TRACE(folder);
    placeTool("brightness", std::string(folder));
    EXPECT_EQ(SystemState::capture({"brightness"}), (JSON{{"brightness", 0.75}}));
    ASSERT_EQ(::unlink((box.root + folder + "/brightness").c_str()), 0);
    std::filesystem::create_symlink(KIVORA_SIM_TOOLS, simtest::linkPath(box.root, "brightness"));
  }
  ::setenv("PATH", saved.c_str(), 1);
}

TEST_F(SystemStateEndToEndTest, RestoreBringsBackWhatWasCaptured) {
  JSON captured = SystemState::capture({"brightness", "dock"});
  // The user changes the Mac.
  sim({"brightness", "0.2"});
  tool("defaults", {"write", "com.apple.dock", "orientation", "-string", "left"});
  tool("defaults", {"write", "com.apple.dock", "tilesize", "-int", "70"});
  tool("defaults", {"write", "com.apple.dock", "autohide", "-bool", "true"});
  tool("killall", {"Dock"});
  platform::Clock::shared().sleep(1);  // launchd brings it back
  ASSERT_EQ(mac().dock.orientation, "left");
  std::int32_t before = dockPid();

  SystemState::restore(captured);
  Mac restored = mac();
  EXPECT_DOUBLE_EQ(restored.system.brightness, 0.75);
  EXPECT_EQ(restored.dock, sim::Dock{});  // bottom, 48, no autohide, no magnification
  EXPECT_NE(dockPid(), before);           // restarted to apply them
  EXPECT_EQ(*restored.preference("com.apple.dock", "tilesize"), 48);
  EXPECT_EQ(*restored.preference("com.apple.dock", "autohide"), false);
  EXPECT_EQ(SystemState::capture({"brightness", "dock"}), captured);
}

TEST_F(SystemStateEndToEndTest, AnUnchangedDockIsNotRestarted) {
  std::int32_t before = dockPid();
  SystemState::restore({{"dock", {{"orientation", "bottom"}, {"tilesize", 48}}}});
  EXPECT_EQ(dockPid(), before);
}

TEST_F(SystemStateEndToEndTest, BrightnessIsClampedAndWrittenInItsShortestForm) {
  const std::pair<JSON, double> cases[] = {{2, 1.0}, {-0.5, 0.0}, {0.3, 0.3}, {1, 1.0}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.dump());
    sim({"brightness", "0.5"});
    SystemState::restore({{"brightness", value}});
    EXPECT_DOUBLE_EQ(mac().system.brightness, expected);
  }
}

TEST_F(SystemStateEndToEndTest, DoNotDisturbRunsTheFirstShortcutThatExists) {
  SystemState::restore({{"dnd", true}});  // "Fokus ein" is missing, "Focus On" runs
  EXPECT_TRUE(mac().system.doNotDisturb);
  SystemState::restore({{"dnd", false}});
  EXPECT_FALSE(mac().system.doNotDisturb);

  change([](Mac& m) { m.shortcuts = {sim::Shortcut{"Fokus ein", "dnd-on"}, sim::Shortcut{"Focus On", ""}}; });
  SystemState::restore({{"dnd", true}});
  EXPECT_TRUE(mac().system.doNotDisturb);

  change([](Mac& m) {
    m.shortcuts.clear();
    m.system.doNotDisturb = false;
  });
  SystemState::restore({{"dnd", true}});  // nothing to run: nothing happens
  EXPECT_FALSE(mac().system.doNotDisturb);
}

// The app looks in three folders itself and asks `which` for the rest; the sim
// must answer from wherever an optional tool is placed on its search path.
TEST_F(SystemStateEndToEndTest, TheBrightnessToolIsFoundWhereverTheSearchPathHasIt) {
  EXPECT_EQ(SystemState::capture({"brightness"}), (JSON{{"brightness", 0.75}}));
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"/opt/homebrew/bin", true}, {"/usr/bin", true}, {"/bin", true},
      {"/usr/sbin", true},         {"/sbin", true},    {std::nullopt, false},
  };
  for (const auto& [folder, found] : cases) {
    SCOPED_TRACE(folder.value_or("nowhere"));
    box.linkTools();
    placeTool("brightness", folder);
    EXPECT_EQ(SystemState::capture({"brightness"}).contains("brightness"), found);
    if (!found) continue;
    SystemState::restore({{"brightness", 0.4}});
    EXPECT_DOUBLE_EQ(mac().system.brightness, 0.4);
    sim({"brightness", "0.75"});
    std::filesystem::remove(box.root + *folder + "/brightness");
  }
  // Outside the app's own three folders only `which` finds it.
  box.linkTools();
  placeTool("brightness", "/bin");
  ASSERT_EQ(::unlink(simtest::linkPath(box.root, "which").c_str()), 0);
  EXPECT_FALSE(SystemState::capture({"brightness"}).contains("brightness"));
}

TEST_F(SystemStateEndToEndTest, AToolOnTheSearchPathKnowsItsMacWithoutTheEnvironment) {
  for (const char* folder : {"/opt/homebrew/bin", "/usr/bin", "/bin", "/sbin"}) {
    SCOPED_TRACE(folder);
    box.linkTools();
    placeTool("brightness", std::string(folder));
    simtest::Outcome listing =
        simtest::runProgram(box.root + folder + "/brightness", {"-l"}, {{"KIVORA_SIM_ROOT", ""}});
    EXPECT_EQ(listing.code, 0) << listing.err;
    EXPECT_NE(listing.out.find("display 0: brightness 0.750000"), std::string::npos) << listing.out;
    std::filesystem::remove(box.root + folder + "/brightness");
  }
}

TEST_F(SystemStateEndToEndTest, TheProgramsTableIsWhereTheToolsAreLinked) {
  const std::pair<platform::Program, const char*> programs[] = {
      {platform::Program::osascript, "osascript"},       {platform::Program::defaults, "defaults"},
      {platform::Program::killall, "killall"},           {platform::Program::open, "open"},
      {platform::Program::networksetup, "networksetup"}, {platform::Program::ipconfig, "ipconfig"},
      {platform::Program::launchctl, "launchctl"},       {platform::Program::which, "which"},
  };
  for (const auto& [program, name] : programs) {
    std::string path = platform::Programs::shared().path(program);
    EXPECT_EQ(path, simtest::linkPath(box.root, name));
    EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
  }
  // The optional tools sit in folders both the app and `which` search.
  for (const char* name : {"brightness", "shortcuts"}) {
    std::string macPath = simtest::linkPath("", name);
    std::string folder = macPath.substr(0, macPath.rfind('/'));
    EXPECT_TRUE(folder == "/opt/homebrew/bin" || folder == "/usr/local/bin" || folder == "/usr/bin") << macPath;
    const auto& searched = sim::searchPath();
    EXPECT_NE(std::find(searched.begin(), searched.end(), folder), searched.end()) << macPath;
    EXPECT_EQ(platform::Programs::shared().mapped(macPath), box.root + macPath);
  }
}

}  // namespace
