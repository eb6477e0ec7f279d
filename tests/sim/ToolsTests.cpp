// The outside programs of the simulated Mac, run as real child processes
// through their links under a temporary sim root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "Platform/FileSystem.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "sim/SimTestSupport.h"

using sim::Mac;
using simtest::Outcome;
using testing::HasSubstr;
using testing::Not;

namespace {

class ToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    box.linkTools();
    // The tools' own behaviour, on a Mac that granted the app everything.
    Mac mac = sim::demoMac(box.root);
    sim::grantEverything(mac);
    box.state.write(mac);
  }

  Outcome run(const std::string& tool, const std::vector<std::string>& args) { return box.tool(tool, args); }
  Mac mac() { return box.state.read(); }

  simtest::SimSandbox box;
};

// --- defaults ---

TEST_F(ToolsTest, DefaultsWritesTypedValuesAndReadsThemBack) {
  struct Case {
    std::vector<std::string> value;
    std::string printed;
    std::string type;
  };
  const Case cases[] = {
      {{"-bool", "true"}, "1", "boolean"},
      {{"-bool", "NO"}, "0", "boolean"},
      {{"-boolean", "yes"}, "1", "boolean"},
      {{"-int", "48"}, "48", "integer"},
      {{"-integer", "-3"}, "-3", "integer"},
      {{"-float", "0.5"}, "0.5", "float"},
      {{"-string", "left"}, "left", "string"},
      {{"a plain word"}, "a plain word", "string"},
      {{"-array", "x", "y z"}, "(\n    x,\n    \"y z\"\n)", "array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.front());
    std::vector<std::string> args{"write", "com.apple.dock", "k"};
    args.insert(args.end(), c.value.begin(), c.value.end());
    Outcome written = run("defaults", args);
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    Outcome read = run("defaults", {"read", "com.apple.dock", "k"});
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.out, c.printed + "\n");
    EXPECT_EQ(run("defaults", {"read-type", "com.apple.dock", "k"}).out, "Type is " + c.type + "\n");
  }
  EXPECT_EQ(*mac().preference("com.apple.dock", "tilesize"), 48);
}

TEST_F(ToolsTest, DefaultsReportsWhatDoesNotExist) {
  Outcome key = run("defaults", {"read", "com.apple.finder", "AppleShowAllFiles"});
  EXPECT_EQ(key.code, 1);
  EXPECT_EQ(key.out, "");
  EXPECT_THAT(key.err, HasSubstr("The domain/default pair of (com.apple.finder, AppleShowAllFiles) does not exist"));

  Outcome domain = run("defaults", {"read", "com.example.none"});
  EXPECT_EQ(domain.code, 1);
  EXPECT_THAT(domain.err, HasSubstr("Domain com.example.none does not exist"));

  EXPECT_EQ(run("defaults", {"delete", "com.apple.dock", "autohide"}).code, 0);
  EXPECT_EQ(run("defaults", {"read", "com.apple.dock", "autohide"}).code, 1);
  Outcome again = run("defaults", {"delete", "com.apple.dock", "autohide"});
  EXPECT_EQ(again.code, 1);
  EXPECT_THAT(again.err, HasSubstr("Defaults have not been changed."));
}

TEST_F(ToolsTest, DefaultsRefusesMalformedWritesAndChangesNothing) {
  Mac before = mac();
  const std::vector<std::string> bad[] = {
      {"write", "com.apple.dock", "tilesize", "-int", "big"},
      {"write", "com.apple.dock", "autohide", "-bool", "maybe"},
      {"write", "com.apple.dock", "tilesize", "-float", "1.5x"},
      {"write", "com.apple.dock", "tilesize"},
      {"write", "com.apple.dock", "tilesize", "-date", "now"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : bad) {
    Outcome outcome = run("defaults", args);
    EXPECT_EQ(outcome.code, 1) << testing::PrintToString(args);
    EXPECT_THAT(outcome.err, HasSubstr("Command line interface to a user's defaults."));
  }
  EXPECT_EQ(mac(), before);
}

TEST_F(ToolsTest, DefaultsGlobalDomainAliases) {
  EXPECT_EQ(run("defaults", {"write", "-g", "AppleInterfaceStyle", "Dark"}).code, 0);
  EXPECT_EQ(run("defaults", {"read", "NSGlobalDomain", "AppleInterfaceStyle"}).out, "Dark\n");
}

// --- killall ---

// launchd brings the Finder and the Dock back a moment after killall, with new
// pids and the preferences read anew; until then scripts to them fail.
TEST_F(ToolsTest, KillalledFinderAndDockComeBackAfterTheRestartDelayWithTheirPreferences) {
  struct Case {
    std::string name;
    std::vector<std::string> write;
    std::function<bool(const Mac&)> applied;
  };
  const Case cases[] = {
      {"Finder",
       {"com.apple.finder", "AppleShowAllFiles", "-bool", "true"},
       [](const Mac& m) { return m.finder.showsAllFiles; }},
      {"Dock",
       {"com.apple.dock", "orientation", "-string", "right"},
       [](const Mac& m) { return m.dock.orientation == "right"; }},
  };
  box.state.setClock(1000);
  ASSERT_EQ(box.cli({"restart-delay", "0.5"}).code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t before = mac().runningByName(c.name)->pid;
    std::vector<std::string> write{"write"};
    write.insert(write.end(), c.write.begin(), c.write.end());
    ASSERT_EQ(run("defaults", write).code, 0);
    EXPECT_FALSE(c.applied(mac()));
    Outcome outcome = run("killall", {c.name});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_EQ(mac().runningByName(c.name), nullptr);
    if (c.name == "Finder") {
      EXPECT_THAT(run("osascript", {"-e", "tell application \"Finder\" to get name of every item of desktop"}).err,
                  HasSubstr("Finder got an error: Application isn’t running. (-600)"));
    }
    box.state.setClock(box.state.now() + 0.4);
    EXPECT_EQ(mac().runningByName(c.name), nullptr);
    box.state.setClock(box.state.now() + 0.2);
    Mac after = mac();
    ASSERT_NE(after.runningByName(c.name), nullptr);
    EXPECT_NE(after.runningByName(c.name)->pid, before);
    EXPECT_TRUE(c.applied(after));
  }
  EXPECT_EQ(run("osascript", {"-e", "tell application \"Finder\" to get name of every item of desktop"}).code, 0);
}

TEST_F(ToolsTest, KillallEndsAppsThatIgnoreQuitAndFailsWithoutMatch) {
  box.state.change([](Mac& m) { m.faults.ignoresQuit = {"com.apple.Safari"}; });
  EXPECT_EQ(run("killall", {"-9", "Safari"}).code, 0);
  EXPECT_EQ(mac().runningByName("Safari"), nullptr);
  Outcome none = run("killall", {"Safari"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "No matching processes belonging to you were found\n");
}

// --- open ---

TEST_F(ToolsTest, OpenByBundleIDStartsABrowserWithTheAddressesAsTabs) {
  Outcome outcome = run("open", {"-b", "com.google.Chrome", "https://a.example/x?q=1", "file:///tmp/page.html"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // open returns before the browser has drawn anything; on the sim's clock it
  // shows its window once its launch time has passed.
  EXPECT_TRUE(mac().runningByBundleID("com.google.Chrome")->windows.empty());
  EXPECT_TRUE(mac().runningByBundleID("com.google.Chrome")->launching());
  box.state.setClock(mac().runningByBundleID("com.google.Chrome")->readyAt);
  Mac after = mac();
  const sim::RunningApp* chrome = after.runningByBundleID("com.google.Chrome");
  ASSERT_NE(chrome, nullptr);
  EXPECT_FALSE(chrome->launching());
  ASSERT_EQ(chrome->windows.size(), 1u);
  ASSERT_EQ(chrome->windows[0].tabs.size(), 2u);
  EXPECT_EQ(chrome->windows[0].tabs[0].url, "https://a.example/x?q=1");
  EXPECT_EQ(chrome->windows[0].tabs[1].url, "file:///tmp/page.html");
  EXPECT_EQ(after.frontmost, chrome->pid);
}

TEST_F(ToolsTest, OpenByNameOrPathAndItsFailures) {
  box.state.change([](Mac& m) { m.quit(m.runningByName("TextEdit")->pid); });
  EXPECT_EQ(run("open", {"-a", "/System/Applications/TextEdit.app"}).code, 0);
  EXPECT_NE(mac().runningByName("TextEdit"), nullptr);
  EXPECT_EQ(run("open", {"-a", "Notes"}).code, 0);
  EXPECT_NE(mac().runningByName("Notes"), nullptr);
  EXPECT_EQ(run("open", {"-a", "terminal.app"}).code, 0);
  EXPECT_NE(mac().runningByName("Terminal"), nullptr);

  Outcome noApp = run("open", {"-a", "Photoshop"});
  EXPECT_EQ(noApp.code, 1);
  EXPECT_THAT(noApp.err, HasSubstr("Unable to find application named 'Photoshop'"));
  Outcome noBundle = run("open", {"-b", "com.example.none"});
  EXPECT_EQ(noBundle.code, 1);
  EXPECT_THAT(noBundle.err, HasSubstr("com.example.none"));
  Outcome noFile = run("open", {box.home + "/missing.txt"});
  EXPECT_EQ(noFile.code, 1);
  EXPECT_THAT(noFile.err, HasSubstr("does not exist"));
  EXPECT_EQ(run("open", {"-x"}).code, 1);
}

TEST_F(ToolsTest, OpenInTheBackgroundKeepsTheFrontmostAppAndSkipsArguments) {
  std::int32_t front = mac().frontmost;
  Outcome outcome = run("open", {"-g", "/System/Applications/Calendar.app", "--args", "--launched-at-login"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(mac().runningByName("Calendar"), nullptr);
  EXPECT_EQ(mac().frontmost, front);
}

// A stand-in xdg-open that appends its argument to a file where the test looks.
class HostOpenTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    bin = box.base + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << handed() << "\"\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  }
  std::string handed() const { return box.base + "/handed.txt"; }
  Outcome open(const std::string& item, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all{{"PATH", bin + ":/usr/bin:/bin"},
                                           {"DISPLAY", ":99"},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"KIVORA_SIM_DESKTOP_OPEN", "on"}};
    for (const auto& [key, value] : env) all[key] = value;
    return box.tool("open", {item}, all);
  }
  // xdg-open runs detached: its lines appear a moment later, or never.
  std::vector<std::string> handedLines(std::size_t expected, double seconds) {
    std::vector<std::string> lines;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      lines.clear();
      std::ifstream file(handed());
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      if (lines.size() >= expected || std::chrono::steady_clock::now() >= end) return lines;
    }
  }
  std::string bin;
};

TEST_F(HostOpenTest, WebAndFileAddressesAlsoReachTheDesktopsOpenerWhereThereIsADisplay) {
  EXPECT_EQ(open("https://github.com/kivora/kivora/releases", {}).code, 0);
  EXPECT_EQ(open("file:///tmp/help_en.html", {}).code, 0);
  EXPECT_EQ(handedLines(2, 5),
            (std::vector<std::string>{"https://github.com/kivora/kivora/releases", "file:///tmp/help_en.html"}));
  // Every one is on the Mac's list.
  EXPECT_EQ(mac().opened.size(), 2u);
}

TEST_F(HostOpenTest, OtherAddressesNoDisplayOrTurnedOffStayOnTheMac) {
  struct Case {
    const char* item;
    std::map<std::string, std::string> env;
  };
  for (const Case& c : {Case{"x-apple.systempreferences:com.apple.preference.security", {}},
                        Case{"https://a.example/", {{"DISPLAY", ""}}},
                        Case{"https://b.example/", {{"KIVORA_SIM_DESKTOP_OPEN", "off"}}}})
    EXPECT_EQ(open(c.item, c.env).code, 0) << c.item;
  EXPECT_TRUE(handedLines(1, 0.3).empty());
  EXPECT_EQ(mac().opened.size(), 3u);
  // An opener that fails never fails the caller.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 4\n";
  Outcome failing = open("https://c.example/", {});
  EXPECT_EQ(failing.code, 0);
  EXPECT_EQ(failing.err, "");
}

TEST_F(ToolsTest, OpenAnAddressUsesTheDefaultBrowser) {
  EXPECT_EQ(run("open", {"https://news.example/"}).code, 0);
  Mac after = mac();
  EXPECT_EQ(after.opened, (std::vector<std::string>{"https://news.example/"}));
  const auto& tabs = after.runningByName("Safari")->windows.front().tabs;
  EXPECT_EQ(tabs.back().url, "https://news.example/");
}

TEST_F(ToolsTest, OpenFailsForAURLNoAppTakes) {
  Outcome unknown = run("open", {"kivora2://restore/Home"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_THAT(unknown.err, HasSubstr("No application knows how to open URL kivora2://restore/Home"));
  box.state.change([](Mac& mac) { mac.urlSchemes.clear(); });
  EXPECT_EQ(run("open", {"kivora://restore/Home"}).code, 1) << "a scheme nobody declares";
  EXPECT_TRUE(mac().opened.empty());
  EXPECT_EQ(run("open", {"x-apple.systempreferences:com.apple.preference.security"}).code, 0);
  EXPECT_EQ(run("open", {"-a", "Safari", "odd://x"}).code, 0) << "handed to a named app as it is";
}

// --- networksetup and ipconfig ---

TEST_F(ToolsTest, NetworksetupListsHardwarePortsInBlocks) {
  Outcome outcome = run("networksetup", {"-listallhardwareports"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_THAT(outcome.out, HasSubstr("\nHardware Port: Wi-Fi\nDevice: en0\nEthernet Address: a4:83:e7:12:34:56\n\n"));
  EXPECT_THAT(outcome.out, HasSubstr("Hardware Port: USB 10/100/1000 LAN\nDevice: en5\n"));
  EXPECT_THAT(outcome.out, HasSubstr("VLAN Configurations\n"));
}

TEST_F(ToolsTest, CurrentMacOSHidesTheJoinedNetworkFromTheToolsButNotTheRememberedOnes) {
  box.state.change([](Mac& m) { m.joinNetwork("en0", "Home:Guest"); });
  struct Case {
    const char* macOS;
    bool networksetupNames, ipconfigNames;
  };
  const Case cases[] = {{"14.7", true, true},
                        {"15.0", false, true},
                        {"15.5", false, true},
                        {"15.6", false, false},
                        {"26.0", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macOS);
    box.state.change([&](Mac& m) { m.macOS = c.macOS; });
    EXPECT_EQ(run("networksetup", {"-getairportnetwork", "en0"}).out,
              c.networksetupNames ? "Current Wi-Fi Network: Home:Guest\n"
                                  : "You are not associated with an AirPort network.\n");
    EXPECT_THAT(run("ipconfig", {"getsummary", "en0"}).out,
                HasSubstr(c.ipconfigNames ? "\n  SSID : Home:Guest\n" : "\n  SSID : <redacted>\n"));
    EXPECT_THAT(run("networksetup", {"-listpreferredwirelessnetworks", "en0"}).out, HasSubstr("\tHome:Guest\n"));
  }
}

TEST_F(ToolsTest, NetworksetupTellsTheJoinedNetwork) {
  box.state.change([](Mac& m) {
    m.macOS = "14.7";
    m.joinNetwork("en0", "Home:Guest");
  });
  EXPECT_EQ(run("networksetup", {"-getairportnetwork", "en0"}).out, "Current Wi-Fi Network: Home:Guest\n");

  box.state.change([](Mac& m) { m.wifi.interfaces[0].ssid.clear(); });
  EXPECT_EQ(run("networksetup", {"-getairportnetwork", "en0"}).out,
            "You are not associated with an AirPort network.\n");

  Outcome notWiFi = run("networksetup", {"-getairportnetwork", "en5"});
  EXPECT_NE(notWiFi.code, 0);
  EXPECT_THAT(notWiFi.out, HasSubstr("en5 is not a Wi-Fi interface."));
}

TEST_F(ToolsTest, NetworksetupSwitchesPowerUnlessTheFaultIsSet) {
  Outcome off = run("networksetup", {"-setairportpower", "en0", "off"});
  EXPECT_EQ(off.code, 0);
  EXPECT_EQ(off.out, "");
  EXPECT_FALSE(mac().wifiInterface("en0")->power);
  EXPECT_THAT(run("networksetup", {"-getairportnetwork", "en0"}).out,
              HasSubstr("You are not associated with an AirPort network."));
  EXPECT_EQ(run("networksetup", {"-getairportpower", "en0"}).out, "Wi-Fi Power (en0): Off\n");

  box.state.change([](Mac& m) { m.faults.wifiPowerFails = true; });
  Outcome failed = run("networksetup", {"-setairportpower", "en0", "on"});
  EXPECT_NE(failed.code, 0);
  EXPECT_THAT(failed.out, HasSubstr("Error"));
  EXPECT_FALSE(mac().wifiInterface("en0")->power);
  EXPECT_NE(run("networksetup", {"-setairportpower", "en0", "sideways"}).code, 0);
}

TEST_F(ToolsTest, NetworksetupListsPreferredNetworksTabIndented) {
  Outcome outcome = run("networksetup", {"-listpreferredwirelessnetworks", "en0"});
  EXPECT_EQ(outcome.out, "Preferred networks on en0:\n\tHome\n\tOffice\n\tCafé Lumen\n");
  EXPECT_NE(run("networksetup", {"-listpreferredwirelessnetworks", "en5"}).code, 0);
  EXPECT_NE(run("networksetup", {"-nonsense"}).code, 0);
}

TEST_F(ToolsTest, IpconfigSummaryCarriesTheSSIDOnlyWhileJoined) {
  box.state.change([](Mac& m) { m.macOS = "15.5"; });
  Outcome joined = run("ipconfig", {"getsummary", "en0"});
  EXPECT_EQ(joined.code, 0);
  EXPECT_THAT(joined.out, HasSubstr("\n  SSID : Home\n"));
  EXPECT_THAT(joined.out, HasSubstr("\n  BSSID : "));
  EXPECT_THAT(joined.out, HasSubstr("LinkStatusActive : TRUE"));

  box.state.change([](Mac& m) { m.setWiFiPower("en0", false); });
  Outcome off = run("ipconfig", {"getsummary", "en0"});
  EXPECT_THAT(off.out, testing::Not(HasSubstr("\n  SSID : ")));
  EXPECT_THAT(off.out, HasSubstr("LinkStatusActive : FALSE"));

  box.state.change([](Mac& m) { m.service("en5")->link = true; });
  Outcome cable = run("ipconfig", {"getsummary", "en5"});
  EXPECT_THAT(cable.out, HasSubstr("InterfaceType : Ethernet\n  LinkStatusActive : TRUE"));
  EXPECT_NE(run("ipconfig", {"getsummary", "en9"}).code, 0);
}

// --- launchctl ---

class LaunchctlTest : public ToolsTest {
 protected:
  std::string agent(const std::string& label, const std::string& program) {
    return box.touch("Library/LaunchAgents/" + label + ".plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "    <key>Label</key>\n    <string>" +
                         label +
                         "</string>\n"
                         "    <key>ProgramArguments</key>\n    <array>\n        <string>" +
                         program +
                         "</string>\n"
                         "        <string>--launched-at-login</string>\n    </array>\n"
                         "    <key>RunAtLoad</key>\n    <true/>\n</dict>\n</plist>");
  }
};

TEST_F(LaunchctlTest, UnknownServiceIs113) {
  Outcome print = run("launchctl", {"print", "gui/501/com.kivora.agent"});
  EXPECT_EQ(print.code, 113);
  EXPECT_THAT(print.err, HasSubstr("Could not find service \"com.kivora.agent\""));
  EXPECT_EQ(run("launchctl", {"bootout", "gui/501/com.kivora.agent"}).code, 113);
  EXPECT_EQ(run("launchctl", {"unload", "-w", box.home + "/nothing.plist"}).code, 113);
}

TEST_F(LaunchctlTest, BootstrapPrintEnableBootout) {
  std::string plist = agent("com.kivora.agent", "/opt/Kivora &amp; Co/kivora");
  EXPECT_EQ(run("launchctl", {"bootstrap", "gui/501", plist}).code, 0);
  Outcome print = run("launchctl", {"print", "gui/501/com.kivora.agent"});
  EXPECT_EQ(print.code, 0);
  EXPECT_THAT(print.out, HasSubstr("path = " + plist));
  ASSERT_EQ(mac().launchd.services.size(), 1u);
  EXPECT_EQ(mac().launchd.services[0].program,
            (std::vector<std::string>{"/opt/Kivora & Co/kivora", "--launched-at-login"}));
  // RunAtLoad started its program; bootout below ends it.
  const sim::Mac started = mac();  // the process record points into this copy
  const sim::RunningApp* program = started.runningByName("kivora");
  ASSERT_NE(program, nullptr);
  const std::int32_t pid = program->pid;
  EXPECT_THAT(print.out, HasSubstr("state = running\n\tpid = " + std::to_string(pid) + "\n"));
  // Loading it twice fails; enabling succeeds.
  EXPECT_EQ(run("launchctl", {"bootstrap", "gui/501", plist}).code, 5);
  EXPECT_EQ(run("launchctl", {"enable", "gui/501/com.kivora.agent"}).code, 0);
  EXPECT_EQ(run("launchctl", {"bootout", "gui/501/com.kivora.agent"}).code, 0);
  EXPECT_EQ(run("launchctl", {"print", "gui/501/com.kivora.agent"}).code, 113);
  EXPECT_EQ(mac().runningByPid(pid), nullptr);
}

TEST_F(LaunchctlTest, AnAgentWithoutRunAtLoadIsLoadedButNotStarted) {
  std::string plist = box.touch("Library/LaunchAgents/com.kivora.idle.plist",
                                "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                "<key>Label</key><string>com.kivora.idle</string>\n"
                                "<key>ProgramArguments</key><array><string>/opt/idle</string></array>\n"
                                "<key>RunAtLoad</key><false/>\n</dict>\n</plist>");
  EXPECT_EQ(run("launchctl", {"bootstrap", "gui/501", plist}).code, 0);
  EXPECT_EQ(mac().runningByName("idle"), nullptr);
  Outcome print = run("launchctl", {"print", "gui/501/com.kivora.idle"});
  EXPECT_THAT(print.out, HasSubstr("state = not running"));
  EXPECT_THAT(print.out, Not(HasSubstr("runatload")));
}

TEST_F(LaunchctlTest, LoadAndUnloadTheOlderWay) {
  std::string plist = agent("com.kivora.agent", "/usr/bin/open");
  Outcome load = run("launchctl", {"load", "-w", plist});
  EXPECT_EQ(load.code, 0) << load.err;
  std::string domain = "gui/" + std::to_string(::getuid());
  EXPECT_EQ(run("launchctl", {"print", domain + "/com.kivora.agent"}).code, 0);
  const std::int32_t pid = mac().runningByName("open")->pid;
  EXPECT_THAT(run("launchctl", {"list"}).out, HasSubstr(std::to_string(pid) + "\t0\tcom.kivora.agent\n"));
  EXPECT_EQ(run("launchctl", {"unload", "-w", plist}).code, 0);
  EXPECT_EQ(run("launchctl", {"print", domain + "/com.kivora.agent"}).code, 113);
  EXPECT_EQ(mac().runningByPid(pid), nullptr);
}

TEST_F(LaunchctlTest, BadFilesAndTargetsFail) {
  std::string garbage = box.touch("Library/LaunchAgents/bad.plist", "not a property list");
  EXPECT_EQ(run("launchctl", {"bootstrap", "gui/501", garbage}).code, 5);
  EXPECT_EQ(run("launchctl", {"bootstrap", "gui/501", box.home + "/missing.plist"}).code, 5);
  EXPECT_NE(run("launchctl", {"print", "system/com.kivora.agent"}).code, 0);
  EXPECT_NE(run("launchctl", {"enable", "gui/x/com.kivora.agent"}).code, 0);
  EXPECT_NE(run("launchctl", {"frobnicate"}).code, 0);
  EXPECT_TRUE(mac().launchd.services.empty());
}

// --- which, shortcuts, brightness ---

// A shell's PATH, with Homebrew's and the local folders.
const std::map<std::string, std::string> shellPath{
    {"PATH", "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"}};

TEST_F(ToolsTest, WhichFindsToolsUnderTheRoot) {
  Outcome brightness = box.tool("which", {"brightness"}, shellPath);
  EXPECT_EQ(brightness.code, 0);
  EXPECT_EQ(brightness.out, box.root + "/usr/local/bin/brightness\n");
  Outcome shortcuts = box.tool("which", {"shortcuts"}, shellPath);
  EXPECT_EQ(shortcuts.out, box.root + "/usr/bin/shortcuts\n");
  Outcome missing = run("which", {"definitely-not-here"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(run("which", {"../bin/launchctl"}).code, 1);
}

TEST_F(ToolsTest, WhichFollowsThePathItIsGiven) {
  // A start at login has launchd's PATH: nothing of /usr/local/bin or Homebrew.
  const std::map<std::string, std::string> launchdPath{{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}};
  EXPECT_EQ(box.tool("which", {"brightness"}, launchdPath).code, 1);
  EXPECT_EQ(box.tool("which", {"shortcuts"}, launchdPath).out, box.root + "/usr/bin/shortcuts\n");
  EXPECT_EQ(box.tool("which", {"brightness"}, {{"PATH", "/usr/local/bin"}}).out,
            box.root + "/usr/local/bin/brightness\n");
  // Relative folders name nothing under the root.
  EXPECT_EQ(box.tool("which", {"brightness"}, {{"PATH", "usr/local/bin:."}}).code, 1);
}

TEST_F(ToolsTest, ShortcutsRunTheUsersShortcuts) {
  EXPECT_EQ(run("shortcuts", {"run", "Focus On"}).code, 0);
  EXPECT_TRUE(mac().system.doNotDisturb);
  EXPECT_EQ(run("shortcuts", {"run", "Focus Off"}).code, 0);
  EXPECT_FALSE(mac().system.doNotDisturb);
  Outcome missing = run("shortcuts", {"run", "Fokus ein"});
  EXPECT_NE(missing.code, 0);
  EXPECT_THAT(missing.err, HasSubstr("Fokus ein"));
  EXPECT_EQ(run("shortcuts", {"list"}).out, "Focus On\nFocus Off\n");
}

TEST_F(ToolsTest, BrightnessListsAndSets) {
  Outcome list = run("brightness", {"-l"});
  EXPECT_EQ(list.code, 0);
  EXPECT_THAT(list.out, HasSubstr("display 0: brightness 0.750000\n"));
  EXPECT_EQ(run("brightness", {"0.3"}).code, 0);
  EXPECT_DOUBLE_EQ(mac().system.brightness, 0.3);
  EXPECT_EQ(run("brightness", {"1.0"}).code, 0);
  EXPECT_DOUBLE_EQ(mac().system.brightness, 1.0);
  for (const char* bad : {"2", "-0.1", "bright", ""}) EXPECT_NE(run("brightness", {bad}).code, 0) << bad;
  EXPECT_DOUBLE_EQ(mac().system.brightness, 1.0);
}

// --- What every tool shares ---

TEST_F(ToolsTest, ToolsFindTheirRootFromWhereTheyAreLinked) {
  // Without KIVORA_SIM_ROOT the link's own place names the Mac.
  Outcome outcome = box.tool("defaults", {"read", "com.apple.dock", "tilesize"}, {{"KIVORA_SIM_ROOT", ""}});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "48\n");
}

TEST_F(ToolsTest, ABrokenStateIsAnErrorOfEveryTool) {
  platform::FileSystem().atomicWrite(box.state.statePath(), "{oops");
  for (const char* tool : {"defaults", "killall", "networksetup", "ipconfig", "shortcuts", "brightness"}) {
    std::vector<std::string> args =
        std::string(tool) == "defaults" ? std::vector<std::string>{"read", "x", "y"} : std::vector<std::string>{"-l"};
    Outcome outcome = run(tool, args);
    EXPECT_EQ(outcome.code, 1) << tool;
    EXPECT_THAT(outcome.err, HasSubstr("mac.json")) << tool;
  }
}

TEST_F(ToolsTest, ASlowToolSleepsBeforeItAnswers) {
  box.state.change([](Mac& m) { m.faults.slowTools["networksetup"] = 0.4; });
  auto start = std::chrono::steady_clock::now();
  Outcome outcome = run("networksetup", {"-getairportpower", "en0"});
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(outcome.out, "Wi-Fi Power (en0): On\n");
  EXPECT_GE(elapsed, 0.4);
}

TEST_F(ToolsTest, AnUnknownNameIsRefused) {
  std::string odd = box.root + "/usr/bin/frobnicate";
  ASSERT_EQ(::symlink(KIVORA_SIM_TOOLS, odd.c_str()), 0);
  Outcome outcome = simtest::runProgram(odd, {});
  EXPECT_EQ(outcome.code, 127);
  EXPECT_THAT(outcome.err, HasSubstr("frobnicate"));
}

}  // namespace
