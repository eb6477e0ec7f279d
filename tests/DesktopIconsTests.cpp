#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "DesktopIcons.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/TestValues.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

namespace {

using DesktopIcons::Counts;
using DesktopIcons::DesktopItem;
using DesktopIcons::Position;
using DesktopIcons::PositionMap;
using DesktopIcons::VisibilityWish;
using ScriptRun = RecordingRunner::Run;

using testvalues::lines;

const std::string getPositionsScript = lines({
    R"(tell application "Finder")",
    R"(    set output to "positions" & linefeed)",
    R"(    set itemNames to name of every item of desktop)",
    R"(    set itemPositions to desktop position of every item of desktop)",
    R"(    if (length of itemNames) is not (length of itemPositions) then error "The desktop changed while it was read.")",
    R"(    repeat with i from 1 to length of itemNames)",
    R"(        set itemName to item i of itemNames as text)",
    R"(        set itemPos to item i of itemPositions)",
    R"(        set x to item 1 of itemPos)",
    R"(        set y to item 2 of itemPos)",
    R"(        set output to output & itemName & "||" & x & "||" & y & linefeed)",
    R"(    end repeat)",
    R"(    return output)",
    R"(end tell)",
});

const std::string applyPositionsBody = lines({
    R"(set successCount to 0)",
    R"(set failedCount to 0)",
    R"(set inPlaceCount to 0)",
    R"(tell application "Finder")",
    R"(    set itemNames to name of every item of desktop)",
    R"(    set itemPositions to desktop position of every item of desktop)",
    R"(    repeat with t in targets)",
    R"(        set tName to item 1 of t)",
    R"(        set tX to item 2 of t)",
    R"(        set tY to item 3 of t)",
    R"(        set current to missing value)",
    R"(        if (length of itemNames) is (length of itemPositions) then)",
    R"(            repeat with i from 1 to length of itemNames)",
    R"(                if (item i of itemNames as text) is tName then)",
    R"(                    set current to item i of itemPositions)",
    R"(                    exit repeat)",
    R"(                end if)",
    R"(            end repeat)",
    R"(        end if)",
    R"(        try)",
    R"(            if current is {tX, tY} then)",
    R"(                set inPlaceCount to inPlaceCount + 1)",
    R"(            else)",
    R"(                set desktop position of item tName of desktop to {tX, tY})",
    R"(            end if)",
    R"(            set successCount to successCount + 1)",
    R"(        on error)",
    R"(            set failedCount to failedCount + 1)",
    R"(        end try)",
    R"(    end repeat)",
    R"(end tell)",
    R"(return (successCount as text) & "|" & (failedCount as text) & "|" & (inPlaceCount as text))",
});

bool isApplyScript(const ScriptRun& run) { return run.script().starts_with("set targets to "); }
bool isGetScript(const ScriptRun& run) { return run.script() == getPositionsScript; }
bool isUpdateScript(const ScriptRun& run) { return run.script().find("update desktopFolder") != std::string::npos; }

// A Finder that keeps icon positions and answers the three scripts the
// adapter sends. Icons may drift (land one point right of every target) or
// ignore a number of moves.
class ScriptedFinder {
 public:
  PositionMap icons;
  std::set<std::string> drifting;
  std::map<std::string, int> ignoredMoves;
  // Readings from this one on fail (1 = the first).
  int failReadingsFrom = 0;
  // Called after each placing pass with its number (1 = the first).
  std::function<void(std::size_t)> afterPass;
  std::vector<std::vector<std::string>> passes;  // the names each placing pass targeted
  int readings = 0;

  explicit ScriptedFinder(RecordingRunner& runner) {
    runner.on(isApplyScript, [this](const ScriptRun& run) { return place(run.script()); });
    runner.on(isGetScript, [this](const ScriptRun&) { return read(); });
    runner.on(isUpdateScript, Shell::Result{"", 0});
  }

 private:
  Shell::Result place(const std::string& script) {
    auto targets = parseTargets(script);
    passes.emplace_back();
    int success = 0, failed = 0;
    for (const auto& [name, position] : targets) {
      passes.back().push_back(name);
      auto icon = icons.find(name);
      if (icon == icons.end()) {
        ++failed;
        continue;
      }
      ++success;
      if (ignoredMoves[name] > 0) {
        --ignoredMoves[name];
        continue;
      }
      icon->second = position;
      if (drifting.count(name)) icon->second.x += 1;
    }
    if (afterPass) afterPass(passes.size());
    return {std::to_string(success) + "|" + std::to_string(failed), 0};
  }

  Shell::Result read() {
    ++readings;
    if (failReadingsFrom > 0 && readings >= failReadingsFrom) return {"", 1};
    std::string output;
    for (const auto& [name, position] : icons)
      output += name + "||" + std::to_string(position.x) + "||" + std::to_string(position.y) + "\n";
    return {output, 0};
  }

  // Reads `set targets to {{"name", x, y}, ...}` as AppleScript would.
  static std::vector<std::pair<std::string, Position>> parseTargets(const std::string& script) {
    std::vector<std::pair<std::string, Position>> targets;
    std::size_t at = std::string("set targets to {").size();
    auto expect = [&](const std::string& text) {
      EXPECT_EQ(script.compare(at, text.size(), text), 0) << "at " << at << " in " << script;
      at += text.size();
    };
    auto number = [&] {
      std::size_t used = 0;
      long long value = std::stoll(script.substr(at), &used);
      at += used;
      return static_cast<std::int64_t>(value);
    };
    while (script[at] != '}') {
      if (!targets.empty()) expect(", ");
      expect("{\"");
      std::string name;
      while (script[at] != '"') {
        if (script[at] == '\\') ++at;
        name += script[at++];
      }
      expect("\", ");
      Position position;
      position.x = number();
      expect(", ");
      position.y = number();
      expect("}");
      targets.push_back({name, position});
    }
    return targets;
  }
};

class DesktopIconsTest : public ::testing::Test {
 protected:
  // A home whose path needs escaping in AppleScript.
  TemporaryHome home{"ho\"me\\"};
  headless::HeadlessPlatform mac;
  RecordingRunner runner;
  std::string desktop = home.path() + "/Desktop";

  void SetUp() override { std::filesystem::create_directories(desktop); }

  std::string touch(const std::string& name, bool hidden = false) {
    std::string path = desktop + "/" + name;
    std::ofstream(path) << "x";
    if (hidden) {
      EXPECT_FALSE(mac.fileSystem.setHidden(path, true));
    }
    return path;
  }
  bool hidden(const std::string& name) { return mac.fileSystem.isHidden(desktop + "/" + name).value_or(false); }

  std::vector<ScriptRun> runsWhere(const RecordingRunner::Matcher& matcher) {
    std::vector<ScriptRun> matching;
    for (const auto& run : runner.runs())
      if (matcher(run)) matching.push_back(run);
    return matching;
  }

  std::string updateScript() const {
    return "set desktopFolder to (POSIX file \"" + Shell::escapeForAppleScript(desktop) +
           "\") as alias\ntell application \"Finder\"\n    update desktopFolder\nend tell";
  }
};

// ---- Reading positions -------------------------------------------------------

TEST_F(DesktopIconsTest, PositionsAreReadWithTheFinderScript) {
  runner.on(RecordingRunner::any(), Shell::Result{"Docs||120||240", 0});
  EXPECT_EQ(DesktopIcons::getPositions(), (PositionMap{{"Docs", {120, 240}}}));
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-e", getPositionsScript}));
  EXPECT_EQ(runs[0].timeout, 30);
}

TEST_F(DesktopIconsTest, PositionOutputIsParsedLineByLine) {
  struct Case {
    const char* output;
    PositionMap expected;
  };
  const Case cases[] = {
      {"Docs||120||240\nBad||x||1\nTwo||1||2||3\nFloat||10.9||-3.7", {{"Docs", {120, 240}}, {"Float", {10, -3}}}},
      {"\n\nA||1||2\n\n\nB||3||4\n", {{"A", {1, 2}}, {"B", {3, 4}}}},
      {"A||1||1\nA||2||2", {{"A", {2, 2}}}},
      {"||1||2", {{"", {1, 2}}}},
      {"With space||+5||-0", {{"With space", {5, 0}}}},
      {"Exp||1e2||2.5E-1", {{"Exp", {100, 0}}}},
      {"Neg||-1.9||-0.1", {{"Neg", {-1, 0}}}},
      {"Tiny||1e-400||1E+2", {{"Tiny", {0, 100}}}},
      {"Min||-9223372036854775808||9223372036854775807e-10", {{"Min", {INT64_MIN, 922337203}}}},
      // Not the strict number syntax.
      {"A|| 1||2\nB||1 ||2\nC||.5||1\nD||5.||1\nE||1,5||2\nF||0x10||1\nG||inf||1\nH||nan||1\nI||1e||1\nJ||--1||1", {}},
      // Not finite, or beyond 64 bits.
      {"A||1e400||1\nB||9223372036854775808||0\nC||-1e19||0", {}},
      // A name holding the separator gives too many fields.
      {"Odd||name||1||2\nShort||1\nEmpty||||1", {}},
  };
  for (const auto& c : cases) {
    runner.on(RecordingRunner::any(), Shell::Result{c.output, 0}, 1);
    EXPECT_EQ(DesktopIcons::getPositions(), c.expected) << c.output;
  }
}

TEST_F(DesktopIconsTest, PositionsAreEmptyWhenTheFinderCannotBeAsked) {
  runner.on(RecordingRunner::any(), Shell::Result{"Docs||1||2", 1});
  EXPECT_TRUE(DesktopIcons::getPositions().empty());
  runner.on(RecordingRunner::any(), Shell::Result{"", -1});
  EXPECT_TRUE(DesktopIcons::getPositions().empty());
}

// ---- Placing icons -----------------------------------------------------------

TEST_F(DesktopIconsTest, PlacingScriptEscapesNamesAndListsEveryTarget) {
  runner.on(isApplyScript, Shell::Result{"0|2", 0});
  DesktopIcons::setPositions({{R"(Say "hi" \ now)", {30, 40}}, {"Plain", {1, -2}}});
  auto runs = runner.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
  EXPECT_EQ(runs[0].script(), R"(set targets to {{"Plain", 1, -2}, {"Say \"hi\" \\ now", 30, 40}})"
                              "\n" +
                                  applyPositionsBody);
}

TEST_F(DesktopIconsTest, PlacingTimeLimitGrowsWithTheNumberOfIcons) {
  const std::pair<int, double> cases[] = {{1, 10},   {20, 10},    {50, 10},  {51, 10.1},
                                          {100, 15}, {249, 29.9}, {250, 30}, {300, 30}};
  for (auto [entries, limit] : cases) {
    runner.clear();
    runner.on(isApplyScript, Shell::Result{"0|0", 0}, 1);
    PositionMap desired;
    for (int i = 0; i < entries; ++i) desired["Icon " + std::to_string(i)] = {i, i};
    DesktopIcons::setPositions(desired);
    auto runs = runner.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].timeout, limit, 1e-9) << entries << " icons";
  }
}

TEST_F(DesktopIconsTest, FirstPassCountsStandWhenTheVerificationReadsNothing) {
  // Three icons; the reading that should verify them fails. Any output other
  // than two plain integers (and the number left in place) counts every icon as failed.
  const PositionMap desired{{"A", {1, 1}}, {"B", {2, 2}}, {"C", {3, 3}}};
  const std::pair<const char*, Counts> cases[] = {
      {"3|0", {3, 0}},     {"2|1", {2, 1}},   {"+2|-1", {2, -1}},
      {"007|0", {7, 0}},   {"3|", {0, 3}},    {"|3", {0, 3}},
      {"3|0|0", {3, 0}},   {"3", {0, 3}},     {"3|0|x", {0, 3}},
      {"3|0|0|0", {0, 3}}, {"2|1|", {0, 3}},  {" 3|0", {0, 3}},
      {"3|0 ", {0, 3}},    {"3.0|0", {0, 3}}, {"a|b", {0, 3}},
      {"", {0, 3}},        {"+-3|0", {0, 3}}, {"99999999999|0", {0, 3}},
  };
  for (const auto& [output, expected] : cases) {
    runner.clear();
    runner.on(isApplyScript, Shell::Result{output, 0}, 1);
    runner.on(isGetScript, Shell::Result{"", 1}, 1);
    EXPECT_EQ(DesktopIcons::setPositions(desired), expected) << output;
    EXPECT_EQ(runsWhere(isApplyScript).size(), 1u) << output;
  }
  EXPECT_EQ(mac.clock.now(), headless::HeadlessPlatform::defaultStart) << "no retry pause";
}

TEST_F(DesktopIconsTest, IconsAlreadyInPlaceAreNotMovedRedrawnOrReadAgain) {
  const PositionMap desired{{"A", {1, 1}}, {"B", {2, 2}}, {"C", {3, 3}}};
  struct Case {
    const char* output;
    Counts expected;
    bool verified;
  };
  const Case cases[] = {
      {"3|0|3", {3, 0}, false},  // all three were there
      {"2|1|2", {2, 1}, false},  // one is missing, the others were there
      {"3|0|2", {3, 0}, true},   // one was moved: redrawn and read back
  };
  for (const auto& c : cases) {
    runner.clear();
    runner.on(isApplyScript, Shell::Result{c.output, 0}, 1);
    runner.on(RecordingRunner::scriptContains("update desktopFolder"), Shell::Result{"", 0});
    runner.on(isGetScript, Shell::Result{"positions\nA||1||1\nB||2||2\nC||3||3\n", 0});
    EXPECT_EQ(DesktopIcons::setPositions(desired), c.expected) << c.output;
    EXPECT_EQ(runsWhere(isApplyScript).size(), 1u) << c.output;
    EXPECT_EQ(runsWhere(isGetScript).empty(), !c.verified) << c.output;
    EXPECT_EQ(runner.runs().size(), c.verified ? 3u : 1u) << c.output;
  }
}

TEST_F(DesktopIconsTest, AFailedPlacingRunFailsEveryIcon) {
  runner.on(isApplyScript, Shell::Result{"2|0", 1});
  EXPECT_EQ(DesktopIcons::setPositions({{"A", {1, 1}}, {"B", {2, 2}}}), (Counts{0, 2}));
  EXPECT_EQ(runner.runs().size(), 1u);
}

TEST_F(DesktopIconsTest, NothingToPlaceRunsNothing) {
  EXPECT_EQ(DesktopIcons::setPositions({}), (Counts{0, 0}));
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(DesktopIconsTest, AllIconsPlacedOnTheFirstPass) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}, {"B", {0, 0}}, {R"(Say "hi" \ now)", {0, 0}}};
  const PositionMap desired{{"A", {100, 200}}, {"B", {-5, 7}}, {R"(Say "hi" \ now)", {300, 40}}};
  EXPECT_EQ(DesktopIcons::setPositions(desired), (Counts{3, 0}));
  EXPECT_EQ(finder.icons, desired) << "the quoted name reached its icon";
  EXPECT_EQ(finder.passes.size(), 1u);
  EXPECT_EQ(finder.readings, 1);
  EXPECT_EQ(mac.clock.now(), headless::HeadlessPlatform::defaultStart);
  EXPECT_EQ(mac.workspace.notedPaths(), std::vector<std::string>{desktop});
}

TEST_F(DesktopIconsTest, AnIconThatAlwaysDriftsFailsAfterTwoRetries) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}, {"B", {0, 0}}, {"C", {0, 0}}, {"D", {0, 0}}};
  finder.drifting = {"C"};
  const PositionMap desired{{"A", {10, 10}}, {"B", {20, 20}}, {"C", {30, 30}}, {"D", {40, 40}}};

  EXPECT_EQ(DesktopIcons::setPositions(desired), (Counts{3, 1}));

  using Names = std::vector<std::string>;
  EXPECT_EQ(finder.passes, (std::vector<Names>{{"A", "B", "C", "D"}, {"C"}, {"C"}}))
      << "retries place only what is off";
  EXPECT_EQ(finder.readings, 3);
  EXPECT_EQ(runsWhere(isUpdateScript).size(), 3u);
  EXPECT_EQ(mac.workspace.notedPaths().size(), 3u);
  EXPECT_NEAR(mac.clock.now() - headless::HeadlessPlatform::defaultStart, 1.2, 1e-4);
  auto retries = runsWhere(isApplyScript);
  EXPECT_EQ(retries[1].timeout, 10);
}

TEST_F(DesktopIconsTest, RetriesAreVerifiedAgainstEveryDesiredIcon) {
  // B ignores the first move; while the first retry places B, the Finder
  // rearranges A away again, so the second retry must place A.
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}, {"B", {0, 0}}};
  finder.ignoredMoves = {{"B", 1}};
  finder.afterPass = [&finder](std::size_t pass) {
    if (pass == 2) finder.icons["A"] = {9, 9};
  };
  EXPECT_EQ(DesktopIcons::setPositions({{"A", {1, 1}}, {"B", {2, 2}}}), (Counts{2, 0}));
  using Names = std::vector<std::string>;
  EXPECT_EQ(finder.passes, (std::vector<Names>{{"A", "B"}, {"B"}, {"A"}}));
}

TEST_F(DesktopIconsTest, AnIconPlacedByTheFirstRetryEndsTheRetries) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}, {"B", {0, 0}}, {"C", {0, 0}}};
  finder.ignoredMoves = {{"B", 1}};
  const PositionMap desired{{"A", {1, 1}}, {"B", {2, 2}}, {"C", {3, 3}}};
  EXPECT_EQ(DesktopIcons::setPositions(desired), (Counts{3, 0}));
  using Names = std::vector<std::string>;
  EXPECT_EQ(finder.passes, (std::vector<Names>{{"A", "B", "C"}, {"B"}}));
  EXPECT_EQ(finder.readings, 3) << "after the first pass, after the retry, and the final check";
  EXPECT_NEAR(mac.clock.now() - headless::HeadlessPlatform::defaultStart, 0.6, 1e-4);
}

TEST_F(DesktopIconsTest, AMissingIconCountsAsFailed) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}};
  EXPECT_EQ(DesktopIcons::setPositions({{"A", {5, 5}}, {"Gone", {6, 6}}}), (Counts{1, 1}));
  EXPECT_EQ(finder.passes.size(), 3u);
}

TEST_F(DesktopIconsTest, NothingPlacedOnTheFirstPassReturnsAtOnce) {
  ScriptedFinder finder(runner);  // an empty desktop
  PositionMap desired;
  for (const char* name : {"A", "B", "C", "D", "E"}) desired[name] = {1, 2};
  EXPECT_EQ(DesktopIcons::setPositions(desired), (Counts{0, 5}));
  EXPECT_EQ(runner.runs().size(), 1u) << "no refresh, verification or retry";
  EXPECT_TRUE(mac.workspace.notedPaths().empty());
}

TEST_F(DesktopIconsTest, AReadingThatFailsAfterARetryKeepsTheFirstPassCounts) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}, {"B", {0, 0}}};
  finder.drifting = {"B"};
  finder.failReadingsFrom = 2;
  EXPECT_EQ(DesktopIcons::setPositions({{"A", {1, 1}}, {"B", {2, 2}}}), (Counts{2, 0}));
  EXPECT_EQ(finder.passes.size(), 2u) << "an empty reading skips the second retry";
  EXPECT_EQ(finder.readings, 3);
}

// ---- Refreshing the desktop --------------------------------------------------

TEST_F(DesktopIconsTest, RefreshNotesTheChangeAndUpdatesTheDesktopFolder) {
  ScriptedFinder finder(runner);
  finder.icons = {{"A", {0, 0}}};
  DesktopIcons::setPositions({{"A", {1, 1}}});
  auto updates = runsWhere(isUpdateScript);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].script(), updateScript());
  EXPECT_THAT(updates[0].script(), ::testing::HasSubstr(R"(ho\"me\\)")) << "the home path is escaped";
  EXPECT_EQ(updates[0].timeout, 30);
  EXPECT_TRUE(runsWhere(RecordingRunner::program("/killall")).empty());
  EXPECT_EQ(mac.workspace.notedPaths(), std::vector<std::string>{desktop});
}

TEST_F(DesktopIconsTest, ARefreshThatFailsRestartsTheFinder) {
  runner.on(isApplyScript, Shell::Result{"1|0", 0});
  runner.on(isGetScript, Shell::Result{"", 1});
  runner.on(isUpdateScript, Shell::Result{"", 1});
  EXPECT_EQ(DesktopIcons::setPositions({{"A", {1, 1}}}), (Counts{1, 0}));
  auto killalls = runsWhere(RecordingRunner::program("/killall"));
  ASSERT_EQ(killalls.size(), 1u);
  EXPECT_EQ(killalls[0].executable, "/usr/bin/killall");
  EXPECT_EQ(killalls[0].arguments, std::vector<std::string>{"Finder"});
  EXPECT_EQ(killalls[0].timeout, 5);
}

// ---- Items and visibility ----------------------------------------------------

TEST_F(DesktopIconsTest, ItemsAreSortedWithoutDotFiles) {
  touch("b.txt");
  touch("A.pdf", true);
  touch(".DS_Store");
  touch(".hidden-dot", true);
  std::filesystem::create_directory(desktop + "/Folder");
  EXPECT_EQ(DesktopIcons::getAllItems(),
            (std::vector<DesktopItem>{{"A.pdf", true}, {"Folder", false}, {"b.txt", false}}));
  EXPECT_EQ(DesktopIcons::getHiddenItems(), std::vector<std::string>{"A.pdf"});
}

TEST_F(DesktopIconsTest, NamesSortByTheirComposedForms) {
  const std::string decomposed = "e\xCC\x81.txt";  // é as e + combining acute
  touch(decomposed);
  touch("f.txt");
  touch("E.txt");
  // Composed, é (U+00E9) follows f; decomposed bytes would put it first.
  EXPECT_EQ(DesktopIcons::getAllItems(),
            (std::vector<DesktopItem>{{"E.txt", false}, {"f.txt", false}, {decomposed, false}}))
      << "the name itself stays as the file system has it";
}

TEST_F(DesktopIconsTest, AMissingDesktopHasNoItems) {
  std::filesystem::remove_all(desktop);
  EXPECT_TRUE(DesktopIcons::getAllItems().empty());
  EXPECT_TRUE(DesktopIcons::getHiddenItems().empty());
}

TEST(DesktopIconsVisibility, ChangesAreTheWishesThatDiffer) {
  const std::vector<DesktopItem> current{{"A", false}, {"B", true}, {"C", false}};
  struct Case {
    std::vector<VisibilityWish> desired, expected;
  };
  const Case cases[] = {
      {{{"A", false}, {"B", true}}, {}},
      {{{"C", true}, {"A", true}}, {{"C", true}, {"A", true}}},
      {{{"B", false}, {"Gone", false}, {"A", false}}, {{"B", false}, {"Gone", false}}},
      {{}, {}},
      {{{"a", false}}, {{"a", false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopIcons::visibilityChanges(c.desired, current), c.expected);
}

TEST_F(DesktopIconsTest, VisibilityIsSetOnTheFilesAndTheDesktopRefreshed) {
  touch("A.pdf", true);
  touch("b.txt");
  touch("c.txt");
  runner.on(isUpdateScript, Shell::Result{"", 0});
  // defaults read fails: the preference was never set.
  Counts counts = DesktopIcons::applyVisibility({{"b.txt", true}, {"A.pdf", false}, {"c.txt", false}});
  EXPECT_EQ(counts, (Counts{3, 0}));
  EXPECT_TRUE(hidden("b.txt"));
  EXPECT_FALSE(hidden("A.pdf"));
  EXPECT_FALSE(hidden("c.txt"));
  auto defaults = runsWhere(RecordingRunner::program("/defaults"));
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].executable, "/usr/bin/defaults");
  EXPECT_EQ(defaults[0].arguments, (std::vector<std::string>{"read", "com.apple.finder", "AppleShowAllFiles"}));
  EXPECT_EQ(defaults[0].timeout, 30);
  EXPECT_EQ(runsWhere(isUpdateScript).size(), 1u);
  EXPECT_EQ(mac.workspace.notedPaths(), std::vector<std::string>{desktop});
}

TEST_F(DesktopIconsTest, WishesForAbsentItemsFailAndChangeNothing) {
  touch("b.txt");
  std::ofstream(home.path() + "/outside") << "x";
  Counts counts =
      DesktopIcons::applyVisibility({{"Gone", false}, {"Gone too", true}, {"../outside", true}, {"b.txt", false}});
  EXPECT_EQ(counts, (Counts{1, 3}));
  EXPECT_FALSE(mac.fileSystem.isHidden(home.path() + "/outside").value_or(false))
      << "a name never leaves the desktop folder";
  EXPECT_TRUE(runsWhere(isUpdateScript).empty()) << "nothing changed, nothing to refresh";
  EXPECT_TRUE(mac.workspace.notedPaths().empty());
}

TEST_F(DesktopIconsTest, FulfilledWishesNeedNoRefresh) {
  touch("A.pdf", true);
  EXPECT_EQ(DesktopIcons::applyVisibility({{"A.pdf", true}}), (Counts{1, 0}));
  EXPECT_TRUE(runsWhere(isUpdateScript).empty());
  EXPECT_EQ(runsWhere(RecordingRunner::program("/defaults")).size(), 1u) << "a hiding wish still checks the Finder";
}

TEST_F(DesktopIconsTest, ShowingItemsLeavesTheFinderPreferenceAlone) {
  touch("A.pdf", true);
  runner.on(isUpdateScript, Shell::Result{"", 0});
  EXPECT_EQ(DesktopIcons::applyVisibility({{"A.pdf", false}}), (Counts{1, 0}));
  EXPECT_FALSE(hidden("A.pdf"));
  EXPECT_TRUE(runsWhere(RecordingRunner::program("/defaults")).empty());
  EXPECT_EQ(runsWhere(isUpdateScript).size(), 1u);
}

TEST_F(DesktopIconsTest, HidingWhileTheFinderShowsHiddenFilesRewritesThePreference) {
  std::string answer;
  runner.on(RecordingRunner::argumentsAre("/defaults", {"read", "com.apple.finder", "AppleShowAllFiles"}),
            [&answer](const ScriptRun&) {
              return Shell::Result{answer, 0};
            });
  runner.on(RecordingRunner::program("/defaults"), Shell::Result{"", 0});
  runner.on(RecordingRunner::program("/killall"), Shell::Result{"", 0});
  runner.on(isUpdateScript, Shell::Result{"", 0});
  touch("b.txt");

  const std::pair<const char*, bool> answers[] = {
      {"1", true},  {"true", true},   {"YES", true}, {" Yes \n", true}, {"TRUE", true},
      {"0", false}, {"false", false}, {"no", false}, {"", false},       {"on", false},
  };
  for (const auto& [value, showsHidden] : answers) {
    answer = value;
    ASSERT_FALSE(mac.fileSystem.setHidden(desktop + "/b.txt", false));
    runner.clear();

    EXPECT_EQ(DesktopIcons::applyVisibility({{"b.txt", true}}), (Counts{1, 0})) << value;
    auto runs = runner.runs();
    if (showsHidden) {
      ASSERT_EQ(runs.size(), 3u) << value;
      EXPECT_EQ(runs[1].arguments,
                (std::vector<std::string>{"write", "com.apple.finder", "AppleShowAllFiles", "-bool", "false"}));
      EXPECT_EQ(runs[1].timeout, 30);
      EXPECT_EQ(runs[2].executable, "/usr/bin/killall");
      EXPECT_EQ(runs[2].arguments, std::vector<std::string>{"Finder"});
      EXPECT_EQ(runs[2].timeout, 5);
    } else {
      ASSERT_EQ(runs.size(), 2u) << value;
      EXPECT_TRUE(isUpdateScript(runs[1])) << value;
    }
  }
}

TEST_F(DesktopIconsTest, AFailedPreferenceRewriteFallsBackToARefresh) {
  std::string failing;
  auto exitCode = [&failing](const char* program) {
    return [&failing, program](const ScriptRun&) { return Shell::Result{"", failing == program ? 1 : 0}; };
  };
  runner.on(RecordingRunner::argumentsAre("/defaults", {"read", "com.apple.finder", "AppleShowAllFiles"}),
            Shell::Result{"1", 0});
  runner.on(RecordingRunner::program("/defaults"), exitCode("/defaults"));
  runner.on(RecordingRunner::program("/killall"), exitCode("/killall"));
  runner.on(isUpdateScript, Shell::Result{"", 0});
  touch("b.txt");

  for (const char* program : {"/defaults", "/killall"}) {
    failing = program;
    ASSERT_FALSE(mac.fileSystem.setHidden(desktop + "/b.txt", false));
    runner.clear();
    EXPECT_EQ(DesktopIcons::applyVisibility({{"b.txt", true}}), (Counts{1, 0}));
    auto runs = runner.runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(isUpdateScript(runs.back())) << program << " failed";
    EXPECT_TRUE(hidden("b.txt"));
  }
}

}  // namespace
