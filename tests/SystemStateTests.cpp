#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "SystemState.h"
#include "support/RecordingRunner.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const std::string darkModeRead =
    "tell application \"System Events\" to tell appearance preferences to return dark mode";
const std::string volumeRead = "return output volume of (get volume settings)";
const std::string openChevron = "\xC2\xAB";
const std::string closeChevron = "\xC2\xBB";

// A headless Mac whose outside programs live under a temporary root, so the
// optional tools can be put in place or left out per test.
class SystemStateTest : public ::testing::Test {
 protected:
  SystemStateTest() {
    std::string pattern = (fs::temp_directory_path() / "kivora-system-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    mac_.programs = platform::Programs(root_);
  }
  ~SystemStateTest() override { fs::remove_all(root_); }

  // Puts a file at a macOS path under the root; returns the path the app sees.
  std::string installTool(const std::string& macPath, bool executable = true) {
    std::string path = root_ + macPath;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }
  std::string programPath(const std::string& macPath) const { return root_ + macPath; }

  // Dock reads answer from `values`; members missing there fail as unset preferences do.
  void dockHolds(const std::map<std::string, std::string>& values) {
    for (const auto& [member, value] : values)
      runner_.on(RecordingRunner::argumentsAre("/usr/bin/defaults", {"read", "com.apple.dock", member}),
                 Shell::Result{value, 0});
  }
  std::vector<RecordingRunner::Run> runsOf(const std::string& suffix) const {
    std::vector<RecordingRunner::Run> matching;
    auto matcher = RecordingRunner::program(suffix);
    for (const auto& run : runner_.runs())
      if (matcher(run)) matching.push_back(run);
    return matching;
  }

  std::string root_;
  headless::HeadlessPlatform mac_;
  RecordingRunner runner_;
};

// ---- Sanitising -------------------------------------------------------------

TEST(SystemStateSanitize, KeepsKnownKeysOfTheRightTypeClampedToRange) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"volume": 150})", R"({"volume": 100})"},
      {R"({"volume": -3})", R"({"volume": 0})"},
      {R"({"volume": 33.5})", R"({"volume": 34})"},
      {R"({"volume": 42})", R"({"volume": 42})"},
      {R"({"volume": true})", R"({})"},
      {R"({"volume": "50"})", R"({})"},
      {R"({"volume": 1e300})", R"({})"},
      {R"({"brightness": 2})", R"({"brightness": 1.0})"},
      {R"({"brightness": -0.5})", R"({"brightness": 0.0})"},
      {R"({"brightness": 0.25})", R"({"brightness": 0.25})"},
      {R"({"brightness": false})", R"({})"},
      {R"({"appearance": 1})", R"({})"},
      {R"({"appearance": true, "dnd": false})", R"({"appearance": true, "dnd": false})"},
      {R"({"dnd": "on"})", R"({})"},
      {R"({"dock": {"orientation": "top", "tilesize": 8}})", R"({"dock": {"tilesize": 16}})"},
      {R"({"dock": {"orientation": "top"}})", R"({})"},
      {R"({"dock": {"orientation": "left", "tilesize": 64.4, "autohide": 1, "magnification": false}})",
       R"({"dock": {"orientation": "left", "tilesize": 64, "magnification": false}})"},
      {R"({"dock": {"tilesize": 500, "autohide": true}})", R"({"dock": {"tilesize": 128, "autohide": true}})"},
      {R"({"dock": "left"})", R"({})"},
      {R"({"desktop_view": {"arrangement": "arranged by colour", "icon_size": 1000}})",
       R"({"desktop_view": {"icon_size": 512}})"},
      {R"({"desktop_view": {"arrangement": "snap to grid", "icon_size": 4}})",
       R"({"desktop_view": {"arrangement": "snap to grid", "icon_size": 16}})"},
      {R"({"desktop_view": {"arrangement": "Snap To Grid"}})", R"({})"},
      {R"({"desktop_view": []})", R"({})"},
      {R"({"wallpaper": "x", "volume": 10})", R"({"volume": 10})"},
  };
  for (const auto& c : cases) {
    JSON result = SystemState::sanitize(JSON::parse(c.input));
    EXPECT_EQ(result, JSON::parse(c.expected)) << c.input;
  }
  EXPECT_EQ(SystemState::sanitize(JSON::parse("[1, 2]")), JSON::object());
}

TEST(SystemStateSanitize, BrightnessIsAlwaysFloatingPointAndVolumeAlwaysInteger) {
  JSON result = SystemState::sanitize(JSON::parse(R"({"brightness": 2, "volume": 33.5})"));
  EXPECT_TRUE(result["brightness"].is_number_float());
  EXPECT_TRUE(result["volume"].is_number_integer());
}

TEST(SystemStateSanitize, OptionLabelsFollowTheInterfaceLanguage) {
  const auto& options = SystemState::optionOrder();
  ASSERT_EQ(options.size(), 5u);
  EXPECT_EQ(options[4].key, "desktop_view");
  Localization::current = Localization::Lang::en;
  EXPECT_EQ(options[1].label(), "Volume");
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(options[1].label(), "Lautstärke");
}

// ---- Capture ------------------------------------------------------------------

TEST_F(SystemStateTest, AppearanceAnswersInEitherLanguage) {
  struct Case {
    Shell::Result reply;
    std::optional<bool> dark;
  };
  const Case cases[] = {
      {{"true", 0}, true},     {{"TRUE", 0}, true},         {{"wahr", 0}, true}, {{"1", 0}, true},
      {{"false", 0}, false},   {{"Falsch", 0}, false},      {{"0", 0}, false},   {{"yes", 0}, std::nullopt},
      {{"", 0}, std::nullopt}, {{"true", 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingRunner runner;
    runner.on(RecordingRunner::scriptContains("dark mode"), c.reply);
    JSON state = SystemState::capture({"appearance"});
    ASSERT_EQ(runner.runs().size(), 1u);
    EXPECT_EQ(runner.runs()[0].script(), darkModeRead);
    EXPECT_EQ(runner.runs()[0].timeout, 30);
    if (c.dark) EXPECT_EQ(state, (JSON{{"appearance", *c.dark}})) << c.reply.output;
    else EXPECT_EQ(state, JSON::object()) << c.reply.output;
  }
}

TEST_F(SystemStateTest, VolumeMustBeADecimalInteger) {
  struct Case {
    const char* output;
    std::optional<std::int64_t> volume;
  };
  const Case cases[] = {{"42", 42},
                        {"+7", 7},
                        {"-3", -3},
                        {"0", 0},
                        {"missing value", std::nullopt},
                        {"4.5", std::nullopt},
                        {"", std::nullopt},
                        {"+-4", std::nullopt},
                        {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) {
    RecordingRunner runner;
    runner.on(RecordingRunner::scriptContains("output volume"), Shell::Result{c.output, 0});
    EXPECT_EQ(SystemState::getVolume(), c.volume) << c.output;
    ASSERT_EQ(runner.runs().size(), 1u);
    EXPECT_EQ(runner.runs()[0].script(), volumeRead);
    EXPECT_EQ(runner.runs()[0].timeout, 30);
  }
}

TEST_F(SystemStateTest, BrightnessListingGivesTheFirstParsableBrightnessLine) {
  std::string tool = installTool("/usr/local/bin/brightness");
  struct Case {
    Shell::Result listing;
    std::optional<double> brightness;
  };
  const Case cases[] = {
      {{"display 0: main, active, awake, online, built-in, ID 0x4280a80\ndisplay 0: brightness 0.750000", 0}, 0.75},
      {{"display 0: brightness unknown\ndisplay 1: brightness 0.5", 0}, 0.5},
      {{"Display 0: BRIGHTNESS   0.3   ", 0}, 0.3},
      {{"display 0: brightness 0.6", 1}, 0.6},  // the exit code does not matter
      {{"display 0: brightness nan\ndisplay 1: brightness 1e400", 0}, std::nullopt},
      {{"0.5\nlevel 0.4", 0}, std::nullopt},
      {{"", -1}, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingRunner runner;
    runner.on(RecordingRunner::program("/brightness"), c.listing);
    EXPECT_EQ(SystemState::getBrightness(), c.brightness) << c.listing.output;
    ASSERT_EQ(runner.runs().size(), 1u);
    EXPECT_EQ(runner.runs()[0].executable, tool);
    EXPECT_EQ(runner.runs()[0].arguments, Strings{"-l"});
    EXPECT_EQ(runner.runs()[0].timeout, 30);
  }
}

TEST_F(SystemStateTest, BrightnessToolIsLookedForInTheUsualPlacesFirst) {
  installTool("/usr/bin/brightness");
  std::string local = installTool("/usr/local/bin/brightness");
  installTool("/opt/homebrew/bin/brightness", false);  // not executable: passed over
  runner_.on(RecordingRunner::program("/brightness"), Shell::Result{"display 0: brightness 0.1", 0});
  EXPECT_EQ(SystemState::getBrightness(), 0.1);
  ASSERT_EQ(runner_.runs().size(), 1u);
  EXPECT_EQ(runner_.runs()[0].executable, local);
}

TEST_F(SystemStateTest, BrightnessToolFallsBackToTheSearchPath) {
  runner_.on(RecordingRunner::argumentsAre("/usr/bin/which", {"brightness"}),
             Shell::Result{"/opt/tools/brightness", 0});
  runner_.on(RecordingRunner::program("/opt/tools/brightness"), Shell::Result{"display 0: brightness 0.2", 0});
  EXPECT_EQ(SystemState::getBrightness(), 0.2);
  auto runs = runner_.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].executable, programPath("/usr/bin/which"));
  EXPECT_EQ(runs[0].timeout, 30);
}

TEST_F(SystemStateTest, WithoutABrightnessToolTheKeyIsLeftOut) {
  runner_.on(RecordingRunner::program("/usr/bin/which"), Shell::Result{"", 0});  // exit 0 but nothing found
  EXPECT_EQ(SystemState::capture({"brightness"}), JSON::object());
  EXPECT_EQ(runner_.runs().size(), 1u);
}

TEST_F(SystemStateTest, DockSettingsAreReadMemberByMember) {
  dockHolds({{"orientation", "left"}, {"tilesize", "48.7"}, {"autohide", "1"}, {"magnification", "0"}});
  JSON dock = SystemState::getDockSettings();
  EXPECT_EQ(dock, JSON::parse(R"({"orientation": "left", "tilesize": 48, "autohide": true, "magnification": false})"));
  std::vector<Strings> arguments;
  for (const auto& run : runner_.runs()) {
    EXPECT_EQ(run.executable, programPath("/usr/bin/defaults"));
    EXPECT_EQ(run.timeout, 30);
    arguments.push_back(run.arguments);
  }
  EXPECT_EQ(arguments, (std::vector<Strings>{{"read", "com.apple.dock", "orientation"},
                                             {"read", "com.apple.dock", "tilesize"},
                                             {"read", "com.apple.dock", "autohide"},
                                             {"read", "com.apple.dock", "magnification"}}));
}

TEST_F(SystemStateTest, DockFlagsAndSizeReadStrictly) {
  dockHolds({{"tilesize", "large"}, {"autohide", "YES"}, {"magnification", "yes"}});
  EXPECT_EQ(SystemState::getDockSettings(), JSON::parse(R"({"autohide": true, "magnification": false})"));
}

TEST_F(SystemStateTest, CapturedDockIsStoredEvenWhenEveryReadFails) {
  EXPECT_EQ(SystemState::capture({"dock"}), (JSON{{"dock", JSON::object()}}));
  EXPECT_EQ(runner_.runs().size(), 4u);
}

TEST_F(SystemStateTest, DesktopViewCaptureScriptIsExact) {
  runner_.on(RecordingRunner::scriptContains("icon view options"), Shell::Result{"arranged by name||64", 0});
  EXPECT_EQ(SystemState::getDesktopView(), JSON::parse(R"({"arrangement": "arranged by name", "icon_size": 64})"));
  const std::string expected =
      "tell application \"Finder\"\n"
      "  set o to icon view options of window of desktop\n"
      "  set ag to arrangement of o\n"
      "  set s to \"\"\n"
      "  if ag is " +
      openChevron + "constant ****narr" + closeChevron +
      " then\n"
      "    set s to \"not arranged\"\n"
      "  else if ag is " +
      openChevron + "constant ****grda" + closeChevron +
      " then\n"
      "    set s to \"snap to grid\"\n"
      "  else if ag is " +
      openChevron + "constant ****nama" + closeChevron +
      " then\n"
      "    set s to \"arranged by name\"\n"
      "  else if ag is " +
      openChevron + "constant ****mdta" + closeChevron +
      " then\n"
      "    set s to \"arranged by modification date\"\n"
      "  else if ag is " +
      openChevron + "constant ****cdta" + closeChevron +
      " then\n"
      "    set s to \"arranged by creation date\"\n"
      "  else if ag is " +
      openChevron + "constant ****siza" + closeChevron +
      " then\n"
      "    set s to \"arranged by size\"\n"
      "  else if ag is " +
      openChevron + "constant ****kina" + closeChevron +
      " then\n"
      "    set s to \"arranged by kind\"\n"
      "  else if ag is " +
      openChevron + "constant ****laba" + closeChevron +
      " then\n"
      "    set s to \"arranged by label\"\n"
      "  end if\n"
      "  return s & \"||\" & ((icon size of o) as integer as string)\n"
      "end tell";
  ASSERT_EQ(runner_.scripts().size(), 1u);
  EXPECT_EQ(runner_.scripts()[0], expected);
  EXPECT_EQ(runner_.runs()[0].timeout, 30);
}

TEST_F(SystemStateTest, DesktopViewReplies) {
  struct Case {
    Shell::Result reply;
    std::optional<JSON> view;
  };
  const Case cases[] = {
      {{" snap to grid \t|| 72.9 ", 0}, JSON::parse(R"({"arrangement": "snap to grid", "icon_size": 72})")},
      {{"arranged by colour||64", 0}, JSON::parse(R"({"icon_size": 64})")},
      {{"||1000", 0}, JSON::parse(R"({"icon_size": 1000})")},  // clamped only when restored
      {{"not arranged||", 0}, JSON::parse(R"({"arrangement": "not arranged"})")},
      {{"||", 0}, std::nullopt},
      {{"not arranged||64||1", 0}, std::nullopt},
      {{"not arranged", 0}, std::nullopt},
      {{"not arranged||64", 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingRunner runner;
    runner.on(RecordingRunner::scriptContains("icon view options"), c.reply);
    EXPECT_EQ(SystemState::getDesktopView(), c.view) << c.reply.output;
  }
}

TEST_F(SystemStateTest, CaptureReadsRequestedKeysInOrderAndNeverDoNotDisturb) {
  runner_.on(RecordingRunner::scriptContains("output volume"), Shell::Result{"30", 0});
  runner_.on(RecordingRunner::scriptContains("dark mode"), Shell::Result{"false", 0});
  JSON state = SystemState::capture({"volume", "dnd", "wallpaper", "appearance"});
  EXPECT_EQ(state, JSON::parse(R"({"volume": 30, "appearance": false})"));
  EXPECT_EQ(runner_.scripts(), (Strings{volumeRead, darkModeRead}));
}

// ---- Restore ------------------------------------------------------------------

TEST_F(SystemStateTest, RestoreSendsTheSettersScripts) {
  SystemState::restore(JSON::parse(R"({"appearance": true, "volume": 150})"));
  EXPECT_EQ(runner_.scripts(),
            (Strings{"tell application \"System Events\" to tell appearance preferences to set dark mode to true",
                     "set volume output volume 100"}));
  for (const auto& run : runner_.runs()) {
    EXPECT_EQ(run.executable, programPath("/usr/bin/osascript"));
    EXPECT_EQ(run.timeout, 30);
  }
  runner_.clear();
  SystemState::setDarkMode(false);
  SystemState::setVolume(-8);
  EXPECT_EQ(runner_.scripts(),
            (Strings{"tell application \"System Events\" to tell appearance preferences to set dark mode to false",
                     "set volume output volume 0"}));
}

TEST_F(SystemStateTest, RestoreIgnoresWhatSanitisingDrops) {
  SystemState::restore(JSON::parse(R"({"appearance": 1, "wallpaper": "x", "dock": {"orientation": "top"}})"));
  SystemState::restore(JSON::parse(R"("not a dictionary")"));
  EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(SystemStateTest, BrightnessIsWrittenInShortestDecimalForm) {
  std::string tool = installTool("/opt/homebrew/bin/brightness");
  struct Case {
    const char* state;
    const char* argument;
  };
  const Case cases[] = {{R"({"brightness": 0.75})", "0.75"},
                        {R"({"brightness": 2})", "1.0"},
                        {R"({"brightness": -0.5})", "0.0"},
                        {R"({"brightness": 0.1})", "0.1"},
                        {R"({"brightness": 0.0001})", "0.0001"}};
  for (const auto& c : cases) {
    RecordingRunner runner;
    SystemState::restore(JSON::parse(c.state));
    ASSERT_EQ(runner.runs().size(), 1u) << c.state;
    EXPECT_EQ(runner.runs()[0].executable, tool);
    EXPECT_EQ(runner.runs()[0].arguments, Strings{c.argument});
    EXPECT_EQ(runner.runs()[0].timeout, 30);
  }
}

TEST_F(SystemStateTest, BrightnessWithoutToolDoesNothing) {
  SystemState::restore(JSON::parse(R"({"brightness": 0.5})"));
  auto runs = runner_.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments, Strings{"brightness"});  // the which lookup, nothing else
}

TEST_F(SystemStateTest, DoNotDisturbTriesTheShortcutNamesUntilOneRuns) {
  std::string tool = installTool("/usr/bin/shortcuts");
  runner_.on(RecordingRunner::argumentsAre("/shortcuts", {"run", "Focus On"}), Shell::Result{"", 0});
  SystemState::restore(JSON::parse(R"({"dnd": true})"));
  auto runs = runner_.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].executable, tool);
  EXPECT_EQ(runs[0].arguments, (Strings{"run", "Fokus ein"}));
  EXPECT_EQ(runs[1].arguments, (Strings{"run", "Focus On"}));
  EXPECT_EQ(runs[0].timeout, 10);

  runner_.clear();
  runner_.on(RecordingRunner::argumentsAre("/shortcuts", {"run", "Fokus aus"}), Shell::Result{"", 0});
  SystemState::setDoNotDisturb(false);
  ASSERT_EQ(runner_.runs().size(), 1u);
  EXPECT_EQ(runner_.runs()[0].arguments, (Strings{"run", "Fokus aus"}));
}

TEST_F(SystemStateTest, DoNotDisturbWithoutShortcutsToolDoesNothing) {
  SystemState::setDoNotDisturb(true);
  auto runs = runner_.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, programPath("/usr/bin/which"));
  EXPECT_EQ(runs[0].arguments, Strings{"shortcuts"});
}

TEST_F(SystemStateTest, DockEqualToTheCurrentSettingsWritesNothingAndKeepsTheDock) {
  dockHolds({{"orientation", "bottom"}, {"tilesize", "48"}, {"autohide", "0"}, {"magnification", "1"}});
  SystemState::restore(JSON::parse(
      R"({"dock": {"orientation": "bottom", "tilesize": 47.6, "autohide": false, "magnification": true}})"));
  EXPECT_EQ(runner_.runs().size(), 4u);  // the reads only
  EXPECT_TRUE(runsOf("/usr/bin/killall").empty());
}

TEST_F(SystemStateTest, DockWritesOnlyChangedMembersInOrderThenRestartsTheDock) {
  dockHolds({{"orientation", "bottom"}, {"tilesize", "48"}, {"autohide", "0"}});  // magnification unset
  SystemState::restore(
      JSON::parse(R"({"dock": {"magnification": true, "autohide": false, "tilesize": 64, "orientation": "left"}})"));
  auto runs = runner_.runs();
  ASSERT_EQ(runs.size(), 8u);
  std::vector<Strings> writes;
  for (std::size_t i = 4; i < 7; ++i) {
    EXPECT_EQ(runs[i].executable, programPath("/usr/bin/defaults"));
    EXPECT_EQ(runs[i].timeout, 30);
    writes.push_back(runs[i].arguments);
  }
  EXPECT_EQ(writes, (std::vector<Strings>{{"write", "com.apple.dock", "orientation", "-string", "left"},
                                          {"write", "com.apple.dock", "tilesize", "-int", "64"},
                                          {"write", "com.apple.dock", "magnification", "-bool", "true"}}));
  EXPECT_EQ(runs[7].executable, programPath("/usr/bin/killall"));
  EXPECT_EQ(runs[7].arguments, Strings{"Dock"});
  EXPECT_EQ(runs[7].timeout, 30);
}

TEST(SystemStateDock, ChangesCompareTypesAndValues) {
  struct Case {
    const char* desired;
    const char* current;
    const char* changes;
  };
  const Case cases[] = {
      {R"({"tilesize": 48})", R"({"tilesize": 48})", R"({})"},
      {R"({"tilesize": 48})", R"({"tilesize": 50})", R"({"tilesize": 48})"},
      {R"({"tilesize": 48})", R"({"tilesize": "48"})", R"({"tilesize": 48})"},
      {R"({"autohide": true})", R"({"autohide": 1})", R"({"autohide": true})"},
      {R"({"orientation": "left"})", R"({})", R"({"orientation": "left"})"},
      {R"({})", R"({"orientation": "left"})", R"({})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SystemState::dockChanges(JSON::parse(c.desired), JSON::parse(c.current)), JSON::parse(c.changes))
        << c.desired << " vs " << c.current;
}

TEST_F(SystemStateTest, DesktopViewScriptSetsArrangementInATryAndTheIconSize) {
  auto script = SystemState::desktopViewScript(JSON::parse(R"({"icon_size": 80, "arrangement": "arranged by kind"})"));
  ASSERT_TRUE(script);
  EXPECT_EQ(*script,
            "tell application \"Finder\"\n"
            "  set o to icon view options of window of desktop\n"
            "  try\n"
            "    set arrangement of o to " +
                openChevron + "constant ****kina" + closeChevron +
                "\n"
                "  end try\n"
                "  set icon size of o to 80\n"
                "end tell");
  EXPECT_EQ(SystemState::desktopViewScript(JSON::parse(R"({"arrangement": "arranged by colour", "icon_size": 1000})")),
            "tell application \"Finder\"\n"
            "  set o to icon view options of window of desktop\n"
            "  set icon size of o to 512\n"
            "end tell");
  EXPECT_EQ(SystemState::desktopViewScript(JSON::parse(R"({"arrangement": "arranged by colour"})")), std::nullopt);
}

TEST_F(SystemStateTest, DesktopViewRestoreRunsTheScript) {
  SystemState::restore(JSON::parse(R"({"desktop_view": {"arrangement": "snap to grid"}})"));
  ASSERT_EQ(runner_.scripts().size(), 1u);
  EXPECT_NE(runner_.scripts()[0].find("set arrangement of o to " + openChevron + "constant ****grda" + closeChevron),
            std::string::npos);
  EXPECT_EQ(runner_.runs()[0].timeout, 30);
}

}  // namespace
