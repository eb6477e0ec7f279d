#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LaunchAgent.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const std::string launchctl = "/bin/launchctl";
const std::string agentService = "gui/501/com.kivora.agent";

std::string agentFile(const Strings& arguments) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\"\n"
      "  \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "    <key>Label</key>\n"
      "    <string>com.kivora.agent</string>\n"
      "    <key>ProgramArguments</key>\n"
      "    <array>\n";
  for (const auto& argument : arguments) text += "        <string>" + argument + "</string>\n";
  return text +
         "    </array>\n"
         "    <key>RunAtLoad</key>\n"
         "    <true/>\n"
         "    <key>KeepAlive</key>\n"
         "    <false/>\n"
         "</dict>\n"
         "</plist>";
}

class LaunchAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { Localization::current = Localization::Lang::en; }

  std::string agentPath() const { return home.path() + "/Library/LaunchAgents/com.kivora.agent.plist"; }

  void install(const std::string& text) const {
    fs::create_directories(fs::path(agentPath()).parent_path());
    std::ofstream(agentPath(), std::ios::binary) << text;
  }

  std::string installed() const {
    std::ifstream in(agentPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The launchctl argument lists in the order they ran.
  std::vector<Strings> launchctlRuns() const {
    std::vector<Strings> result;
    for (const auto& run : runner.runs()) {
      EXPECT_EQ(run.executable, launchctl);
      result.push_back(run.arguments);
    }
    return result;
  }

  void answer(const Strings& arguments, int code) {
    runner.on(RecordingRunner::argumentsAre(launchctl, arguments), {"", code});
  }

  TemporaryHome home;
  headless::HeadlessPlatform mac;
  RecordingRunner runner;
};

TEST_F(LaunchAgentTest, PathIsInTheUsersLaunchAgentsFolder) { EXPECT_EQ(LaunchAgentManager::plistPath(), agentPath()); }

TEST_F(LaunchAgentTest, BundleStartsThroughOpenInTheBackground) {
  mac.bundle.path = "/Applications/Kivora.app";
  Strings expected{"/usr/bin/open", "-g", "/Applications/Kivora.app", "--args", "--launched-at-login"};
  EXPECT_EQ(LaunchAgentManager::launchProgramArguments(), expected);
  EXPECT_EQ(LaunchAgentManager::plistContents(expected), agentFile(expected));
  EXPECT_NE(LaunchAgentManager::plistContents(expected).back(), '\n');
}

TEST_F(LaunchAgentTest, BareExecutableStartsItselfOrItsFirstArgument) {
  mac.bundle.path = "/opt/kivora/bin";
  mac.bundle.executable = "/opt/kivora/bin/kivora";
  mac.processInfo.args = {"./kivora", "--verbose"};
  Strings expected{"/opt/kivora/bin/kivora", "--launched-at-login"};
  EXPECT_EQ(LaunchAgentManager::launchProgramArguments(), expected);
  EXPECT_EQ(LaunchAgentManager::plistContents(expected), agentFile(expected));

  mac.bundle.executable = "";
  EXPECT_EQ(LaunchAgentManager::launchProgramArguments(), (Strings{"./kivora", "--launched-at-login"}));
}

TEST_F(LaunchAgentTest, ArgumentsAreEscapedForXML) {
  struct Case {
    std::string argument, written;
  };
  const Case cases[] = {
      {"/Users/a/Apps & Tools/Kivora.app", "/Users/a/Apps &amp; Tools/Kivora.app"},
      {"/Users/a/<Beta>/Kivora.app", "/Users/a/&lt;Beta&gt;/Kivora.app"},
      {"/Users/a/&lt;/Kivora.app", "/Users/a/&amp;lt;/Kivora.app"},  // escaped text is escaped again
      {"/Users/a/\"Q\" 'x'/Kivora.app", "/Users/a/\"Q\" 'x'/Kivora.app"},
  };
  for (const auto& c : cases) {
    mac.bundle.path = c.argument;
    auto arguments = LaunchAgentManager::launchProgramArguments();
    EXPECT_EQ(LaunchAgentManager::plistContents(arguments),
              agentFile({"/usr/bin/open", "-g", c.written, "--args", "--launched-at-login"}))
        << c.argument;
  }
}

TEST_F(LaunchAgentTest, WithoutTheFileItIsDisabledWithoutAskingLaunchd) {
  runner.on(RecordingRunner::any(), {"", 0});
  EXPECT_FALSE(LaunchAgentManager::isEnabled());
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(LaunchAgentTest, WithTheFileLaunchdDecides) {
  install("x");
  int code = 0;
  runner.on(RecordingRunner::any(), [&code](const RecordingRunner::Run&) { return Shell::Result{"", code}; });
  for (int answer : {0, 113, -1}) {
    code = answer;
    runner.clear();
    EXPECT_EQ(LaunchAgentManager::isEnabled(), answer == 0) << answer;
    ASSERT_EQ(runner.runs().size(), 1u);
    EXPECT_EQ(runner.runs()[0].executable, launchctl);
    EXPECT_EQ(runner.runs()[0].arguments, (Strings{"print", agentService}));
    EXPECT_EQ(runner.runs()[0].timeout, 5.0);
  }
}

TEST_F(LaunchAgentTest, EnableWritesTheFileAndRegistersTheService) {
  answer({"bootstrap", "gui/501", agentPath()}, 0);
  answer({"enable", agentService}, 0);
  answer({"print", agentService}, 0);

  EXPECT_EQ(LaunchAgentManager::enable(), std::nullopt);
  EXPECT_EQ(installed(),
            agentFile({"/usr/bin/open", "-g", "/Applications/Kivora.app", "--args", "--launched-at-login"}));
  EXPECT_EQ(launchctlRuns(), (std::vector<Strings>{{"bootout", agentService},
                                                   {"bootstrap", "gui/501", agentPath()},
                                                   {"enable", agentService},
                                                   {"print", agentService}}));
  auto runs = runner.runs();
  for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i].timeout, 30.0);
}

TEST_F(LaunchAgentTest, EnableFallsBackToLoadWhenBootstrapFails) {
  answer({"bootstrap", "gui/501", agentPath()}, 5);
  answer({"load", "-w", agentPath()}, 0);
  answer({"enable", agentService}, 0);
  answer({"print", agentService}, 0);

  EXPECT_EQ(LaunchAgentManager::enable(), std::nullopt);
  EXPECT_EQ(launchctlRuns(), (std::vector<Strings>{{"bootout", agentService},
                                                   {"bootstrap", "gui/501", agentPath()},
                                                   {"load", "-w", agentPath()},
                                                   {"enable", agentService},
                                                   {"print", agentService}}));
}

TEST_F(LaunchAgentTest, EnableReportsWhatLaunchdRefused) {
  struct Case {
    int bootstrap, load, enable, print;
    std::string en, de;
  };
  const std::string notLoaded = "launchctl could not load the start-at-login service.";
  const std::string notConfirmed = "launchd did not confirm start at login.";
  const Case cases[] = {
      {5, 1, 0, 0, notLoaded, "launchctl konnte den Autostart nicht laden."},
      {0, 1, 1, 0, notConfirmed, "Der Autostart wurde nicht von launchd bestätigt."},
      {0, 1, 0, 113, notConfirmed, "Der Autostart wurde nicht von launchd bestätigt."},
  };
  const Case* current = nullptr;
  runner.on(RecordingRunner::program(launchctl), [&](const RecordingRunner::Run& run) {
    const std::string& command = run.arguments.front();
    int code = command == "bootstrap" ? current->bootstrap
               : command == "load"    ? current->load
               : command == "enable"  ? current->enable
               : command == "print"   ? current->print
                                      : 0;
    return Shell::Result{"", code};
  });
  for (const auto& c : cases) {
    current = &c;
    for (auto lang : {Localization::Lang::en, Localization::Lang::de}) {
      Localization::current = lang;
      runner.clear();
      EXPECT_EQ(LaunchAgentManager::enable(), lang == Localization::Lang::en ? c.en : c.de);
      if (c.bootstrap != 0) {  // nothing runs after both load forms failed
        EXPECT_EQ(runner.runs().back().arguments, (Strings{"load", "-w", agentPath()}));
      }
    }
  }
}

TEST_F(LaunchAgentTest, EnableReportsAFolderThatCannotBeCreated) {
  std::ofstream(home.path() + "/Library") << "a file where the folder belongs";
  auto message = LaunchAgentManager::enable();
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("Library"), std::string::npos) << *message;
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(LaunchAgentTest, DisableUnregistersAndDeletesTheFile) {
  install("x");
  answer({"bootout", agentService}, 0);
  EXPECT_EQ(LaunchAgentManager::disable(), std::nullopt);
  EXPECT_FALSE(fs::exists(agentPath()));
  EXPECT_EQ(launchctlRuns(), (std::vector<Strings>{{"bootout", agentService}}));
  EXPECT_EQ(runner.runs()[0].timeout, 30.0);
}

TEST_F(LaunchAgentTest, DisableFallsBackToUnloadWhileLaunchdStillKnowsTheService) {
  install("x");
  answer({"bootout", agentService}, 3);
  answer({"print", agentService}, 0);
  answer({"unload", "-w", agentPath()}, 0);
  EXPECT_EQ(LaunchAgentManager::disable(), std::nullopt);
  EXPECT_FALSE(fs::exists(agentPath()));
  EXPECT_EQ(launchctlRuns(),
            (std::vector<Strings>{{"bootout", agentService}, {"print", agentService}, {"unload", "-w", agentPath()}}));
}

TEST_F(LaunchAgentTest, DisableKeepsTheFileWhenUnloadFails) {
  install("x");
  answer({"bootout", agentService}, 3);
  answer({"print", agentService}, 0);
  answer({"unload", "-w", agentPath()}, 1);
  EXPECT_EQ(LaunchAgentManager::disable(), "launchctl could not remove the start-at-login service.");
  EXPECT_TRUE(fs::exists(agentPath()));
}

TEST_F(LaunchAgentTest, DisableWithAFailedBootoutOfAnUnloadedServiceStillDeletesTheFile) {
  install("x");
  answer({"bootout", agentService}, 3);
  answer({"print", agentService}, 113);
  EXPECT_EQ(LaunchAgentManager::disable(), std::nullopt);
  EXPECT_FALSE(fs::exists(agentPath()));
  EXPECT_EQ(launchctlRuns(), (std::vector<Strings>{{"bootout", agentService}, {"print", agentService}}));
}

TEST_F(LaunchAgentTest, RefreshRewritesAStaleFileOfAnInstalledBundle) {
  mac.bundle.path = "/Applications/Kivora.app";
  install(agentFile({"/usr/bin/open", "-g", "/Users/a/Downloads/Kivora.app", "--args", "--launched-at-login"}));
  LaunchAgentManager::refreshInstalledPlistIfNeeded();
  EXPECT_EQ(installed(),
            agentFile({"/usr/bin/open", "-g", "/Applications/Kivora.app", "--args", "--launched-at-login"}));
  EXPECT_TRUE(runner.runs().empty());  // takes effect at the next login
}

TEST_F(LaunchAgentTest, RefreshLeavesTheFileAlone) {
  const std::string stale =
      agentFile({"/usr/bin/open", "-g", "/Users/a/Downloads/Kivora.app", "--args", "--launched-at-login"});
  struct Case {
    const char* what;
    std::string bundlePath;
    std::string text;
  };
  const Case cases[] = {
      {"disk image", "/Volumes/Kivora/Kivora.app", stale},
      {"translocated copy", "/private/var/folders/xy/T/AppTranslocation/1A2B/d/Kivora.app", stale},
      {"bare executable", "/opt/kivora/bin", stale},
      {"identical", "/Applications/Kivora.app",
       agentFile({"/usr/bin/open", "-g", "/Applications/Kivora.app", "--args", "--launched-at-login"})},
  };
  for (const auto& c : cases) {
    mac.bundle.path = c.bundlePath;
    install(c.text);
    auto before = mac.fileSystem.info(agentPath())->identity;
    LaunchAgentManager::refreshInstalledPlistIfNeeded();
    EXPECT_EQ(installed(), c.text) << c.what;
    EXPECT_EQ(mac.fileSystem.info(agentPath())->identity, before) << c.what;  // not even rewritten
  }
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(LaunchAgentTest, RefreshInstallsNothingWhenNoAgentIsInstalled) {
  LaunchAgentManager::refreshInstalledPlistIfNeeded();
  EXPECT_FALSE(fs::exists(agentPath()));
  EXPECT_FALSE(fs::exists(home.path() + "/Library"));
}

}  // namespace
