#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Wallpaper.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

namespace {

using Displays::Frame;

const std::string getScript =
    "tell application \"System Events\"\n"
    "    set output to \"\"\n"
    "    set desktopPictures to picture of every desktop\n"
    "    repeat with i from 1 to length of desktopPictures\n"
    "        set output to output & (item i of desktopPictures) & linefeed\n"
    "    end repeat\n"
    "    return output & \"pictures\"\n"
    "end tell";

class WallpaperTest : public ::testing::Test {
 protected:
  TemporaryHome home{"pictures"};
  headless::HeadlessPlatform mac;
  RecordingRunner runner;

  std::string picture(const std::string& name) {
    std::string path = home.path() + "/" + name;
    std::ofstream(path) << "jpeg";
    return path;
  }
};

TEST_F(WallpaperTest, PicturesAreReadInDesktopOrder) {
  runner.on(RecordingRunner::any(), Shell::Result{"/Pictures/a.jpg\n\n/Pictures/b c.png", 0});
  EXPECT_EQ(Wallpaper::get(), (std::vector<std::string>{"/Pictures/a.jpg", "/Pictures/b c.png"}));
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-e", getScript}));
  EXPECT_EQ(runs[0].timeout, 30);
}

TEST_F(WallpaperTest, ReadingOutputTable) {
  using List = std::vector<std::string>;
  const std::pair<Shell::Result, List> cases[] = {
      {{"", 0}, {}},
      {{"/one.heic", 0}, {"/one.heic"}},
      {{"\n/a\n\n\n/b\n", 0}, {"/a", "/b"}},
      {{"/a\n/a", 0}, {"/a", "/a"}},
      {{"/a\n/b", 1}, {}},
      {{"", -1}, {}},
      // The marker line keeps the blanks that end the last path.
      {{"/a \n/b \npictures", 0}, {"/a ", "/b "}},
      {{"pictures", 0}, {}},
  };
  for (const auto& [result, expected] : cases) {
    runner.on(RecordingRunner::any(), result, 1);
    EXPECT_EQ(Wallpaper::get(), expected) << result.output << " / " << result.code;
    runner.on(RecordingRunner::any(), result, 1);
    EXPECT_EQ(Wallpaper::read().has_value(), result.code == 0) << "only a failed script is no answer";
  }
}

TEST_F(WallpaperTest, AMissingPictureKeepsItsDesktop) {
  const std::string existing = picture("sea.jpg");
  runner.on(RecordingRunner::any(), Shell::Result{"", 0});
  EXPECT_TRUE(Wallpaper::set({home.path() + "/deleted.jpg", existing}));
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].timeout, 30);
  EXPECT_EQ(runs[0].script(),
            "tell application \"System Events\"\n"
            "  set ds to every desktop\n"
            "  try\n"
            "    set picture of (item 2 of ds) to \"" +
                existing +
                "\"\n"
                "  end try\n"
                "end tell");
}

TEST_F(WallpaperTest, EmptyEntriesAreDroppedBeforeCounting) {
  const std::string first = picture("first.jpg"), second = picture("second.png");
  runner.on(RecordingRunner::any(), Shell::Result{"", 0});
  EXPECT_TRUE(Wallpaper::set({"", first, "", second}));
  EXPECT_EQ(runner.scripts().at(0),
            "tell application \"System Events\"\n"
            "  set ds to every desktop\n"
            "  try\n"
            "    set picture of (item 1 of ds) to \"" +
                first +
                "\"\n"
                "  end try\n"
                "  try\n"
                "    set picture of (item 2 of ds) to \"" +
                second +
                "\"\n"
                "  end try\n"
                "end tell");
}

TEST_F(WallpaperTest, PathsAreEscapedForTheScript) {
  const std::string odd = picture(R"(my "best" \ shot.jpg)");
  runner.on(RecordingRunner::any(), Shell::Result{"", 0});
  EXPECT_TRUE(Wallpaper::set({odd}));
  const std::string escaped = home.path() + R"(/my \"best\" \\ shot.jpg)";
  EXPECT_NE(runner.scripts().at(0).find("to \"" + escaped + "\"\n"), std::string::npos) << runner.scripts().at(0);
}

TEST_F(WallpaperTest, NothingToSetRunsNothing) {
  EXPECT_FALSE(Wallpaper::set({}));
  EXPECT_FALSE(Wallpaper::set({"", ""}));
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(WallpaperTest, OnlyMissingPicturesStillRunTheEmptyScript) {
  runner.on(RecordingRunner::any(), Shell::Result{"", 0});
  EXPECT_TRUE(Wallpaper::set({"/nowhere/a.jpg"}));
  EXPECT_EQ(runner.scripts().at(0), "tell application \"System Events\"\n  set ds to every desktop\nend tell");
}

TEST_F(WallpaperTest, AFailedScriptReportsFalse) {
  runner.on(RecordingRunner::any(), Shell::Result{"", 1});
  EXPECT_FALSE(Wallpaper::set({picture("a.jpg")}));
}

// A screen whose identity has a stored picture gets it through the
// workspace, wherever it is listed; System Events sets only the others, by
// their position; without identities that is the old positional set.
TEST_F(WallpaperTest, RestoreSetsScreensByIdentityFirstAndTheRestByPosition) {
  const std::string a = picture("a.jpg"), b = picture("b.jpg"), c = picture("c.jpg");
  const std::string gone = home.path() + "/gone.jpg";
  const std::vector<Frame> layout{{0, 0, 1440, 900, "U1"}, {1440, 0, 1920, 1080, "U2"}};
  mac.screens.setScreens({{platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 875}, 1, "U1", "Built-in"},
                          {platform::Rect{1440, 0, 1920, 1080}, platform::Rect{1440, 0, 1920, 1080}, 2, "U2", "DELL"}});
  using ByScreen = std::vector<Wallpaper::ScreenPicture>;
  struct Case {
    const char* what;
    ByScreen byScreen;
    std::vector<int> positions;  // the desktops System Events is asked to set
    std::string u1, u2;          // the pictures set by identity
  };
  const Case cases[] = {
      {"every screen known", {{"U2", b}, {"U1", a}}, {}, a, b},
      {"one screen known", {{"U2", c}}, {1}, "", c},
      {"an old profile", {}, {1, 2}, "", ""},
      {"a monitor no longer attached", {{"U9", c}}, {1, 2}, "", ""},
      {"its file gone: skipped, not set by position", {{"U1", gone}}, {2}, "", ""},
  };
  runner.on(RecordingRunner::any(), Shell::Result{"", 0});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    headless::HeadlessWorkspace workspace;
    workspace.useScreens(&mac.screens);
    platform::ScopedService<platform::Workspace> installed(&workspace);
    const std::size_t before = runner.scripts().size();
    EXPECT_TRUE(Wallpaper::restore({a, b}, k.byScreen, layout));
    const auto scripts = runner.scripts();
    std::vector<int> positions;
    for (std::size_t i = before; i < scripts.size(); ++i)
      for (int item : {1, 2})
        if (scripts[i].find("(item " + std::to_string(item) + " of ds)") != std::string::npos)
          positions.push_back(item);
    EXPECT_EQ(positions, k.positions);
    EXPECT_EQ(scripts.size() - before, k.positions.empty() ? 0u : 1u);
    EXPECT_EQ(workspace.desktopImage("U1").value_or(""), k.u1);
    EXPECT_EQ(workspace.desktopImage("U2").value_or(""), k.u2);
  }
}

TEST(WallpaperScreens, StoredPicturesSkipWhatIsNotAScreenAndAPicture) {
  const JSON stored = JSON::parse(R"([{"uuid": "U1", "picture": "/a.jpg"}, {"uuid": "", "picture": "/b.jpg"},
      {"uuid": "U3"}, "U4", {"uuid": 5, "picture": "/c.jpg"}, {"uuid": "U6", "picture": "/d.jpg", "more": 1}])");
  const std::vector<Wallpaper::ScreenPicture> expected{{"U1", "/a.jpg"}, {"U6", "/d.jpg"}};
  EXPECT_EQ(Wallpaper::storedScreenPictures(&stored), expected);
  const JSON written = Wallpaper::screenPicturesJSON(expected);
  EXPECT_EQ(Wallpaper::storedScreenPictures(&written), expected);
  EXPECT_TRUE(Wallpaper::storedScreenPictures(nullptr).empty());
  const JSON notAList = JSON::parse(R"({"uuid": "U1", "picture": "/a.jpg"})");
  EXPECT_TRUE(Wallpaper::storedScreenPictures(&notAList).empty());
}

// `defaults read` prints the old-style property list; the reader takes what
// a real Mac prints and nothing that is not one.
TEST(SpacesRecord, OldStylePropertyListsAreReadAndOddTextIsRefused) {
  const char* const printed = R"({
    "Management Data" =     {
        Monitors =         (
                        {
                "Current Space" =                 {
                    Collapsed = 0;
                    ManagedSpaceID = 1;
                    id64 = 1;
                    type = 0;
                    uuid = "";
                };
                "Display Identifier" = Main;
                Spaces =                 (
                                        {
                        ManagedSpaceID = 1;
                        type = 0;
                        uuid = "";
                    },
                                        {
                        ManagedSpaceID = 5;
                        "TileLayoutManager" = { Size = "{1440, 900}"; };
                        type = 4;
                        uuid = "8C2B-\"x\"-\U00e9";
                        "pid" = ( 493, );
                        wallpaper = <62706c69 7374>;
                    }
                );
            }
        );
    };
})";
  const auto parsed = Wallpaper::parsePropertyList(printed);
  ASSERT_TRUE(parsed);
  const JSON& monitor = (*parsed)["Management Data"]["Monitors"][0];
  EXPECT_EQ(monitor["Display Identifier"], "Main");
  EXPECT_EQ(monitor["Current Space"]["uuid"], "");
  EXPECT_EQ(monitor["Spaces"][1]["uuid"], "8C2B-\"x\"-\u00e9");
  EXPECT_EQ(monitor["Spaces"][1]["pid"], JSON::array({"493"}));
  EXPECT_EQ(monitor["Spaces"][1]["wallpaper"], "62706c697374");
  EXPECT_EQ(monitor["Spaces"][1]["TileLayoutManager"]["Size"], "{1440, 900}");

  for (const char* odd : {"", "{", "{ a = 1 }", "{ a = 1; } trailing", "( 1 2 )", "\"open", "{ = 1; }", "<12",
                          "The domain/default pair of (com.apple.spaces, SpacesDisplayConfiguration) does not exist"}) {
    SCOPED_TRACE(odd);
    EXPECT_EQ(Wallpaper::parsePropertyList(odd), std::nullopt);
  }
  EXPECT_EQ(Wallpaper::parsePropertyList(std::string(200, '(') + std::string(200, ')')), std::nullopt) << "too deep";
  EXPECT_EQ(Wallpaper::parsePropertyList("Main"), JSON("Main"));
}

// Only the attached screens' desktop Spaces count, each screen's current one aside.
TEST(SpacesRecord, OtherSpacesAreCountedOnTheAttachedScreensOnly) {
  auto monitor = [](const std::string& identifier, std::vector<int> types) {
    JSON spaces = JSON::array();
    for (int type : types) spaces.push_back(JSON{{"type", std::to_string(type)}, {"uuid", ""}});
    return JSON{
        {"Display Identifier", identifier}, {"Spaces", spaces}, {"Current Space", spaces.empty() ? JSON() : spaces[0]}};
  };
  auto record = [](std::vector<JSON> monitors) {
    JSON list = JSON::array();
    for (auto& m : monitors) list.push_back(m);
    return JSON{{"Management Data", JSON{{"Monitors", list}}}};
  };
  const std::vector<Frame> layout{{0, 0, 1440, 900, "AAAA-1"}, {1440, 0, 1920, 1080, "BBBB-2"}};
  struct Case {
    const char* what;
    JSON configuration;
    std::vector<Frame> layout;
    std::int64_t others;
  };
  const Case cases[] = {
      {"one Space per screen, as a new Mac has", record({monitor("Main", {0}), monitor("BBBB-2", {0})}), layout, 0},
      {"two on the main screen", record({monitor("Main", {0, 0}), monitor("BBBB-2", {0})}), layout, 1},
      {"the external screen's, its identifier in other case",
       record({monitor("Main", {0}), monitor("bbbb-2", {0, 0, 0})}), layout, 2},
      {"full-screen apps have no picture", record({monitor("Main", {0, 4, 4})}), layout, 0},
      {"a screen no longer attached", record({monitor("Main", {0}), monitor("CCCC-3", {0, 0})}), layout, 0},
      {"no layout: every monitor", record({monitor("Main", {0}), monitor("CCCC-3", {0, 0})}), {}, 1},
      {"no Spaces listed", record({monitor("Main", {})}), layout, 0},
      {"no monitors", JSON{{"Management Data", JSON::object()}}, layout, 0},
      {"not a record at all", JSON("Main"), layout, 0},
      {"monitors not a list", JSON{{"Management Data", JSON{{"Monitors", "Main"}}}}, layout, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Wallpaper::otherSpaces(c.configuration, c.layout), c.others);
  }
}

// Read through `defaults`: a Mac without the record, or with an odd one, tells nothing.
TEST_F(WallpaperTest, OtherSpacesAreReadThroughDefaultsAndAMissingRecordTellsNothing) {
  const std::vector<Frame> layout{{0, 0, 1440, 900, "U1"}};
  const auto read =
      RecordingRunner::argumentsAre("defaults", {"read", "com.apple.spaces", "SpacesDisplayConfiguration"});
  runner.on(read,
            Shell::Result{"{ \"Management Data\" = { Monitors = ( { \"Display Identifier\" = Main; "
                          "Spaces = ( { type = 0; }, { type = 0; } ); } ); }; }",
                          0},
            1);
  EXPECT_EQ(Wallpaper::otherSpaces(layout), 1);
  runner.on(
      read,
      Shell::Result{"", 1, "The domain/default pair of (com.apple.spaces, SpacesDisplayConfiguration) does not exist"},
      1);
  EXPECT_EQ(Wallpaper::otherSpaces(layout), 0);
  runner.on(read, Shell::Result{"{ Monitors = (", 0}, 1);
  EXPECT_EQ(Wallpaper::otherSpaces(layout), 0);
}

TEST(Displays, LayoutRoundsEveryMemberHalfAwayFromZero) {
  headless::HeadlessPlatform mac;
  mac.screens.setScreens({
      {platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 875}},
      {platform::Rect{1439.5, -0.5, 1919.4, 1080.6}, platform::Rect{}},
      {platform::Rect{-2.5, 2.5, 0.49, -1.5}, platform::Rect{}},
  });
  EXPECT_EQ(Displays::getLayout(), (std::vector<Frame>{{0, 0, 1440, 900}, {1440, -1, 1919, 1081}, {-3, 3, 0, -2}}));
  mac.screens.setScreens({});
  EXPECT_TRUE(Displays::getLayout().empty());
}

TEST(Displays, LayoutsMatchInAnyOrderAndExactly) {
  const std::vector<Frame> stored{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
  struct Case {
    const char* what;
    std::vector<Frame> stored;
    std::vector<Frame> current;
    bool matches;
  };
  const Case cases[] = {
      {"same order", stored, {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}}, true},
      {"opposite order", stored, {{1440, 0, 1920, 1080}, {0, 0, 1440, 900}}, true},
      {"one point narrower", stored, {{1440, 0, 1919, 1080}, {0, 0, 1440, 900}}, false},
      {"moved by a point", stored, {{0, 1, 1440, 900}, {1440, 0, 1920, 1080}}, false},
      {"other primary screen", stored, {{-1440, 0, 1440, 900}, {0, 0, 1920, 1080}}, false},
      {"a screen fewer", stored, {{0, 0, 1440, 900}}, false},
      {"a screen more", stored, {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {0, 900, 800, 600}}, false},
      {"nothing stored", {}, {{0, 0, 1440, 900}}, true},
      {"no screen", stored, {}, true},
      {"same screens twice", {stored[0], stored[0]}, {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Displays::layoutsMatch(c.stored, c.current), c.matches) << c.what;
}

TEST(Displays, ScreensKnownByIdentityArePairedByItBeforeTheirFrames) {
  const Frame builtIn{0, 0, 1440, 900, "BUILT-IN"};
  const Frame dell{1440, 0, 1920, 1080, "DELL"};
  const Frame otherOfTheSameSize{1440, 0, 1920, 1080, "OTHER"};
  const Frame bare{1440, 0, 1920, 1080, ""};
  struct Case {
    const char* what;
    std::vector<Frame> stored;
    std::vector<Frame> current;
    bool matches;
  };
  const Case cases[] = {
      {"the same screens", {builtIn, dell}, {dell, builtIn}, true},
      {"another monitor of the same size in the same place", {builtIn, dell}, {builtIn, otherOfTheSameSize}, false},
      {"the same monitor moved", {builtIn, dell}, {builtIn, Frame{0, 900, 1920, 1080, "DELL"}}, false},
      {"two monitors of one size swapped",
       {Frame{0, 0, 1920, 1080, "A"}, Frame{1920, 0, 1920, 1080, "B"}},
       {Frame{0, 0, 1920, 1080, "B"}, Frame{1920, 0, 1920, 1080, "A"}},
       false},
      {"an old profile without identities", {Frame{0, 0, 1440, 900}, bare}, {builtIn, dell}, true},
      {"a system that cannot tell identities", {builtIn, dell}, {Frame{0, 0, 1440, 900}, bare}, true},
      {"one side partly known", {builtIn, bare}, {builtIn, otherOfTheSameSize}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Displays::layoutsMatch(c.stored, c.current), c.matches) << c.what;
}

TEST(Displays, AStoredLayoutKeepsTheIdentityBesideTheFrameAndReadsOldOnes) {
  const std::vector<Frame> layout{{0, 0, 1440, 900, "37D8832A"}, {1440, 0, 1920, 1080, ""}};
  const JSON stored = Displays::layoutJSON(layout);
  EXPECT_EQ(stored, JSON::parse(R"([{"x": 0, "y": 0, "w": 1440, "h": 900, "uuid": "37D8832A"},
                                    {"x": 1440, "y": 0, "w": 1920, "h": 1080}])"));
  EXPECT_EQ(Displays::storedLayout(&stored), layout);
  const JSON old = JSON::parse(R"([{"x": 0, "y": 0, "w": 1440, "h": 900}, {"w": 5, "h": 5}, 7,
                                   {"x": 1, "y": 2, "w": 3, "h": 4, "uuid": 9}])");
  EXPECT_EQ(Displays::storedLayout(&old), (std::vector<Frame>{{0, 0, 1440, 900}, {1, 2, 3, 4}}))
      << "incomplete entries are skipped, a uuid that is no text is none";
  EXPECT_TRUE(Displays::storedLayout(nullptr).empty());
}

TEST(Displays, LayoutCarriesEachScreensIdentity) {
  headless::HeadlessPlatform mac;
  mac.screens.setScreens({
      {platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 875}, 1, "BUILT-IN", "Built-in Retina Display"},
      {platform::Rect{1440, 0, 1920, 1080}, platform::Rect{}, 2, "", ""},
  });
  EXPECT_EQ(Displays::getLayout(), (std::vector<Frame>{{0, 0, 1440, 900, "BUILT-IN"}, {1440, 0, 1920, 1080, ""}}));
}

}  // namespace
