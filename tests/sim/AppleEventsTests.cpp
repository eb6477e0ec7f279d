// The Apple events a script sends, as the interpreter counts them: one per
// get, set or command with the whole object specifier it names, nothing for
// the script's own values; and what each event costs with the latency fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Sim/AppleScript/Interpreter.h"
#include "Platform/Sim/ScriptModel.h"
#include "sim/AppleScriptGoldenScripts.h"
#include "sim/SimTestSupport.h"

using sim::applescript::EventCounts;
using ScriptOutcome = sim::applescript::Outcome;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

sim::Window window(int x, int y, std::vector<std::string> urls = {}) {
  sim::Window result;
  result.title = "w";
  result.x = x;
  result.y = y;
  result.w = 300;
  result.h = 200;
  for (auto& url : urls) result.tabs.push_back(sim::Tab{url, url});
  result.activeTab = result.tabs.empty() ? 0 : 1;
  return result;
}

sim::RunningApp process(std::string name, std::string bundleID, std::int32_t pid, std::vector<sim::Window> windows,
                        std::string policy = "regular") {
  sim::RunningApp app;
  app.name = std::move(name);
  app.bundleID = std::move(bundleID);
  app.pid = pid;
  app.policy = std::move(policy);
  app.windows = std::move(windows);
  return app;
}

class AppleEvents : public testing::Test {
 protected:
  void SetUp() override {
    mac.screens = {sim::Screen{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    mac.desktops = {sim::Desktop{"/pictures/one.heic"}, sim::Desktop{"/pictures/two.heic"}};
    mac.running = {process("Finder", "com.apple.finder", 100, {}),
                   process("Dock", "com.apple.dock", 101, {window(0, 850)}, "prohibited"),
                   process("TextEdit", "com.apple.TextEdit", 200, {window(10, 20), window(30, 40), window(50, 60)}),
                   process("Safari", "com.apple.Safari", 300,
                           {window(0, 25, {"https://a.example/", "https://b.example/", "https://c.example/"})})};
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) box.touch(std::string("Desktop/") + name);
    mac.finder.icons = {{"a.txt", {10, 10}}, {"b.txt", {20, 20}}, {"c.txt", {30, 30}}};
  }

  ScriptOutcome run(const std::string& script) {
    sim::ScriptModel model(mac, box.desktop, [this](double seconds) { pauses.push_back(seconds); });
    return sim::applescript::runScript(script, model);
  }

  simtest::SimSandbox box;
  sim::Mac mac;
  std::vector<double> pauses;
};

struct Counted {
  const char* script;
  EventCounts events;
  const char* output;  // what the script prints, with its line end
};

TEST_F(AppleEvents, EachGetSetAndCommandIsOneEventWithTheWholeSpecifier) {
  const Counted cases[] = {
      // A property of every element is fetched in one event, as a list.
      {"tell application \"Finder\" to get name of every item of desktop", {{"Finder", 1}}, "a.txt, b.txt, c.txt\n"},
      {"tell application \"Finder\" to get desktop position of every item of desktop",
       {{"Finder", 1}},
       "10, 10, 20, 20, 30, 30\n"},
      {"tell application \"System Events\" to get size of windows of process \"TextEdit\"",
       {{"System Events", 1}},
       "300, 200, 300, 200, 300, 200\n"},
      {"tell application \"System Events\" to get picture of every desktop",
       {{"System Events", 1}},
       "/pictures/one.heic, /pictures/two.heic\n"},
      {"tell application \"Safari\" to get URL of every tab of window 1",
       {{"Safari", 1}},
       "https://a.example/, https://b.example/, https://c.example/\n"},
      // A reference by name is one event however many items the application looks through.
      {"tell application \"Finder\" to set desktop position of item \"c.txt\" of desktop to {5, 6}",
       {{"Finder", 1}},
       "5, 6\n"},
      // The whose clause is the application's work.
      {"tell application \"System Events\" to get unix id of every process whose background only is false",
       {{"System Events", 1}},
       "100, 200, 300\n"},
      // Asking each item again costs one event per item.
      {"tell application \"Finder\"\n set xs to every item of desktop\n set n to {}\n repeat with x in xs\n"
       "  set n to n & {name of x}\n end repeat\n return n\nend tell",
       {{"Finder", 4}},
       "a.txt, b.txt, c.txt\n"},
      // The script's own lists cost nothing; naming a tell target sends nothing.
      {"tell application \"System Events\"\n tell process \"TextEdit\"\n  set p to {1, 2}\n  return item 2 of p\n"
       " end tell\nend tell",
       {},
       "2\n"},
      {"tell application \"System Events\" to tell process \"TextEdit\" to get position of window 2",
       {{"System Events", 1}},
       "30, 40\n"},
      {"tell application \"Finder\" to count every item of desktop", {{"Finder", 1}}, "3\n"},
      // An index worked out by another event is that event's.
      {"tell application \"System Events\" to get position of window (count windows of process \"TextEdit\") of "
       "process \"TextEdit\"",
       {{"System Events", 2}},
       "50, 60\n"},
      // A failed event was still sent.
      {"tell application \"Finder\"\n try\n  get name of item \"gone.txt\" of desktop\n end try\nend tell",
       {{"Finder", 1}},
       ""},
      {"tell application \"System Events\"\n tell process \"Gone\"\n  try\n   get name of window 1\n  end try\n"
       "  try\n   get name of window 2\n  end try\n end tell\nend tell",
       {{"System Events", 2}},
       ""},
      // Commands: to an application, one each; a standard addition outside every tell stays in the script.
      {"ignoring application responses\n tell application \"Safari\" to quit\nend ignoring", {{"Safari", 1}}, ""},
      {"set volume output volume 40\nreturn output volume of (get volume settings)", {}, "40\n"},
      {"tell application \"Safari\" to make new tab at end of tabs of window 1 with properties "
       "{URL:\"https://d.example/\"}"
       "\ntell application \"Safari\" to get URL of tab 4 of window 1",
       {{"Safari", 2}},
       "https://d.example/\n"},
  };
  for (const Counted& c : cases) {
    SetUp();
    const ScriptOutcome outcome = run(c.script);
    EXPECT_EQ(outcome.errorOutput, "") << c.script;
    EXPECT_EQ(outcome.output, c.output) << c.script;
    EXPECT_EQ(outcome.events, c.events) << c.script;
  }
}

TEST_F(AppleEvents, OnlyAnApplicationsElementsShareOutAProperty) {
  // A list of the script's own has no names; its length stays its own.
  const ScriptOutcome listName = run("set xs to {\"a\", \"b\"}\nreturn name of every item of xs");
  EXPECT_EQ(listName.exitCode, 1);
  EXPECT_THAT(listName.errorOutput, HasSubstr("Can’t get name of {\"a\", \"b\"}."));
  EXPECT_EQ(run("set xs to {\"a\", \"b\", \"c\"}\nreturn length of every item of xs").output, "3\n");
  EXPECT_EQ(run("tell application \"Finder\" to get name of every item of desktop whose name is \"b.txt\"").output,
            "b.txt\n");
}

TEST_F(AppleEvents, AnElementByNameIsFoundIgnoringCaseUnlessCaseIsConsidered) {
  const struct {
    const char* script;
    const char* output;
  } cases[] = {
      {"tell application \"Finder\" to get name of item \"B.TXT\" of desktop", "b.txt\n"},
      {"tell application \"System Events\" to get unix id of process \"textedit\"", "200\n"},
      {"considering case\n tell application \"Finder\" to get name of item \"B.TXT\" of desktop\nend considering", ""},
      {"considering case\n tell application \"System Events\" to get unix id of process \"textedit\"\nend considering",
       ""},
  };
  for (const auto& c : cases) {
    const ScriptOutcome outcome = run(c.script);
    EXPECT_EQ(outcome.output, c.output) << c.script;
    if (*c.output == '\0') {
      EXPECT_THAT(outcome.errorOutput, HasSubstr("(-1728)")) << c.script;
    }
  }
}

TEST_F(AppleEvents, EveryEventTheScriptWaitsForCostsTheLatency) {
  mac.faults.eventLatency = 2.5;
  const ScriptOutcome outcome =
      run("tell application \"Finder\"\n set xs to name of every item of desktop\n"
          " set desktop position of item \"a.txt\" of desktop to {1, 1}\nend tell\n"
          "ignoring application responses\n tell application \"Safari\" to quit\nend ignoring");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput;
  EXPECT_EQ(outcome.events, (EventCounts{{"Finder", 2}, {"Safari", 1}}));
  // The quit is sent without waiting for the answer.
  EXPECT_THAT(pauses, ElementsAre(0.0025, 0.0025));

  mac.faults.eventLatency = 0;
  pauses.clear();
  run("tell application \"Finder\" to get name of every item of desktop");
  EXPECT_TRUE(pauses.empty());
}

TEST_F(AppleEvents, AnApplicationThatRefusesEventsStillCountsThem) {
  mac.faults.scriptingDenied = {"Finder"};
  const ScriptOutcome outcome = run("tell application \"Finder\" to get name of every item of desktop");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_THAT(outcome.errorOutput, HasSubstr("(-1743)"));
  EXPECT_EQ(outcome.events, (EventCounts{{"Finder", 1}}));
}

// The app's listing and placing scripts: events grow with the items they
// read or place, and reading a whole list is one event.
TEST_F(AppleEvents, TheAppsScriptsSendEventsInProportionToTheirItems) {
  for (int i = 0; i < 40; ++i) box.touch("Desktop/more " + std::to_string(i) + ".txt");
  std::vector<std::tuple<std::string, int, int>> targets;
  for (int i = 0; i < 40; i += 2) targets.emplace_back("more " + std::to_string(i) + ".txt", i, 2 * i);
  targets.emplace_back("missing.txt", 1, 1);
  const struct {
    std::string script;
    EventCounts events;
  } cases[] = {
      {golden::desktopPositions, {{"Finder", 2}}},
      // The names and places of all items, then one event per target to move, found or not.
      {golden::placeIcons(targets), {{"Finder", 2 + 21}}},
      {golden::desktopPictures, {{"System Events", 1}}},
      // The process list, then four reads per process (unix id, positions, sizes, titles): Finder, TextEdit and Safari.
      {golden::windowListing, {{"System Events", 1 + 4 * 3}}},
      // The window list, then mode and addresses of the one window.
      {golden::browserTabs("Safari"), {{"Safari", 3}}},
  };
  for (const auto& c : cases) {
    const ScriptOutcome outcome = run(c.script);
    EXPECT_EQ(outcome.exitCode, 0) << c.script << "\n" << outcome.errorOutput;
    EXPECT_EQ(outcome.events, c.events) << c.script;
  }
  EXPECT_EQ(mac.finder.icons.at("more 38.txt"), (sim::IconPosition{38, 76}));
}

// The osascript stand-in adds each script's events to mac.json, which
// kivora-sim shows in all and for the recent scripts.
TEST(AppleEventStatistics, OsascriptRecordsThemAndKivoraSimShowsThem) {
  simtest::SimSandbox box;
  box.linkTools();
  sim::Mac start;
  start.running = {process("Finder", "com.apple.finder", 100, {}),
                   process("TextEdit", "com.apple.TextEdit", 200, {window(1, 2), window(3, 4)})};
  box.state.write(start);
  box.touch("Desktop/a.txt");

  ASSERT_EQ(box.cli({"fault", "event-latency", "0.5"}).code, 0);
  EXPECT_EQ(box.state.read().faults.eventLatency, 0.5);
  EXPECT_EQ(box.tool("osascript", {"-e", "tell application \"Finder\" to get name of every item of desktop"}).out,
            "a.txt\n");
  EXPECT_EQ(box.tool("osascript", {"-e", "tell application \"System Events\"", "-e",
                                   "repeat with w in windows of process \"TextEdit\"", "-e", "get position of w", "-e",
                                   "end repeat", "-e", "end tell"})
                .code,
            0);
  EXPECT_EQ(box.tool("osascript", {"-e", "error \"boom\""}).code, 1);

  const sim::Statistics statistics = box.state.read().statistics;
  EXPECT_EQ(statistics.scripts, 3);
  EXPECT_EQ(statistics.appleEvents, (EventCounts{{"Finder", 1}, {"System Events", 3}}));
  ASSERT_EQ(statistics.recentScripts.size(), 3u);
  EXPECT_EQ(statistics.recentScripts[1].script,
            "tell application \"System Events\"; repeat with w in windows of process \"TextEdit\"");
  EXPECT_EQ(statistics.recentScripts[1].appleEvents, (EventCounts{{"System Events", 3}}));

  const simtest::Outcome shown = box.cli({"show"});
  EXPECT_THAT(shown.out, HasSubstr("Apple events take 0.5 ms"));
  EXPECT_THAT(shown.out, HasSubstr("Apple events\n  Finder 1, System Events 3 in 3 scripts\n"));
  EXPECT_EQ(box.cli({"show", "events"}).out,
            "1\tFinder 1\ttell application \"Finder\" to get name of every item of desktop\n"
            "3\tSystem Events 3\ttell application \"System Events\"; repeat with w in windows of process \"TextEdit\"\n"
            "0\tnone\terror \"boom\"\n");
}

TEST(AppleEventStatistics, OnlyTheRecentScriptsAreKeptEachByItsFirstLines) {
  sim::Mac mac;
  const std::string longLine = "set targets to {" + std::string(200, 'x') + "}";
  for (std::size_t i = 0; i < sim::Statistics::recentLimit + 5; ++i)
    mac.countScript("\n  \n" + std::to_string(i) + "\n  second\nthird", {{"Finder", 2}});
  mac.countScript(longLine + "\nreturn 1", {});
  const auto& recent = mac.statistics.recentScripts;
  ASSERT_EQ(recent.size(), sim::Statistics::recentLimit);
  EXPECT_EQ(recent.front().script, "6; second");
  EXPECT_EQ(recent.back().script, longLine.substr(0, 120) + "…");
  EXPECT_EQ(mac.statistics.appleEvents.at("Finder"), 2 * static_cast<std::int64_t>(sim::Statistics::recentLimit + 5));
  EXPECT_EQ(mac.statistics.scripts, static_cast<std::int64_t>(sim::Statistics::recentLimit + 6));
}

}  // namespace
