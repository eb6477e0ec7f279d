// The kivora command, kivora:// URLs and the one-instance rule with the real
// program on a temporary simulated Mac: a running app started as a person
// starts it, then driven only by `kivora ...` and the sim's `open`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <map>
#include <nlohmann/json.hpp>

#include "Platform/CommandChannel.h"
#include "app/KivoraProcess.h"
#include "sim/SimAppFixture.h"

using apptest::eventually;
using apptest::KivoraProcess;
using simtest::Outcome;
using testing::HasSubstr;

namespace {

class KivoraCommandsTest : public simtest::SimAppTest {
 protected:
  std::unique_ptr<KivoraProcess> start(const std::string& log = "kivora.log", bool waitUntilReady = true) {
    auto app = std::make_unique<KivoraProcess>(
        box.base + "/" + log, std::map<std::string, std::string>{
                                  {"QT_QPA_PLATFORM", "offscreen"}, {"KIVORA_READY_LINE", "1"}, {"LANGUAGE", "en"}});
    if (waitUntilReady) {
      EXPECT_TRUE(app->waitForLine("kivora: menu ready", 15)) << app->log();
    }
    return app;
  }

  // The kivora command, as a script would run it.
  Outcome kivora(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) const {
    env.emplace("LANGUAGE", "en");
    return simtest::runProgram(KIVORA_BINARY, args, env);
  }

  std::map<std::string, sim::IconPosition> icons() const {
    std::map<std::string, sim::IconPosition> places;
    for (const auto& item : mac().desktopItems(box.desktop)) places[item.name] = item.position;
    return places;
  }

  void writeConfig(const nlohmann::json& values) { box.touch(".harbend/_config.json", values.dump(2)); }
};

TEST_F(KivoraCommandsTest, ASecondStartLeavesAndACrashBlocksNothing) {
  auto first = start();
  auto second = start("second.log", false);
  ASSERT_TRUE(eventually([&] { return !second->running(); }, 15)) << second->log();
  EXPECT_EQ(second->stop(), 0) << "exit 0";
  EXPECT_EQ(second->log(), "Kivora is already running.\n");
  EXPECT_TRUE(first->running());
  EXPECT_EQ(kivora({"list"}).code, 0);

  // Two at once leave exactly one.
  first->stop();
  auto a = start("a.log", false);
  auto b = start("b.log", false);
  ASSERT_TRUE(eventually([&] { return !a->running() || !b->running(); }, 15));
  KivoraProcess& survivor = a->running() ? *a : *b;
  KivoraProcess& leaver = a->running() ? *b : *a;
  EXPECT_TRUE(survivor.waitForLine("kivora: menu ready", 15)) << survivor.log();
  EXPECT_EQ(leaver.log(), "Kivora is already running.\n");
  EXPECT_TRUE(survivor.running());

  // Killed outright, it leaves its lock file and socket behind; neither stops the next start.
  ::kill(-survivor.pid(), SIGKILL);
  ASSERT_TRUE(eventually([&] { return !survivor.running(); }, 10));
  Outcome none = kivora({"status"});
  EXPECT_EQ(none.code, 4);
  EXPECT_EQ(none.err, "Kivora is not running.\n");
  auto next = start("next.log");
  EXPECT_TRUE(next->running());
  EXPECT_EQ(kivora({"status"}).code, 0);
}

TEST_F(KivoraCommandsTest, CommandsAndURLsDriveTheRunningApp) {
  writeConfig({{"language", "en"}, {"restore_on_login", false}, {"app_launch_delay", 0}});
  sim({"notifications", "on"});  // the person allowed notifications from scripts
  Outcome notYet = kivora({"list"});
  EXPECT_EQ(notYet.code, 4);
  EXPECT_EQ(notYet.err, "Kivora is not running.\n");
  auto app = start();

  Outcome saved = kivora({"save", "Demo"});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_THAT(saved.out, testing::MatchesRegex("Profile 'Demo' saved: [0-9]+ icons saved\n"));
  const auto savedIcons = icons();
  EXPECT_EQ(kivora({"list"}).out, "  1  Demo\n");

  sim({"icon", "Notes.txt", "200", "300"});
  sim({"icon", "Projects", "420", "520"});
  ASSERT_NE(icons(), savedIcons);
  Outcome restored = kivora({"restore", "Demo"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.out, "Profile 'Demo': " + std::to_string(savedIcons.size()) + " icons restored\n");
  EXPECT_EQ(icons(), savedIcons) << "in mac.json by the time the command returns";
  EXPECT_EQ(kivora({"list"}).out, "* 1  Demo\n");

  Outcome missing = kivora({"restore", "Nowhere"});
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.err, "Profile 'Nowhere' does not exist.\n");
  Outcome invalid = kivora({"save", "../etc"});
  EXPECT_EQ(invalid.code, 1);
  EXPECT_THAT(invalid.err, HasSubstr("Invalid profile name"));
  EXPECT_FALSE(std::filesystem::exists(box.home + "/etc.json"));

  Outcome status = kivora({"status", "--json"});
  ASSERT_EQ(status.code, 0) << status.err;
  auto json = nlohmann::json::parse(status.out);
  EXPECT_EQ(json["activeProfile"], "Demo");
  EXPECT_EQ(json["switching"], false);
  EXPECT_EQ(json["restoreOnLogin"], false);
  EXPECT_EQ(json["autoSwitch"]["rules"], nlohmann::json::array());

  // Through the sim's open, as the system hands a URL to the app that declares its scheme.
  sim({"icon", "Notes.txt", "250", "350"});
  const auto before = mac().notifications.size();
  Outcome opened = box.tool("open", {"kivora://restore/Demo"});
  ASSERT_EQ(opened.code, 0) << opened.err;
  ASSERT_TRUE(eventually([&] { return mac().notifications.size() > before; }, 20)) << app->log();
  EXPECT_EQ(icons(), savedIcons);
  EXPECT_EQ(mac().notifications.back().subtitle, "Profile 'Demo'");

  Outcome quit = kivora({"quit"});
  EXPECT_EQ(quit.code, 0);
  EXPECT_EQ(quit.out, "Kivora is quitting.\n");
  ASSERT_TRUE(eventually([&] { return !app->running(); }, 10));
  EXPECT_EQ(app->stop(), 0);
  EXPECT_EQ(kivora({"list"}).code, 4);
}

TEST_F(KivoraCommandsTest, AURLOpenedWhileKivoraDoesNotRunStartsItAndIsNotLost) {
  writeConfig({{"language", "en"}, {"restore_on_login", false}, {"app_launch_delay", 0}});
  sim({"notifications", "on"});
  {
    auto app = start();  // it has run once, so Launch Services knows it
    ASSERT_EQ(kivora({"save", "Demo"}).code, 0);
    ASSERT_EQ(kivora({"quit"}).code, 0);
    ASSERT_TRUE(eventually([&] { return !app->running(); }, 10));
  }
  const auto savedIcons = icons();
  sim({"icon", "Notes.txt", "250", "350"});
  ASSERT_NE(icons(), savedIcons);

  Outcome opened = box.tool("open", {"kivora://restore/Demo"});
  ASSERT_EQ(opened.code, 0) << opened.err;
  EXPECT_TRUE(eventually([&] { return icons() == savedIcons; }, 30)) << "started with the URL, which it carried out";
  EXPECT_EQ(kivora({"status"}).code, 0) << "it runs";
  EXPECT_TRUE(eventually(
      [&] { return !mac().notifications.empty() && mac().notifications.back().subtitle == "Profile 'Demo'"; }, 20));
  EXPECT_EQ(kivora({"quit"}).code, 0);
  EXPECT_TRUE(eventually([&] { return kivora({"status"}).code == 4; }, 15));
}

TEST_F(KivoraCommandsTest, ARestoreDuringASwitchIsRefused) {
  writeConfig({{"language", "en"}, {"restore_on_login", false}, {"restore_apps", false}});
  auto app = start();
  ASSERT_EQ(kivora({"save", "Demo"}).code, 0);
  // The switch's first script to the Finder waits for the person's answer to the consent dialog.
  sim({"consent", "Finder", "ask"});

  auto first = std::async(std::launch::async, [&] { return kivora({"restore", "Demo"}); });
  ASSERT_TRUE(eventually(
      [&] {
        Outcome status = kivora({"status", "--json"});
        return status.code == 0 && nlohmann::json::parse(status.out)["switching"] == true;
      },
      20));
  Outcome refused = kivora({"restore", "Demo"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "Profile switch in progress: Please wait for the current profile switch to finish.\n");
  ASSERT_TRUE(eventually([&] { return !mac().automation.asking.empty(); }, 20)) << app->log();
  sim({"consent", "Finder", "allow"});
  Outcome done = first.get();
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_THAT(done.out, HasSubstr("Profile 'Demo': "));
}

TEST_F(KivoraCommandsTest, HelpVersionAndMistakesNeedNoDisplay) {
  const std::map<std::string, std::string> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
  Outcome version = kivora({"--version"}, noDisplay);
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_EQ(version.out, std::string("Kivora ") + KIVORA_VERSION + "\n");
  Outcome help = kivora({"--help"}, noDisplay);
  EXPECT_EQ(help.code, 0);
  for (const char* line : {"list [--json]", "restore NAME [--icons-only]", "save NAME [--overwrite]", "undo",
                           "status [--json]", "quit", "kivora://restore/NAME", "kivora://undo", "5 partly done"})
    EXPECT_THAT(help.out, HasSubstr(line));
  EXPECT_EQ(kivora({"--help"}, {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}})
                .out.rfind("Aufruf: kivora", 0),
            0u)
      << "in the system's language";
  Outcome wrong = kivora({"restore"}, noDisplay);
  EXPECT_EQ(wrong.code, 64);
  EXPECT_EQ(wrong.err, "'restore' takes exactly one profile name. See 'kivora --help'.\n");
  EXPECT_EQ(kivora({"status"}, noDisplay).code, 4);
}

// Another user cannot enter the private folder; let in anyway, the app refuses it.
TEST_F(KivoraCommandsTest, ACommandFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root; the peer check is tested in CommandChannelTest";
  auto app = start();
  // The channel is made after the menu: until it answers, its folder may still be made private again.
  ASSERT_TRUE(eventually([&] { return kivora({"status"}).code == 0; }, 15));
  const platform::ChannelPaths channel = platform::channelPaths(box.home);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, channel.socket.c_str(), sizeof address.sun_path - 1);
  const char request[] = "{\"command\":\"quit\"}\n";

  // As nobody: 0 connected and answered with a refusal, 1 connected but answered
  // otherwise, 2 could not connect (errno in `reason`).
  auto asNobody = [&](int& reason) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    if (child == 0) {
      // Plain calls only in the child of a threaded process.
      ::alarm(10);
      ::close(out[0]);
      int result = 2, error = 0;
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
          error = errno;
        } else {
          result = 1;
          char answer[512] = {};
          if (::write(fd, request, sizeof request - 1) > 0) {
            ssize_t got = ::read(fd, answer, sizeof answer - 1);
            if (got > 0 && std::strstr(answer, "Refused")) result = 0;
          }
        }
      }
      int message[2] = {result, error};
      if (::write(out[1], message, sizeof message) != sizeof message) ::_exit(3);
      ::_exit(0);
    }
    ::close(out[1]);  // a child that dies unheard ends the read
    int message[2] = {-1, 0};
    EXPECT_EQ(::read(out[0], message, sizeof message), static_cast<ssize_t>(sizeof message));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(out[0]);
    reason = message[1];
    return message[0];
  };

  int reason = 0;
  EXPECT_EQ(asNobody(reason), 2);
  EXPECT_EQ(reason, EACCES);
  ASSERT_EQ(::chmod(channel.folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(channel.socket.c_str(), 0666), 0);
  EXPECT_EQ(asNobody(reason), 0) << "errno " << reason;
  ::chmod(channel.folder.c_str(), 0700);
  EXPECT_TRUE(app->running()) << "the refused quit changed nothing";
  EXPECT_EQ(kivora({"status"}).code, 0);
}

}  // namespace

namespace {

// Scripts tell by the exit status whether a switch or a save did all, part or
// none of its work; here with the Finder refused, then the accessibility
// permission missing, on the real program.
TEST_F(KivoraCommandsTest, TheExitStatusTellsAPartialOrAFailedSwitchAndSave) {
  writeConfig({{"language", "en"}, {"restore_on_login", false}, {"app_launch_delay", 0}});
  // This Mac lets the app script it, except where a case below says otherwise.
  change([](sim::Mac& m) {
    for (const char* target : {"Finder", "System Events", "Safari", "Google Chrome", "Microsoft Edge"})
      m.automation.consent[target] = "allowed";
    m.accessibility.trusted = true;
  });
  auto app = start();
  ASSERT_EQ(kivora({"save", "Demo"}).code, 0);
  sim({"icon", "Notes.txt", "200", "300"});

  change([](sim::Mac& m) { m.automation.consent["Finder"] = "denied"; });
  Outcome nothing = kivora({"restore", "Demo", "--icons-only"});
  EXPECT_EQ(nothing.code, 1) << nothing.out << nothing.err;
  EXPECT_THAT(nothing.err, HasSubstr("0 icons restored, "));
  Outcome partial = kivora({"restore", "Demo"});
  EXPECT_EQ(partial.code, 5) << partial.out << partial.err;
  EXPECT_THAT(partial.out, HasSubstr("0 icons restored, ")) << "a partial answer is the answer: standard output";

  Outcome exists = kivora({"save", "Demo"});
  EXPECT_EQ(exists.code, 1);
  EXPECT_EQ(exists.err, "A profile 'Demo' already exists. Add --overwrite to replace it.\n");
  Outcome kept = kivora({"save", "Demo", "--overwrite"});
  EXPECT_EQ(kept.code, 5) << kept.out << kept.err;
  EXPECT_THAT(kept.out, HasSubstr("Could not be read: icon positions"));

  change([](sim::Mac& m) {
    m.automation.consent["Finder"] = "allowed";
    m.accessibility.trusted = false;
  });
  Outcome noWindows = kivora({"restore", "Demo"});
  EXPECT_EQ(noWindows.code, 5) << noWindows.out << noWindows.err;

  change([](sim::Mac& m) { m.accessibility.trusted = true; });
  Outcome done = kivora({"restore", "Demo"});
  EXPECT_EQ(done.code, 0) << done.out << done.err;
  EXPECT_EQ(kivora({"save", "Demo", "--overwrite"}).code, 0);

  sim({"icon", "Notes.txt", "250", "350"});
  ASSERT_EQ(kivora({"restore", "Demo", "--icons-only"}).code, 0);
  Outcome undone = kivora({"undo"});
  EXPECT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(undone.out.rfind("Switch to 'Demo' undone: ", 0), 0u) << undone.out;
  EXPECT_EQ(icons()["Notes.txt"], (sim::IconPosition{250, 350}));
  Outcome again = kivora({"undo"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "There is no profile switch to undo.\n");
}

}  // namespace
