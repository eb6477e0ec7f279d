#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <string>

#include "Notifier.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"

namespace {

class NotifierTest : public ::testing::Test {
 protected:
  void useAppBundle() {
    mac.bundle.path = "/Applications/Kivora.app";
    mac.bundle.identifier = "com.kivora.app";
  }

  headless::HeadlessPlatform mac;
  RecordingRunner runner;
};

std::string scriptFor(const std::string& escapedMessage, const std::string& escapedTitle) {
  return "display notification \"" + escapedMessage + "\" with title \"Kivora\" subtitle \"" + escapedTitle + "\"";
}

TEST_F(NotifierTest, OnlyAnAppBundleWithAnIdentifierUsesTheNotificationCentre) {
  struct Case {
    const char* path;
    std::optional<std::string> identifier;
    bool expected;
  };
  const Case cases[] = {
      {"/Applications/Kivora.app", "com.kivora.app", true},
      {"/Applications/Kivora.app/", "com.kivora.app", true},
      {"/Applications/Kivora.app", std::nullopt, false},
      {"/usr/local/bin", "com.kivora.app", false},
      {"/Applications/Kivora.APP", "com.kivora.app", false},
      {"/Applications/Kivora.apps", "com.kivora.app", false},
      {"/Applications/Kivora.app/Contents/MacOS", "com.kivora.app", false},
  };
  for (const auto& c : cases) {
    mac.bundle.path = c.path;
    mac.bundle.identifier = c.identifier;
    EXPECT_EQ(Notifier::canUseUserNotifications(), c.expected) << c.path;
  }
}

// The diagnostics claim no delivery that the scripting host never confirms.
TEST_F(NotifierTest, TheScriptingRouteIsNotClaimedToDeliver) {
  EXPECT_EQ(Notifier::authorizationState(), "through the scripting host, unconfirmed (also shown at the status item)");
  useAppBundle();
  EXPECT_EQ(Notifier::authorizationState().find("through the scripting host"), std::string::npos);
}

TEST_F(NotifierTest, ScriptingHostRouteEscapesIntoOneWellFormedLine) {
  struct Case {
    std::string title, message, script;
  };
  const Case cases[] = {
      {"Fehler", "Zeile eins\nSie sagte \"Hallo\"", scriptFor("Zeile eins Sie sagte \\\"Hallo\\\"", "Fehler")},
      {"C:\\Profile", "ok", scriptFor("ok", "C:\\\\Profile")},
      {"\"Arbeit\"", "a\\\"b", scriptFor("a\\\\\\\"b", "\\\"Arbeit\\\"")},
      {"Zwei\nZeilen", "x", scriptFor("x", "Zwei\nZeilen")},  // only the message loses its line feeds
  };
  for (const auto& c : cases) {
    runner.clear();
    Notifier::notify(c.title, c.message);
    mac.settle();
    auto runs = runner.runs();
    ASSERT_EQ(runs.size(), 1u) << c.title;
    EXPECT_EQ(runs[0].executable, "/usr/bin/osascript");
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-e", c.script}));
    EXPECT_EQ(runs[0].timeout, 5.0);
  }
  EXPECT_TRUE(mac.notifications.delivered().empty());
}

TEST_F(NotifierTest, ScriptingHostRunsOffTheMainThreadAndItsFailureIsIgnored) {
  std::atomic<bool> onMain{true};
  runner.on(RecordingRunner::program("osascript"), [&](const RecordingRunner::Run&) {
    onMain = platform::Dispatch::shared().isMainThread();
    return Shell::Result{"execution error", 1};
  });
  Notifier::notify("Titel", "Nachricht");
  mac.settle();
  EXPECT_EQ(runner.runs().size(), 1u);
  EXPECT_FALSE(onMain);
  EXPECT_TRUE(mac.log.lines().empty());
}

TEST_F(NotifierTest, GrantedNotificationShowsProductNameTitleAndMessage) {
  useAppBundle();
  Notifier::notify("Profil geladen", "12 Icons platziert");
  auto delivered = mac.notifications.delivered();
  ASSERT_EQ(delivered.size(), 1u);
  const auto& shown = delivered[0];
  EXPECT_EQ(shown.title, "Kivora");
  EXPECT_EQ(shown.subtitle, "Profil geladen");
  EXPECT_EQ(shown.body, "12 Icons platziert");
  EXPECT_EQ(mac.notifications.lastRequestedOptions(), 6);
  EXPECT_EQ(mac.notifications.presentationOptions(), 24);
  mac.settle();
  EXPECT_TRUE(runner.runs().empty());
}

TEST_F(NotifierTest, ADeniedNotificationIsShownAtTheStatusItemInstead) {
  auto item = mac.statusBar.statusItem(platform::StatusBar::variableLength);
  useAppBundle();
  mac.notifications.granted = false;
  Notifier::notify("Titel", "Nachricht");
  mac.settle();
  EXPECT_TRUE(mac.notifications.delivered().empty());
  EXPECT_TRUE(runner.runs().empty());
  EXPECT_TRUE(mac.log.lines().empty());
  using Message = std::pair<std::string, std::string>;
  EXPECT_EQ(mac.statusBar.messages, (std::vector<Message>{{"Titel", "Nachricht"}}));
}

TEST_F(NotifierTest, AuthorisationErrorFallsBackToTheScriptingHost) {
  useAppBundle();
  mac.notifications.authorizationError = "Notifications are not allowed for this application";
  Notifier::notify("Fehler", "Zeile\n\"zwei\"");
  mac.settle();
  EXPECT_TRUE(mac.notifications.delivered().empty());
  ASSERT_EQ(runner.scripts().size(), 1u);
  EXPECT_EQ(runner.scripts()[0], scriptFor("Zeile \\\"zwei\\\"", "Fehler"));
}

TEST_F(NotifierTest, EveryNotificationGetsItsOwnRandomIdentifier) {
  useAppBundle();
  for (int i = 0; i < 50; ++i) Notifier::notify("Titel", "Nachricht " + std::to_string(i));
  auto delivered = mac.notifications.delivered();
  ASSERT_EQ(delivered.size(), 50u);
  const std::regex uuidV4("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> identifiers;
  for (const auto& shown : delivered) {
    EXPECT_TRUE(std::regex_match(shown.identifier, uuidV4)) << shown.identifier;
    identifiers.insert(shown.identifier);
  }
  EXPECT_EQ(identifiers.size(), delivered.size());
}

}  // namespace

namespace {

// Both routes, and on a desktop that shows notifications nothing more.
TEST_F(NotifierTest, WithoutANotificationServiceTheStatusItemShowsTheText) {
  auto item = mac.statusBar.statusItem(platform::StatusBar::variableLength);
  for (bool bundle : {false, true}) {
    if (bundle) useAppBundle();
    mac.statusBar.messages.clear();
    mac.notifications.shows = true;
    Notifier::notify("Profile 'Home'", "3 icons restored");
    using Message = std::pair<std::string, std::string>;
    // The scripting host never says whether it may show notifications, so its results go to the status item too.
    if (bundle) EXPECT_TRUE(mac.statusBar.messages.empty());
    else EXPECT_EQ(mac.statusBar.messages, (std::vector<Message>{{"Profile 'Home'", "3 icons restored"}}));
    mac.statusBar.messages.clear();
    mac.notifications.shows = false;
    Notifier::notify("Profile 'Home' saved", "12 icons saved");
    EXPECT_EQ(mac.statusBar.messages, (std::vector<Message>{{"Profile 'Home' saved", "12 icons saved"}}));
  }
  mac.settle();
}

}  // namespace
