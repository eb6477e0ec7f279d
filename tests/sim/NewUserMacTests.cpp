// A new user's Mac: the demo Mac has granted the app nothing, each first
// request raises the system's prompt, which the person answers (here from a
// thread, as kivora-sim answer does), and the app names what is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "AppDelegate.h"
#include "DesktopIcons.h"
#include "LaunchAgent.h"
#include "LicenseText.h"
#include "Permissions.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/HeadlessUI.h"
#include "Platform/ProcessInfo.h"
#include "Platform/UserNotifications.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimServices.h"
#include "Profiles.h"
#include "UpdateManager.h"
#include "VisibilityWindow.h"
#include "WelcomeWindow.h"
#include "sim/SimTestSupport.h"

namespace {

using platform::AutomationPermission;
using sim::Mac;
using testing::HasSubstr;

// The person at the Mac: answers every prompt that comes up with `allow`
// until stopped, and counts the prompts answered.
class PromptAnswerer {
 public:
  PromptAnswerer(const sim::MacState& state, std::function<bool(const sim::Prompt&)> allow)
      : state_(state), allow_(std::move(allow)), thread_([this] { run(); }) {}
  ~PromptAnswerer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  void run() {
    while (!stop_) {
      state_.change([&](Mac& mac) {
        for (const auto& prompt : sim::pendingPrompts(mac)) {
          sim::answerPrompt(mac, prompt.id, allow_(prompt));
          std::lock_guard lock(mutex_);
          answered_.push_back(prompt.id);
        }
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  sim::MacState state_;
  std::function<bool(const sim::Prompt&)> allow_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> answered_;
  std::thread thread_;
};

bool allowEverything(const sim::Prompt&) { return true; }

// The demo Mac as kivora-sim demo makes it: nothing granted.
class NewUserMac : public testing::Test {
 protected:
  NewUserMac() : services(demoRoot(box)) { Localization::current = Localization::Lang::en; }
  ~NewUserMac() override {
    if (app) {
      app->applicationWillTerminate();
      for (auto* window : platform.application.windows()) window->close();
    }
    platform.settle();
    app.reset();
    Localization::current = Localization::Lang::de;
  }

  static std::string demoRoot(simtest::SimSandbox& sandbox) {
    Mac mac = sim::demoMac(sandbox.root);
    // An unanswered prompt fails the test in seconds, not at the system's two minutes.
    mac.automation.timeout = mac.folders.timeout = 15;
    sandbox.state.write(mac);
    if (auto error = sim::createDemoFiles(sandbox.root, sandbox.desktop)) throw std::runtime_error(*error);
    sandbox.linkTools();
    return sandbox.root;
  }

  Mac mac() const { return box.state.read(); }
  void change(const std::function<void(Mac&)>& fn) const { box.state.change(fn); }
  simtest::Outcome sim(const std::vector<std::string>& args) const { return box.cli(args); }

  // Runs `work` on a background queue (where the app asks the system) and
  // pumps the main queue until it is done.
  template <class Work>
  auto inBackground(Work work) {
    std::optional<decltype(work())> result;
    std::atomic<bool> done{false};
    platform.dispatch.global(platform::QoS::userInitiated).async([&] {
      result.emplace(work());
      // The run loop looks at `done` again when the main queue gets work.
      platform.dispatch.main().async([&] { done = true; });
    });
    EXPECT_TRUE(platform.runUntil([&] { return done.load(); }, 60));
    platform.settle();
    return *result;
  }

  void launch() {
    app = std::make_shared<AppDelegate>();
    app->config.set(Settings::language, "en");
    app->config.set(Settings::restoreOnLogin, false);
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(platform.runUntil([&] { return !app->isListingProfiles && !app->isCheckingPermissions; }));
    platform.settle();
  }

  std::vector<std::string> topTitles() const { return headless::menuTitles(*platform.statusBar.item()->menu()); }
  // An item of the menu by its action ids.
  const platform::MenuItem* menuItem(const std::vector<std::string>& path) const {
    return headless::findMenuItem(*platform.statusBar.item()->menu(), path);
  }

  static Profiles::SaveOptions everything() {
    return {true, true, true, true, true, std::nullopt, {}, "", "", NetworkMode::none, false};
  }
  // Clicks an item of the menu as the person does (a copy: the click rebuilds the menu).
  void click(const std::vector<std::string>& path) {
    auto* item = menuItem(path);
    ASSERT_NE(item, nullptr) << path.back();
    platform::MenuItem copy = *item;
    copy.action(copy);
  }
  bool notified(const std::string& title) const {
    for (const auto& n : mac().notifications)
      if (n.title == title) return true;
    return false;
  }

  void writeProfile(const std::string& name, const JSON& document) {
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Paths::profilesDir() + "/" + name + ".json") << document.dump();
  }

  simtest::SimSandbox box;
  headless::HeadlessPlatform platform;
  sim::SimServices services;
  std::shared_ptr<AppDelegate> app;
};

// ---- The Mac itself ----

TEST_F(NewUserMac, TheDemoMacGrantsNothingAndAnOlderStateStaysKind) {
  const Mac demo = mac();
  EXPECT_EQ(demo.appleEventConsent("Finder"), "notDetermined");
  EXPECT_EQ(demo.appleEventConsent("System Events"), "notDetermined");
  EXPECT_EQ(demo.folderConsent("Desktop"), "notDetermined");
  EXPECT_EQ(demo.folderConsent("Downloads"), "notDetermined");
  EXPECT_FALSE(demo.accessibility.trusted);
  EXPECT_EQ(demo.wifi.location, "notDetermined");
  EXPECT_EQ(demo.notificationAuthorization, "notDetermined");
  EXPECT_TRUE(sim::pendingPrompts(demo).empty()) << "nothing is asked before something asks";

  // A mac.json written before these members existed is the kinder Mac it was.
  Mac old = nlohmann::json::object().get<Mac>();
  EXPECT_EQ(old.appleEventConsent("Finder"), "allowed");
  EXPECT_EQ(old.folderConsent("Desktop"), "allowed");
  EXPECT_EQ(old.notificationAuthorization, "allowed");
  // And the switch for tests that need a granted Mac.
  Mac granted = demo;
  sim::grantEverything(granted);
  EXPECT_EQ(granted.appleEventConsent("Safari"), "allowed");
  EXPECT_EQ(granted.folderConsent("Desktop"), "allowed");
  EXPECT_TRUE(granted.accessibility.trusted);
  EXPECT_TRUE(granted.locationAllowed());
  // kivora-sim demo --granted makes that Mac.
  ASSERT_EQ(sim({"demo", "--tools", KIVORA_SIM_TOOLS, "--granted"}).code, 0);
  EXPECT_EQ(mac().appleEventConsent("Finder"), "allowed");
  ASSERT_EQ(sim({"demo", "--tools", KIVORA_SIM_TOOLS}).code, 0);
  EXPECT_EQ(mac().appleEventConsent("Finder"), "notDetermined");
}

TEST_F(NewUserMac, KivoraSimListsThePromptsAndAnswersThem) {
  change([](Mac& m) {
    m.automation.asking = {"Finder"};
    m.folders.asking = {"Desktop"};
    m.accessibility.asking = true;
    m.wifi.locationAsking = true;
  });
  auto listed = sim({"prompts"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_THAT(listed.out,
              HasSubstr("automation:Finder\t\u201CKivora\u201D wants access to control \u201CFinder\u201D."));
  EXPECT_THAT(listed.out, HasSubstr("folder:Desktop\t"));
  EXPECT_THAT(listed.out, HasSubstr("accessibility\t"));
  EXPECT_THAT(listed.out, HasSubstr("[Deny | Open System Settings]"));

  EXPECT_EQ(sim({"answer", "automation:Finder", "deny"}).code, 0);
  EXPECT_EQ(mac().appleEventConsent("Finder"), "denied");
  EXPECT_EQ(sim({"answer", "automation:Finder", "allow"}).code, 1) << "that prompt is gone";
  EXPECT_EQ(sim({"answer", "accessibility", "allow"}).code, 0);
  EXPECT_TRUE(mac().accessibility.trusted) << "the person switched Kivora on in System Settings";
  EXPECT_THAT(mac().opened, testing::Contains(std::string(sim::settingsPane::accessibility)));
  EXPECT_EQ(sim({"answer", "all", "allow"}).code, 0);
  EXPECT_EQ(mac().folderConsent("Desktop"), "allowed");
  EXPECT_TRUE(mac().locationAllowed());
  EXPECT_TRUE(sim::pendingPrompts(mac()).empty());
  EXPECT_EQ(sim({"answer", "location", "maybe"}).code, 2);
}

TEST_F(NewUserMac, TheDesktopFolderAsksOnceAndARefusalIsNotPermitted) {
  auto& files = platform::FileSystem::shared();
  {
    PromptAnswerer person(box.state, [](const sim::Prompt& p) { return p.id != "folder:Desktop"; });
    int error = 0;
    auto names = inBackground([&] { return files.list(box.desktop, error); });
    EXPECT_FALSE(names);
    EXPECT_EQ(error, EPERM);
    EXPECT_EQ(person.answered(), (std::vector<std::string>{"folder:Desktop"}));
  }
  // Refused stays refused, without a new prompt; reading a file there too.
  int again = 0;
  EXPECT_FALSE(files.list(box.desktop + "/Projects", again));
  EXPECT_EQ(again, EPERM);
  EXPECT_FALSE(files.read(box.desktop + "/Notes.txt"));
  EXPECT_TRUE(sim::pendingPrompts(mac()).empty());
  // Other folders of the home are not protected.
  EXPECT_TRUE(files.list(box.home));

  {
    PromptAnswerer person(box.state, allowEverything);
    EXPECT_TRUE(inBackground([&] { return files.read(box.home + "/Downloads/none").has_value() || true; }));
    EXPECT_EQ(person.answered(), (std::vector<std::string>{"folder:Downloads"}));
  }
  sim({"folder", "Desktop", "allow"});
  auto names = files.list(box.desktop);
  ASSERT_TRUE(names);
  EXPECT_THAT(*names, testing::Contains(std::string("Notes.txt")));
}

TEST_F(NewUserMac, NotificationsAreAskedForOnceAndTheHandlerHearsTheAnswer) {
  std::atomic<int> answers{0};
  std::atomic<bool> granted{false};
  auto request = [&] {
    platform::UserNotifications::shared().requestAuthorization(platform::UserNotifications::alert,
                                                               [&](bool allowed, std::optional<std::string>) {
                                                                 granted = allowed;
                                                                 // Back on the main queue, where the run loop looks
                                                                 // again.
                                                                 platform.dispatch.main().async([&] { ++answers; });
                                                               });
  };
  {
    PromptAnswerer person(box.state, [](const sim::Prompt& p) { return p.id == "notifications"; });
    request();
    ASSERT_TRUE(platform.runUntil([&] { return answers.load() == 1; }, 30));
    EXPECT_TRUE(granted);
    EXPECT_EQ(person.answered(), (std::vector<std::string>{"notifications"}));
  }
  request();  // decided: answered at once, no prompt
  platform.runPending();
  EXPECT_EQ(answers.load(), 2);
  EXPECT_TRUE(granted);
  EXPECT_EQ(mac().notificationAuthorization, "allowed");
}

// ---- The Automation preflight ----

TEST_F(NewUserMac, TheAutomationPreflightAnswersFromTheConsentTable) {
  auto& consent = platform::AutomationConsent::shared();
  auto determine = [&](const std::string& bundleID, bool ask) {
    return inBackground([&] { return consent.determine(bundleID, ask); });
  };
  EXPECT_EQ(determine("com.apple.finder", false), AutomationPermission::wouldAsk);
  EXPECT_TRUE(sim::pendingPrompts(mac()).empty()) << "without ask nothing comes up";
  EXPECT_EQ(determine("com.google.Chrome", true), AutomationPermission::notRunning);
  EXPECT_EQ(determine("com.example.unknown", false), AutomationPermission::notRunning);
  {
    PromptAnswerer person(box.state, [](const sim::Prompt& p) { return p.id == "automation:Finder"; });
    EXPECT_EQ(determine("com.apple.finder", true), AutomationPermission::allowed);
    EXPECT_EQ(determine("com.apple.Safari", true), AutomationPermission::refused);
    EXPECT_EQ(determine("com.apple.systemevents", true), AutomationPermission::refused);
    EXPECT_EQ(person.answered(),
              (std::vector<std::string>{"automation:Finder", "automation:Safari", "automation:System Events"}));
  }
  EXPECT_EQ(determine("com.apple.finder", true), AutomationPermission::allowed) << "answered once, asked never again";
  // An answer that does not come: would still ask.
  sim({"consent-timeout", "0.05"});
  sim({"consent", "TextEdit", "ask"});
  EXPECT_EQ(determine("com.apple.TextEdit", true), AutomationPermission::wouldAsk);
}

TEST(HeadlessAutomationConsent, IsATableTestsSetAndRecordsEachQuestion) {
  headless::HeadlessPlatform platform;
  auto& consent = platform.automationConsent;
  consent.set("com.apple.finder", AutomationPermission::refused);
  consent.set("com.apple.Safari", AutomationPermission::wouldAsk);
  consent.setAnswerWhenAsked(AutomationPermission::allowed);
  std::vector<AutomationPermission> answers;
  std::atomic<bool> done{false};
  platform.dispatch.global(platform::QoS::utility).async([&] {
    for (auto [id, ask] : std::vector<std::pair<std::string, bool>>{{"com.apple.finder", true},
                                                                    {"com.apple.Safari", false},
                                                                    {"com.apple.Safari", true},
                                                                    {"com.apple.Safari", false},
                                                                    {"com.other", false}})
      answers.push_back(platform::AutomationConsent::shared().determine(id, ask));
    platform.dispatch.main().async([&] { done = true; });
  });
  ASSERT_TRUE(platform.runUntil([&] { return done.load(); }));
  EXPECT_EQ(answers, (std::vector<AutomationPermission>{AutomationPermission::refused, AutomationPermission::wouldAsk,
                                                        AutomationPermission::allowed, AutomationPermission::allowed,
                                                        AutomationPermission::allowed}));
  EXPECT_EQ(consent.questions().size(), 5u);
  EXPECT_TRUE(consent.questions()[2].asked);
}

// ---- What the app makes of a refused Desktop ----

TEST_F(NewUserMac, ARefusedDesktopIsNamedInARestoreNeverTakenForAnEmptyOne) {
  sim({"consent", "Finder", "allow"});
  sim({"folder", "Desktop", "deny"});
  sim({"hide", "Report 2025.pdf"});
  writeProfile("Home", {{"profile", "Home"},
                        {"positions", {{"Notes.txt", {{"x", 1300}, {"y", 100}}}}},
                        {"hidden", JSON::array()},
                        {"settings", {{"restore_positions", true}, {"capture_hidden", true}}}});
  auto result = inBackground([&] { return Profiles::restore("Home", false, false, false, false, 0, true, {}, {}); });
  ASSERT_TRUE(result.warning);
  EXPECT_THAT(*result.warning, HasSubstr("“Kivora” may not read the Desktop folder (Operation not permitted)"));
  EXPECT_THAT(*result.warning, HasSubstr("System Settings › Privacy & Security › Files and Folders"));
  EXPECT_TRUE(mac().isHidden(box.desktop + "/Report 2025.pdf")) << "nothing was unhidden";
  EXPECT_TRUE(DesktopIcons::desktopFolderRefused());
}

TEST_F(NewUserMac, ASaveWithARefusedDesktopNamesItAndKeepsWhatWasStored) {
  sim({"consent", "Finder", "allow"});
  sim({"consent", "System Events", "allow"});
  sim({"consent", "Safari", "allow"});
  sim({"folder", "Desktop", "deny"});
  Profiles::SaveOptions options = everything();
  auto saved = inBackground([&] { return Profiles::save("Fresh", {}, options, false, {}); });
  ASSERT_FALSE(saved.error) << *saved.error;
  ASSERT_EQ(saved.notes.size(), 1u);
  EXPECT_THAT(saved.notes[0], HasSubstr("may not read the Desktop folder"));
  auto fresh = Profiles::load("Fresh");
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*fresh)["settings"]["capture_hidden"], false) << "its restore leaves the hidden flags alone";
  EXPECT_FALSE((*fresh)["positions"].empty()) << "the Finder still gave the positions";

  writeProfile("Stored", {{"profile", "Stored"},
                          {"positions", {{"Notes.txt", {{"x", 1}, {"y", 2}}}}},
                          {"hidden", {"Report 2025.pdf"}},
                          {"settings", {{"capture_hidden", true}}}});
  auto overwritten = inBackground([&] { return Profiles::save("Stored", {}, options, true, {}); });
  ASSERT_FALSE(overwritten.error);
  EXPECT_THAT(overwritten.keptParts, testing::Contains(std::string("hidden items")));
  auto stored = Profiles::load("Stored");
  EXPECT_EQ((*stored)["hidden"], JSON({"Report 2025.pdf"}));
  EXPECT_EQ((*stored)["settings"]["capture_hidden"], true);
}

TEST_F(NewUserMac, TheIconDialogNamesARefusedDesktopInsteadOfNoIcons) {
  sim({"folder", "Desktop", "deny"});
  launch();
  app->onOpenVisibility(platform::MenuItem{});
  platform.settle();
  EXPECT_EQ(app->visibilityWindow->window, nullptr);
  ASSERT_FALSE(platform.statusBar.messages.empty());
  EXPECT_EQ(platform.statusBar.messages.back().first, "Desktop not readable");
  EXPECT_THAT(platform.statusBar.messages.back().second, HasSubstr("Files and Folders"));
}

// ---- Kivora's first run ----

TEST_F(NewUserMac, TheFirstLaunchWelcomesOnceAndAsksForThePermissionsOffTheMainThread) {
  launch();
  ASSERT_TRUE(platform.runUntil([&] { return app->welcomeWindow && app->welcomeWindow->window; }));
  auto& welcome = *app->welcomeWindow;
  EXPECT_EQ(welcome.window->title(), "Welcome to Kivora");
  EXPECT_EQ(app->config.get(Settings::welcomeShown), true);
  EXPECT_TRUE(sim::pendingPrompts(mac()).empty()) << "nothing is asked before the person chooses";
  EXPECT_THAT(WelcomeWindow::asksText(), HasSubstr("only when you switch the shortcuts on"));
  EXPECT_THAT(WelcomeWindow::asksText(), HasSubstr("only when you make a Wi-Fi rule"));

  {
    PromptAnswerer person(box.state, [](const sim::Prompt& p) { return p.id != "automation:Safari"; });
    welcome.askButton->performClick();
    EXPECT_TRUE(welcome.isAsking);
    EXPECT_FALSE(welcome.askButton->isEnabled());
    ASSERT_TRUE(platform.runUntil([&] { return !welcome.isAsking; }, 60));
    EXPECT_EQ(person.answered(), (std::vector<std::string>{"automation:Finder", "automation:System Events",
                                                           "automation:Safari", "folder:Desktop"}));
  }
  EXPECT_EQ(welcome.statusLabel->text(),
            "Finder: allowed, System Events: allowed, Safari: not allowed, Google Chrome: asked at first use, "
            "Microsoft Edge: asked at first use, Desktop: allowed.");
  EXPECT_EQ(welcome.laterButton->title(), "Done");
  // The refusal is the menu's first line, and takes the person to its pane.
  ASSERT_FALSE(topTitles().empty());
  EXPECT_EQ(topTitles()[0], "⚠️ Safari not allowed — open Settings");
  ASSERT_TRUE(headless::clickMenuItem(*platform.statusBar.item()->menu(), {"permission.open"}));
  EXPECT_THAT(mac().opened, testing::Contains(std::string(Permissions::pane::automation)));
  welcome.laterButton->performClick();
  EXPECT_EQ(welcome.window, nullptr);

  // Allowed in System Settings: the line goes with the next look.
  sim({"consent", "Safari", "allow"});
  app->refreshPermissions();
  ASSERT_TRUE(platform.runUntil([&] { return !app->isCheckingPermissions; }));
  EXPECT_NE(topTitles()[0], "⚠️ Safari not allowed — open Settings");

  // The next launch, still without profiles, welcomes no more.
  app->applicationWillTerminate();
  platform.settle();
  app.reset();
  launch();
  EXPECT_EQ(app->welcomeWindow, nullptr);
}

TEST_F(NewUserMac, LaterAsksNothingAndAMacWithProfilesIsNoFirstRun) {
  launch();
  ASSERT_TRUE(platform.runUntil([&] { return app->welcomeWindow && app->welcomeWindow->window; }));
  app->welcomeWindow->laterButton->performClick();
  platform.settle();
  EXPECT_TRUE(sim::pendingPrompts(mac()).empty());
  EXPECT_EQ(platform.application.activationPolicy(), platform::ActivationPolicy::accessory);
  app->applicationWillTerminate();
  platform.settle();
  app.reset();

  std::filesystem::remove(Paths::configPath());
  writeProfile("Home", {{"profile", "Home"}, {"positions", JSON::object()}});
  launch();
  EXPECT_EQ(app->welcomeWindow, nullptr);
}

TEST_F(NewUserMac, TheFirstSaveWorksOnceThePersonAnswersThePrompts) {
  PromptAnswerer person(box.state, allowEverything);
  Profiles::SaveOptions options = everything();
  auto saved = inBackground([&] { return Profiles::save("Home", {}, options, false, {}); });
  ASSERT_FALSE(saved.error) << *saved.error;
  EXPECT_EQ(saved.count, 4) << "every desktop item, no 0 icons";
  EXPECT_TRUE(saved.notes.empty());
  EXPECT_TRUE(saved.windowsUnreadable) << "accessibility is asked for in System Settings, not here";
  EXPECT_THAT(person.answered(), testing::Contains(std::string("automation:Finder")));
  EXPECT_THAT(person.answered(), testing::Contains(std::string("folder:Desktop")));
}

// ---- Login items ----

TEST_F(NewUserMac, ALoginItemSwitchedOffInLoginItemsShowsOffWithWhereToAllowIt) {
  change([](Mac& m) { sim::grantEverything(m); });
  launch();
  EXPECT_EQ(menuItem({"settings", "startAtLogin.toggle"})->title, "🔓 Start at login");
  click({"settings", "startAtLogin.toggle"});
  platform.settle();
  ASSERT_TRUE(platform.runUntil([&] { return !app->isCheckingPermissions; }));
  EXPECT_TRUE(notified("Background Items Added"));
  auto* toggle = menuItem({"settings", "startAtLogin.toggle"});
  EXPECT_TRUE(toggle->checked);

  // The person switches it off in Login Items: launchctl says disabled, it never runs.
  ASSERT_EQ(sim({"login-item", LaunchAgentManager::label, "off"}).code, 0);
  auto printed = box.tool("launchctl", {"print", "gui/" + std::to_string(platform::ProcessInfo::shared().userID()) +
                                                     "/" + LaunchAgentManager::label});
  EXPECT_THAT(printed.out, HasSubstr("properties = disabled"));
  EXPECT_THAT(printed.out, HasSubstr("state = not running"));
  EXPECT_TRUE(inBackground([] { return LaunchAgentManager::isDisabledBySystem(); }));
  // Loaded again (the next login), it still does not run.
  box.tool("launchctl", {"bootout", "gui/" + std::to_string(platform::ProcessInfo::shared().userID()) + "/" +
                                        LaunchAgentManager::label});
  box.tool("launchctl", {"bootstrap", "gui/" + std::to_string(platform::ProcessInfo::shared().userID()),
                         LaunchAgentManager::plistPath()});
  for (const auto& job : mac().launchd.services) EXPECT_EQ(job.pid, 0) << job.label;

  app->refreshPermissions();
  ASSERT_TRUE(platform.runUntil([&] { return !app->isCheckingPermissions; }));
  toggle = menuItem({"settings", "startAtLogin.toggle"});
  EXPECT_FALSE(toggle->checked);
  auto* where = menuItem({"settings", "startAtLogin.allow"});
  ASSERT_NE(where, nullptr);
  EXPECT_THAT(where->title, HasSubstr("System Settings › General › Login Items"));
  EXPECT_EQ(topTitles()[0], "⚠️ Login item switched off — open Settings");
  // A click on the setting opens Login Items rather than removing the agent.
  click({"settings", "startAtLogin.toggle"});
  EXPECT_THAT(mac().opened, testing::Contains(std::string(Permissions::pane::loginItems)));
  EXPECT_TRUE(std::filesystem::exists(LaunchAgentManager::plistPath()));
}

TEST_F(NewUserMac, BeforeMacOS13ALaunchAgentNeedsNoApproval) {
  sim({"macos", "12.7"});
  const std::string plist = box.touch("Library/LaunchAgents/com.example.agent.plist",
                                      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                      "<key>Label</key>\n<string>com.example.agent</string>\n"
                                      "<key>ProgramArguments</key>\n<array>\n<string>/usr/local/bin/agent</string>\n"
                                      "</array>\n<key>RunAtLoad</key>\n<true/>\n</dict>\n</plist>\n");
  const std::string domain = "gui/" + std::to_string(platform::ProcessInfo::shared().userID());
  ASSERT_EQ(box.tool("launchctl", {"bootstrap", domain, plist}).code, 0);
  EXPECT_FALSE(notified("Background Items Added"));
  EXPECT_TRUE(mac().launchd.backgroundItems.empty());
  ASSERT_EQ(mac().launchd.services.size(), 1u);
  EXPECT_NE(mac().launchd.services[0].pid, 0) << "it runs at load";

  // From 13 on, the same agent is a new background item.
  box.tool("launchctl", {"bootout", domain + "/com.example.agent"});
  sim({"macos", "13.0"});
  ASSERT_EQ(box.tool("launchctl", {"bootstrap", domain, plist}).code, 0);
  EXPECT_TRUE(notified("Background Items Added"));
  EXPECT_EQ(mac().launchd.backgroundItems.at("com.example.agent"), true);
  auto disabled = box.tool("launchctl", {"print-disabled", domain});
  EXPECT_THAT(disabled.out, HasSubstr("\"com.example.agent\" => enabled"));
  sim({"login-item", "com.example.agent", "off"});
  disabled = box.tool("launchctl", {"print-disabled", domain});
  EXPECT_THAT(disabled.out, HasSubstr("\"com.example.agent\" => disabled"));
  EXPECT_EQ(mac().launchd.services[0].pid, 0) << "switched off, its program ended";
  box.tool("launchctl", {"enable", domain + "/com.example.agent"});
  EXPECT_FALSE(mac().launchd.services[0].enabled) << "the person's switch wins over the override";
}

// ---- The update download ----

// Writes into ~/Downloads ask the same consent as reads: a refusal is named
// with where to allow it, and nothing is left half-written there.
TEST_F(NewUserMac, ARefusedDownloadsFolderIsANamedFailureAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    const char* consent;  // before the download; "" leaves it to the prompt
    bool personAllows;
    bool kinder;
    bool refused;
  };
  const Case cases[] = {
      {"refused earlier", "deny", false, false, true},
      {"refused at the prompt", "", false, false, true},
      {"allowed at the prompt", "", true, false, false},
      {"the kinder Mac writes without asking", "deny", false, true, false},
  };
  UpdateManager::Release release{"9.9", "https://127.0.0.1:9/Kivora.dmg", "Kivora.dmg", std::nullopt, std::nullopt};
  UpdateManager::Settings settings;
  settings.apiBaseURL = settings.webBaseURL = "https://127.0.0.1:9";
  const std::string downloads = box.home + "/Downloads";
  std::filesystem::create_directories(downloads);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change([&](Mac& m) {
      m.folders.consent["Downloads"] = "notDetermined";
      m.kinder.writableDownloads = c.kinder;
    });
    if (*c.consent) sim({"folder", "Downloads", c.consent});
    PromptAnswerer person(box.state, [&](const sim::Prompt&) { return c.personAllows; });
    std::optional<UpdateManager::DownloadResult> got;
    std::mutex lock;
    UpdateManager::downloadDMG(
        release,
        [&](UpdateManager::DownloadResult value) {
          std::lock_guard guard(lock);
          got = std::move(value);
          platform.dispatch.main().async([] {});  // the run loop looks again
        },
        settings);
    ASSERT_TRUE(platform.runUntil(
        [&] {
          std::lock_guard guard(lock);
          return got.has_value();
        },
        60));
    platform.settle();
    const UpdateManager::DownloadResult result = *got;
    const auto* error = std::get_if<UpdateManager::Error>(&result);
    ASSERT_NE(error, nullptr);
    const bool refused =
        *error == UpdateManager::Error{UpdateManager::UpdateError{UpdateManager::UpdateError::downloadsFolderRefused}};
    EXPECT_EQ(refused, c.refused) << UpdateManager::errorDescription(*error);
    if (refused) {
      EXPECT_THAT(UpdateManager::errorDescription(*error), HasSubstr("Privacy & Security › Files and Folders"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(downloads));
  }
}

}  // namespace
