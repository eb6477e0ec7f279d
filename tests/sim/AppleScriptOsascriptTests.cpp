// The osascript stand-in as the app meets it: a child process linked under
// the sim root, its exit codes, its two output streams and mac.json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "Platform/Sim/MacState.h"
#include "sim/AppleScriptGoldenScripts.h"
#include "sim/SimTestSupport.h"

using simtest::Outcome;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

class Osascript : public testing::Test {
 protected:
  void SetUp() override {
    box.linkTools();
    sim::Mac mac;
    sim::RunningApp finder;
    finder.name = "Finder";
    finder.bundleID = "com.apple.finder";
    finder.pid = 100;
    mac.running.push_back(finder);
    mac.scriptNotificationsAllowed = true;
    box.state.write(mac);
  }

  Outcome osascript(const std::vector<std::string>& args) { return box.tool("osascript", args); }
  Outcome script(const std::string& text) { return osascript({"-e", text}); }

  // name -> (x, y), read back the way the desktop adapter parses the listing.
  std::map<std::string, std::pair<int, int>> positions() {
    const Outcome listed = script(golden::desktopPositions);
    EXPECT_EQ(listed.code, 0) << listed.err;
    std::map<std::string, std::pair<int, int>> result;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
      const auto first = line.find("||");
      const auto second = line.find("||", first + 2);
      if (first == std::string::npos || second == std::string::npos) continue;
      result[line.substr(0, first)] = {std::stoi(line.substr(first + 2, second - first - 2)),
                                       std::stoi(line.substr(second + 2))};
    }
    return result;
  }

  simtest::SimSandbox box;
};

TEST_F(Osascript, PrintsTheResultWithALineEndAndExitsZero) {
  const Outcome outcome = script("return {1, \"two\"}");
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, "1, two\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(Osascript, SeveralScriptArgumentsAreOneScriptOfSeveralLines) {
  const Outcome outcome = osascript({"-e", "set x to 40", "-e", "tell application \"Finder\"", "-e", "set x to x + 2",
                                     "-e", "end tell", "-e", "return x"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "42\n");
}

TEST_F(Osascript, ReadsAProgramFileOrStandardInput) {
  const std::string path = box.touch("script.applescript", "return \"from file\"\n");
  EXPECT_EQ(osascript({path}).out, "from file\n");
  const Outcome missing = osascript({box.home + "/none.applescript"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("No such file or directory"));
  const Outcome noArgument = osascript({"-e"});
  EXPECT_EQ(noArgument.code, 1);
  EXPECT_THAT(noArgument.err, HasSubstr("usage: osascript"));
}

TEST_F(Osascript, ErrorsGoToStandardErrorWithExitCodeOne) {
  struct Failure {
    std::string script;
    std::string err;
  };
  const std::vector<Failure> failures = {
      {"tell application \"Finder\"\nset x to 1",
       "36:36: syntax error: Expected “end” but found end of script. (-2741)\n"},
      {"tell application \"Finder\" to frobnicate the desktop",
       "40:43: syntax error: Expected end of line but found “the”. (-2741)\n"},
      {"tell application \"Finder\" to return item \"nothing here\" of desktop",
       "36:66: execution error: Finder got an error: Can’t get item \"nothing here\" of desktop. (-1728)\n"},
  };
  for (const Failure& f : failures) {
    const Outcome outcome = script(f.script);
    EXPECT_EQ(outcome.code, 1) << f.script;
    EXPECT_EQ(outcome.out, "") << f.script;
    EXPECT_EQ(outcome.err, f.err) << f.script;
  }
}

TEST_F(Osascript, ChangesReachMacJsonAlsoWhenTheScriptFailsLater) {
  const Outcome outcome = script(golden::setDarkMode(true) + "\n" + golden::setVolume(12) + "\nerror \"boom\"");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_THAT(outcome.err, EndsWith("execution error: boom (-2700)\n"));
  const sim::Mac mac = box.state.read();
  EXPECT_TRUE(mac.system.dark);
  EXPECT_EQ(mac.system.volume.output, 12);
}

// Consent to control System Events: given, refused, or never answered while
// the script waits at most the Apple-event timeout. Nothing of a script that
// did not get through reaches the Mac.
TEST_F(Osascript, ConsentForAppleEventsDecidesWhetherTheScriptGetsThrough) {
  struct Case {
    std::string consent;
    int code;
    std::string err;
    bool dark;
    bool asking;
  };
  const Case cases[] = {
      {"allowed", 0, "", true, false},
      {"denied", 1, "execution error: Not authorized to send Apple events to System Events. (-1743)\n", false, false},
      {"notDetermined", 1, "execution error: System Events got an error: AppleEvent timed out. (-1712)\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.consent);
    box.state.change([&](sim::Mac& mac) {
      mac.system.dark = false;
      mac.automation = {};
      mac.automation.consent["System Events"] = c.consent;
      mac.automation.timeout = 0.2;
    });
    const Outcome outcome = script(golden::setDarkMode(true));
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_THAT(outcome.err, EndsWith(c.err));
    const sim::Mac mac = box.state.read();
    EXPECT_EQ(mac.system.dark, c.dark);
    EXPECT_EQ(mac.automation.asking, c.asking ? std::vector<std::string>{"System Events"} : std::vector<std::string>{});
  }
}

// The first event waits for the user's answer, then goes on with it.
TEST_F(Osascript, AScriptWaitingForConsentGoesOnWithTheAnswer) {
  struct Case {
    std::string answer;
    int code;
    bool dark;
  };
  for (const Case& c : {Case{"allow", 0, true}, Case{"deny", 1, false}}) {
    SCOPED_TRACE(c.answer);
    box.state.change([&](sim::Mac& mac) {
      mac.system.dark = false;
      mac.automation = {};
      mac.automation.consent["System Events"] = "notDetermined";
      mac.automation.timeout = 60;  // the answer comes long before
    });
    Outcome outcome;
    std::thread running([&] { outcome = script(golden::setDarkMode(true)); });
    while (box.state.read().automation.asking.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(box.state.read().system.dark);  // nothing happens while the dialog is up
    EXPECT_EQ(box.cli({"consent", "System Events", c.answer}).code, 0);
    running.join();
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    if (c.code) {
      EXPECT_THAT(outcome.err, HasSubstr("Not authorized to send Apple events to System Events. (-1743)"));
    }
    const sim::Mac mac = box.state.read();
    EXPECT_EQ(mac.system.dark, c.dark);
    EXPECT_TRUE(mac.automation.asking.empty());
  }
}

TEST_F(Osascript, ASlowScriptingHostIsSlowBeforeItAnswers) {
  box.state.change([](sim::Mac& mac) { mac.faults.slowTools["osascript"] = 0.3; });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(script("return 1").out, "1\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// Names with double quotes, backslashes, spaces, non-ASCII letters and emoji
// go through the generated scripts and come back unchanged.
TEST_F(Osascript, DesktopNamesSurviveTheRoundTripThroughTheScripts) {
  const std::vector<std::string> names = {"Quote \"this\".txt", "C:\\path\\file.txt", "  spaced  out  ",
                                          "Größe – naïve.pdf",  "🎉 party 🎉",          "\\\"\\\\"};
  std::vector<std::tuple<std::string, int, int>> targets;
  for (std::size_t i = 0; i < names.size(); ++i) {
    box.touch("Desktop/" + names[i]);
    targets.emplace_back(names[i], static_cast<int>(40 + i * 90), static_cast<int>(-10 + i * 7));
  }
  const Outcome placed = script(golden::placeIcons(targets));
  EXPECT_EQ(placed.code, 0) << placed.err;
  EXPECT_EQ(placed.out, std::to_string(names.size()) + "|0|0\n");
  const auto read = positions();
  for (const auto& [name, x, y] : targets) {
    ASSERT_TRUE(read.contains(name)) << name;
    EXPECT_EQ(read.at(name), std::make_pair(x, y)) << name;
  }
  EXPECT_EQ(script(golden::refreshDesktop(box.desktop)).code, 0);
}

TEST_F(Osascript, PicturePathsAndApplicationNamesSurviveTheRoundTrip) {
  const std::string picture = box.touch("Pictures/\"Sunset\" \\ Café 🌅.jpg");
  box.state.change([](sim::Mac& mac) {
    mac.desktops = {{"/a.jpg"}, {"/b.jpg"}};
    sim::RunningApp odd;
    odd.name = "Ed \"the\" \\ Editor ✎";
    odd.bundleID = "com.example.\"ed\"";
    odd.pid = 555;
    odd.windows = {sim::Window{}};
    mac.running.push_back(odd);
  });
  EXPECT_EQ(script(golden::setDesktopPictures({{2, picture}})).code, 0);
  EXPECT_EQ(script(golden::desktopPictures).out, "/a.jpg\n" + picture + "\npictures\n");

  EXPECT_EQ(script(golden::restoreWindows("com.example.\"ed\"", "", {{3, 4, 500, 600}})).code, 0);
  EXPECT_EQ(script(golden::setVisible({"Ed \"the\" \\ Editor ✎"}, false)).code, 0);
  const sim::Mac mac = box.state.read();
  const sim::RunningApp* odd = mac.runningByPid(555);
  ASSERT_NE(odd, nullptr);
  EXPECT_TRUE(odd->hidden);
  EXPECT_EQ(odd->windows[0].x, 3);
  EXPECT_EQ(odd->windows[0].h, 600);
}

TEST_F(Osascript, NotificationsWithQuotesAndBackslashesAreDelivered) {
  const Outcome outcome = script(golden::notification("C:\\ \"title\"", "line one\nline \"two\" \\ 🎉"));
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  const sim::Mac mac = box.state.read();
  ASSERT_EQ(mac.notifications.size(), 1u);
  EXPECT_EQ(mac.notifications[0], (sim::Notification{"Kivora", "C:\\ \"title\"", "line one line \"two\" \\ 🎉",
                                                     "line one line \"two\" \\ 🎉"}));
}

TEST_F(Osascript, NotificationsNeedTheirOwnPermissionAndLongBodiesAreCutInTheBanner) {
  const std::string longBody = std::string(108, 'x') + "äöü and the rest";
  ASSERT_EQ(script(golden::notification("Profile 'Work'", longBody)).code, 0);
  const sim::Mac shown = box.state.read();
  ASSERT_EQ(shown.notifications.size(), 1u);
  EXPECT_EQ(shown.notifications[0].body, longBody);
  EXPECT_EQ(shown.notifications[0].banner, std::string(108, 'x') + "ä…");

  box.state.change([](sim::Mac& m) { m.scriptNotificationsAllowed = false; });
  const Outcome refused = script(golden::notification("Profile 'Work'", "3 icons restored"));
  EXPECT_EQ(refused.code, 0) << "osascript says nothing about it";
  EXPECT_EQ(refused.err, "");
  EXPECT_EQ(box.state.read().notifications.size(), 1u);
}

// A stand-in notify-send that writes its arguments, one a line, where the test looks.
class DesktopNotifications : public Osascript {
 protected:
  void SetUp() override {
    Osascript::SetUp();
    bin = box.base + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/notify-send") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << shown()
                                        << ".part\" && mv \"" << shown() << ".part\" \"" << shown() << "\"\n";
    std::filesystem::permissions(bin + "/notify-send", std::filesystem::perms::owner_all);
  }
  std::string shown() const { return box.base + "/shown.txt"; }
  Outcome notify(const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all{{"PATH", bin + ":/usr/bin:/bin"},
                                           {"KIVORA_SIM_DESKTOP_NOTIFICATIONS", "on"},
                                           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    for (const auto& [key, value] : env) all[key] = value;
    return box.tool("osascript", {"-e", golden::notification("Profile 'Home'", "-3 icons restored")}, all);
  }
  // notify-send runs detached; its file appears a moment later, or never.
  bool waitForShown(double seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
      if (std::filesystem::exists(shown())) return true;
    return false;
  }
  std::string bin;
};

TEST_F(DesktopNotifications, AreAlsoShownByTheDesktopsServiceWhenThereIsOne) {
  const Outcome outcome = notify({});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  ASSERT_TRUE(waitForShown(5));
  std::ifstream file(shown());
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "--app-name=Kivora\n--\nKivora – Profile 'Home'\n-3 icons restored\n");
  EXPECT_EQ(box.state.read().notifications.size(), 1u);
}

TEST_F(DesktopNotifications, AreOnlyRecordedWithoutABusOrWhenTurnedOff) {
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", box.base}},
           {{"KIVORA_SIM_DESKTOP_NOTIFICATIONS", "off"}}}) {
    EXPECT_EQ(notify(env).code, 0);
  }
  EXPECT_FALSE(waitForShown(0.3));
  EXPECT_EQ(box.state.read().notifications.size(), 2u);
}

TEST_F(DesktopNotifications, AFailingServiceNeverFailsTheScript) {
  std::ofstream(bin + "/notify-send") << "#!/bin/sh\nexit 3\n";
  const Outcome outcome = notify({});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(box.state.read().notifications.size(), 1u);
}

}  // namespace
