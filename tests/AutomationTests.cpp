#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>

#include "Automation.h"
#include "support/ControllerFixture.h"

namespace {

using Outcome = WiFiSwitch::Outcome;

JSON settings(const std::string& mode, bool switchWiFi, const std::string& ssid = "") {
  return {{"network_mode", mode}, {"network_switch_wifi", switchWiFi}, {"wifi_ssid", ssid}};
}

class WiFiSwitching : public ControllerFixture {
 protected:
  WiFiSwitching() {
    wifi = mac.wifi.addInterface("en0");
    mac.network.addEthernet("en5");
  }
  void plugCable(bool plugged) { mac.network.setLinkActive("en5", plugged); }
  std::shared_ptr<headless::HeadlessWiFiInterface> wifi;
};

TEST_F(WiFiSwitching, ApplyTable) {
  struct Case {
    const char* what;
    JSON profile;
    bool cable, wifiOn, offByApp;
    Outcome expected;
    bool wifiOnAfter;
  };
  const Case cases[] = {
      {"both without SSID turns Wi-Fi on", settings("both", true), false, false, false, Outcome::wifiOn, true},
      {"a string \"true\" is no wish",
       {{"network_mode", "ethernet"}, {"network_switch_wifi", "true"}},
       true,
       true,
       false,
       Outcome::unchanged,
       true},
      {"empty settings give back what the app took", JSON::object(), false, false, true, Outcome::wifiOn, true},
      {"cable profile with cable turns Wi-Fi off", settings("ethernet", true), true, true, false, Outcome::wifiOff,
       false},
      {"cable profile with Wi-Fi already off", settings("ethernet", true), true, false, false, Outcome::unchanged,
       false},
      {"cable profile without cable keeps Wi-Fi", settings("ethernet", true), false, true, false, Outcome::keptNoCable,
       true},
      {"cable profile without cable gives Wi-Fi back", settings("ethernet", true), false, false, true,
       Outcome::keptNoCable, true},
      {"cable profile without cable leaves the user's Wi-Fi off", settings("ethernet", true), false, false, false,
       Outcome::keptNoCable, false},
      {"Wi-Fi profile already on", settings("wifi", true, "Home"), false, true, false, Outcome::wifiOn, true},
      {"no wish, nothing owed", settings("wifi", false, "Home"), false, false, false, Outcome::unchanged, false},
  };
  for (const auto& c : cases) {
    plugCable(c.cable);
    wifi->setPowered(c.wifiOn);
    EXPECT_EQ(WiFiSwitch::apply(c.profile, c.offByApp), c.expected) << c.what;
    EXPECT_EQ(wifi->powerOn(), c.wifiOnAfter) << c.what;
  }
  wifi->setPowered(false);
  wifi->setPowerFails(true);
  EXPECT_EQ(WiFiSwitch::apply(settings("wifi", true, "Home"), false), Outcome::failed);
  mac.wifi.removeInterfaces();
  EXPECT_EQ(WiFiSwitch::apply(settings("wifi", true, "Home"), true), Outcome::unchanged) << "no Wi-Fi hardware";
}

TEST_F(WiFiSwitching, SwitchModeAndWish) {
  JSON bothWithoutSSID = settings("both", true);
  EXPECT_EQ(NetworkMode::from(bothWithoutSSID), NetworkMode::ethernet);
  EXPECT_EQ(WiFiSwitch::switchMode(bothWithoutSSID), NetworkMode::both);
  EXPECT_TRUE(WiFiSwitch::isEnabled(bothWithoutSSID));
  EXPECT_FALSE(WiFiSwitch::isEnabled(settings("none", true)));
  EXPECT_FALSE(WiFiSwitch::isEnabled({{"network_mode", "wifi"}, {"wifi_ssid", "A"}, {"network_switch_wifi", 1}}));
}

TEST_F(WiFiSwitching, CableWatchGivesWiFiBackAtTheFourthCheckWithoutCable) {
  writeProfile("Desk", {{"settings", settings("ethernet", true)}});
  writeConfig({{"auto_switch_enabled", true}});
  plugCable(true);
  makeController();
  app->switches->pipeline.switchWiFi = WiFiSwitch::apply;
  launch();
  mac.settle();
  ASSERT_TRUE(click({"restore=Desk"}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  mac.settle();
  EXPECT_FALSE(wifi->powerOn());
  EXPECT_TRUE(app->config.get(Settings::wifiOffByApp));
  ASSERT_TRUE(app->automation->isWatchingCable());
  EXPECT_EQ(app->automation->missedCableChecks(), 0);

  plugCable(false);
  std::size_t before = notifications().size();
  for (int check = 1; check <= 3; ++check) {
    mac.advance(3);
    mac.settle();
    EXPECT_FALSE(wifi->powerOn()) << "check " << check;
  }
  EXPECT_EQ(app->automation->missedCableChecks(), 3);
  std::size_t restoresBefore = restores().size();
  mac.advance(3);
  mac.settle();
  EXPECT_TRUE(wifi->powerOn());
  EXPECT_FALSE(app->config.get(Settings::wifiOffByApp));
  EXPECT_FALSE(app->automation->isWatchingCable());
  auto shown = notifications();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back(),
            (std::pair<std::string, std::string>{"Wi-Fi turned back on", "The network cable was disconnected."}));

  // 15 s later the auto switch looks again; the cable profile no longer matches, so nothing is restored.
  app->automation->setLastAutoSwitch("Desk");
  mac.advance(14);
  mac.settle();
  EXPECT_EQ(app->automation->lastAutoSwitch(), "Desk");
  mac.advance(1);
  mac.settle();
  EXPECT_FALSE(app->automation->lastAutoSwitch()) << "the delayed tick ran and found no match";
  EXPECT_EQ(restores().size(), restoresBefore);
}

TEST_F(WiFiSwitching, WiFiTurnedOnByHandEndsTheWatchQuietly) {
  wifi->setPowered(false);
  writeConfig({{"wifi_off_by_app", true}});
  launch();
  mac.settle();
  ASSERT_TRUE(app->automation->isWatchingCable()) << "a launch with Wi-Fi owed back starts the watch";
  wifi->setPowered(true);
  mac.advance(3);
  mac.settle();
  EXPECT_FALSE(app->automation->isWatchingCable());
  EXPECT_FALSE(app->config.get(Settings::wifiOffByApp));
  EXPECT_TRUE(notifications().empty());
}

TEST_F(WiFiSwitching, CableCheckThatSpannedASwitchIsIgnored) {
  wifi->setPowered(true);
  plugCable(true);
  writeConfig({{"wifi_off_by_app", true}});
  launch();
  // The launch's first check has seen Wi-Fi on; its answer waits on the main queue.
  mac.dispatch.drainBackground();
  // Meanwhile a cable profile's switch turns Wi-Fi off and owes it back.
  wifi->setPowered(false);
  app->handleWiFiSwitch(Outcome::wifiOff);
  mac.settle();
  EXPECT_TRUE(app->config.get(Settings::wifiOffByApp));
  EXPECT_TRUE(app->automation->isWatchingCable());

  // The next check looks afresh, and once the cable is gone Wi-Fi comes back.
  plugCable(false);
  for (int check = 1; check <= 4; ++check) {
    mac.advance(3);
    mac.settle();
  }
  EXPECT_TRUE(wifi->powerOn());
  EXPECT_EQ(JSONNumber::bool_(app->config.stored(Settings::wifiOffByApp)), false);
}

TEST_F(WiFiSwitching, OutcomeMessages) {
  launch();
  EXPECT_EQ(app->handleWiFiSwitch(Outcome::failed), "Wi-Fi could not be switched.");
  EXPECT_EQ(app->handleWiFiSwitch(Outcome::keptNoCable), "No network cable connected – Wi-Fi stays on.");
  EXPECT_EQ(app->handleWiFiSwitch(Outcome::unchanged), std::nullopt);
}

class AutoSwitch : public ControllerFixture {
 protected:
  AutoSwitch() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Moves the virtual clock to hh:mm UTC on the start day.
  void at(int hour, int minute) {
    double midnight = headless::HeadlessPlatform::defaultStart - 8 * 3600;
    mac.clock.set(midnight + hour * 3600 + minute * 60);
  }
};

TEST_F(AutoSwitch, TimeWindows) {
  struct Case {
    const char* range;
    int minutes;
    bool inRange;
  };
  const Case cases[] = {
      {"09:00-17:00", 9 * 60, true},
      {"09:00-17:00", 16 * 60 + 59, true},
      {"09:00-17:00", 17 * 60, false},
      {"09:00-17:00", 8 * 60 + 59, false},
      {"22:00-06:00", 23 * 60 + 59, true},
      {"22:00-06:00", 0, true},
      {"22:00-06:00", 5 * 60 + 59, true},
      {"22:00-06:00", 6 * 60, false},
      {"09:00-09:00", 9 * 60, false},
      {"9:05-17:30", 9 * 60 + 5, true},
      {"-09:00-17:00", 10 * 60, true},
      {"09:00--17:00", 10 * 60, true},
      {" 09:00 - 17:00 ", 10 * 60, true},
      {"9-17", 10 * 60, false},
      {"24:00-01:00", 30, false},
      {"10:60-11:00", 10 * 60 + 30, false},
      {"09:00-17:00-18:00", 10 * 60, false},
      {"", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Automation::timeInRange(c.range, c.minutes), c.inRange) << c.range;
}

TEST_F(AutoSwitch, NetworkTargetPriorities) {
  std::vector<NetworkAssignment> profiles{{"Roam", NetworkMode::both, "Office"},
                                          {"Wifi", NetworkMode::wifi, "Office"},
                                          {"Desk", NetworkMode::ethernet, ""}};
  std::vector<JSON> rules{{{"type", "wifi"}, {"value", "Cafe"}, {"profile", "Coffee"}},
                          {{"type", "wifi"}, {"value", "Office"}, {"profile", "Rule"}}};
  EXPECT_EQ(Automation::networkTarget("Office", true, profiles, rules), "Desk") << "cable beats Wi-Fi";
  EXPECT_EQ(Automation::networkTarget("Office", false, profiles, rules), "Wifi") << "dedicated beats both";
  EXPECT_EQ(Automation::networkTarget("Cafe", false, profiles, rules), "Coffee");
  EXPECT_EQ(Automation::networkTarget(std::nullopt, false, profiles, rules), std::nullopt);
  std::vector<NetworkAssignment> onlyBoth{{"Roam", NetworkMode::both, "Office"}};
  EXPECT_EQ(Automation::networkTarget(std::string(""), true, onlyBoth, rules), "Roam");
  EXPECT_EQ(Automation::networkTarget("Office", false, onlyBoth, rules), "Roam") << "bindings beat rules";
}

TEST_F(AutoSwitch, TimeRuleBeatsCableAndRestoresOncePerMatch) {
  mac.network.addEthernet("en5");
  mac.network.setLinkActive("en5", true);
  writeProfile("Day");
  writeProfile("Desk", {{"settings", settings("ethernet", false)}});
  writeConfig({{"auto_switch_enabled", true},
               {"auto_switch_rules", {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Day"}}}}});
  at(10, 0);
  launch();
  mac.settle();
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_EQ(restores()[0].name, "Day");
  EXPECT_FALSE(restores()[0].includeApps);
  EXPECT_EQ(app->automation->lastAutoSwitch(), "Day");
  mac.advance(60);
  mac.settle();
  EXPECT_EQ(restores().size(), 1u) << "the same rule restores once";

  at(17, 0);
  mac.advance(60);
  mac.settle();
  ASSERT_EQ(restores().size(), 2u) << "after the window the cable profile takes over";
  EXPECT_EQ(restores()[1].name, "Desk");
  EXPECT_EQ(app->activeProfile, "Desk");
}

TEST_F(AutoSwitch, ARefusedRestoreIsRetriedAtTheNextTick) {
  writeProfile("Day");
  writeProfile("Other");
  writeConfig({{"auto_switch_enabled", true},
               {"auto_switch_rules", {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Day"}}}}});
  at(10, 0);
  holdRestores = true;
  makeController();
  app->applicationDidFinishLaunching();
  listed();
  // The launch tick started "Day"; pretend a manual switch runs instead.
  release();
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  app->automation->setLastAutoSwitch(std::nullopt);
  ASSERT_TRUE(app->doRestore({.profile = "Other", .trigger = RestoreTrigger::manual, .notify = false}));
  mac.advance(60);
  EXPECT_FALSE(app->automation->lastAutoSwitch()) << "refused, so nothing is remembered";
  release();
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  holdRestores = false;
  mac.advance(60);
  mac.settle();
  EXPECT_EQ(app->automation->lastAutoSwitch(), "Day");
  auto busy = notifications();
  EXPECT_TRUE(std::any_of(busy.begin(), busy.end(), [](auto& n) { return n.first == "Profile switch in progress"; }));
}

// The launch tick needs the profiles' network bindings, which only the first listing knows.
TEST_F(AutoSwitch, TheFirstTickWaitsForTheProfileList) {
  mac.wifi.addInterface("en0")->setSSID("Office");
  mac.location.setStatus(platform::LocationAuthorization::authorizedAlways);
  writeProfile("Plain");
  writeProfile("Office", {{"settings", settings("wifi", false, "Office")}});
  writeConfig({{"auto_switch_enabled", true}});
  makeController();
  app->applicationDidFinishLaunching();
  EXPECT_TRUE(restores().empty()) << "nothing is known before the listing";
  mac.settle();
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_EQ(restores()[0].name, "Office");
}

TEST_F(AutoSwitch, NothingToMatchLeavesTheMemoryAlone) {
  writeProfile("Plain");
  launch();
  app->automation->setLastAutoSwitch("Plain");
  app->autoSwitchTick();
  mac.settle();
  EXPECT_EQ(app->automation->lastAutoSwitch(), "Plain");
  EXPECT_TRUE(runner.runs().empty()) << "no network query";
}

TEST_F(AutoSwitch, AddingATimeRuleValidatesTheInput) {
  writeProfile("Work");
  launch();
  struct Case {
    const char* typed;
    bool accepted;
  };
  for (const Case& c : {Case{"9-17", false}, Case{"24:00-01:00", false}, Case{"10:60-11:00", false},
                        Case{"09:00-17:00-18:00", false}, Case{" 9:05-17:30 ", true}}) {
    mac.alerts.beforeAnswer = [&](const platform::Alert& alert) {
      if (auto field = std::dynamic_pointer_cast<platform::TextField>(alert.accessoryView))
        field->setStringValue(c.typed);
    };
    ASSERT_TRUE(click({"settings", "autoSwitch", "timeRule.add"}));
  }
  auto rules = app->config.get(Settings::autoSwitchRules);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0], (JSON{{"type", "time"}, {"value", "9:05-17:30"}, {"profile", "Work"}}));
  auto shown = notifications();
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       std::pair<std::string, std::string>{"Invalid", "Expected format HH:MM-HH:MM."}),
            4);
  auto popup = std::dynamic_pointer_cast<platform::PopUpButton>(mac.alerts.shown.back().alert.accessoryView);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->items(), std::vector<std::string>{"Work"});
}

}  // namespace

namespace {

class StoredRules : public ControllerFixture {
 protected:
  // Members compare in the sorted order the file keeps.
  static nlohmann::json stored(const std::string& key) { return Config().values().at(key); }
  static nlohmann::json sorted(const JSON& value) { return value; }
};

TEST_F(StoredRules, AMalformedElementHidesNoRuleAndSurvivesAddDeleteAndRename) {
  const JSON time = {{"type", "time"}, {"value", "00:00-23:59"}, {"profile", "Work"}};
  const JSON wifi = {{"type", "wifi"}, {"value", "Home"}, {"profile", "Desk"}};
  writeProfile("Work");
  writeProfile("Desk");
  writeConfig(
      {{"auto_switch_rules", {time, wifi, "junk"}}, {"app_exclusions", {"Mail", 7}}, {"auto_switch_enabled", true}});
  launch();
  mac.settle();
  EXPECT_EQ(app->config.get(Settings::appExclusions), std::vector<std::string>{"Mail"});
  // Both rules are listed and the time rule fires.
  auto autoSwitch = item({"settings", "autoSwitch"})->submenu;
  ASSERT_TRUE(autoSwitch);
  EXPECT_EQ(headless::menuTitles(*autoSwitch).back(), "📶 Home → Desk  (delete)");
  app->autoSwitchTick();
  mac.settle();
  ASSERT_FALSE(restores().empty());
  EXPECT_EQ(restores().back().name, "Work");

  mac.alerts.beforeAnswer = [](const platform::Alert& alert) {
    if (auto field = std::dynamic_pointer_cast<platform::TextField>(alert.accessoryView))
      field->setStringValue("01:00-02:00");
  };
  ASSERT_TRUE(click({"settings", "autoSwitch", "timeRule.add"}));
  const JSON added = {{"type", "time"}, {"value", "01:00-02:00"}, {"profile", "Desk"}};
  EXPECT_EQ(stored("auto_switch_rules"), sorted(JSON({time, wifi, "junk", added})));

  EXPECT_EQ(title({"settings", "autoSwitch", "rule.delete=1"}), "📶 Home → Desk  (delete)");
  ASSERT_TRUE(click({"settings", "autoSwitch", "rule.delete=1"}));
  EXPECT_EQ(stored("auto_switch_rules"), sorted(JSON({time, "junk", added})));

  app->doApplyEdit("Work", "Job", AppDelegate::saveOptionsFromStoredProfile("Work"));
  mac.settle();
  JSON renamed = time;
  renamed["profile"] = "Job";
  EXPECT_EQ(stored("auto_switch_rules"), sorted(JSON({renamed, "junk", added})));

  app->removeReferences("Desk");
  EXPECT_EQ(stored("auto_switch_rules"), sorted(JSON({renamed, "junk"})));
  EXPECT_EQ(stored("app_exclusions"), sorted(JSON({"Mail", 7})));
}

}  // namespace

namespace {

// The part alone, with an owner that records the switches it is asked for.
class AutomationPart : public ::testing::Test {
 protected:
  struct Owner : AutomationDelegate {
    bool startRuleSwitch(const std::string& name) override {
      asked.push_back(name);
      return accepts;
    }
    std::shared_ptr<const std::vector<Profiles::Summary>> completeProfileList() const override { return listed; }
    std::vector<std::string> asked;
    bool accepts = true;
    std::shared_ptr<const std::vector<Profiles::Summary>> listed = std::make_shared<std::vector<Profiles::Summary>>();
  };

  AutomationPart() {
    setenv("TZ", "UTC", 1);
    tzset();
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Paths::profilesDir() + "/Day.json") << R"({"positions": {}})";
    config.set(Settings::autoSwitchEnabled, true);
    config.set(Settings::autoSwitchRules, {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Day"}}});
    // 10:00 UTC on the start day.
    mac.clock.set(headless::HeadlessPlatform::defaultStart - 8 * 3600 + 10 * 3600);
  }
  ~AutomationPart() override { mac.settle(); }

  headless::HeadlessPlatform mac;
  TemporaryHome home;
  RecordingRunner runner;
  Config config;
  Owner owner;
  std::shared_ptr<Automation> automation = std::make_shared<Automation>(owner, config);
};

TEST_F(AutomationPart, ATargetIsRememberedOnlyWhenTheOwnerStartedItsSwitch) {
  owner.accepts = false;
  automation->autoSwitchTick();
  EXPECT_EQ(owner.asked, std::vector<std::string>{"Day"});
  EXPECT_FALSE(automation->lastAutoSwitch()) << "refused, so asked again at the next tick";
  owner.accepts = true;
  automation->autoSwitchTick();
  automation->autoSwitchTick();
  EXPECT_EQ(owner.asked.size(), 2u) << "a started target is not asked for again";
  EXPECT_EQ(automation->lastAutoSwitch(), "Day");

  automation->forgetProfile("Other");
  EXPECT_EQ(automation->lastAutoSwitch(), "Day");
  automation->forgetProfile("Day");
  EXPECT_FALSE(automation->lastAutoSwitch());
  automation->autoSwitchTick();
  EXPECT_EQ(owner.asked.size(), 3u);
}

TEST_F(AutomationPart, ATickBeforeACompleteListRunsWhenTheListIsCompleteUnlessSwitchedOffMeanwhile) {
  owner.listed = nullptr;
  automation->autoSwitchTick();
  EXPECT_TRUE(owner.asked.empty());
  owner.listed = std::make_shared<std::vector<Profiles::Summary>>();
  automation->profileListCompleted();
  automation->profileListCompleted();
  EXPECT_EQ(owner.asked, std::vector<std::string>{"Day"}) << "the waiting tick runs once";

  automation->setLastAutoSwitch(std::nullopt);
  owner.listed = nullptr;
  automation->autoSwitchTick();
  config.set(Settings::autoSwitchEnabled, false);
  owner.listed = std::make_shared<std::vector<Profiles::Summary>>();
  automation->profileListCompleted();
  EXPECT_EQ(owner.asked.size(), 1u);
}

TEST_F(AutomationPart, ASwitchStartedDuringACableCheckMakesItsAnswerStale) {
  mac.wifi.addInterface("en0")->setPowered(true);
  config.set(Settings::wifiOffByApp, true);
  // The first check sees Wi-Fi on, which would end the watch.
  automation->startWiFiFailoverWatch();
  mac.dispatch.drainBackground();
  automation->wifiSwitchStarted();
  mac.settle();
  EXPECT_TRUE(automation->isWatchingCable());
  EXPECT_TRUE(config.get(Settings::wifiOffByApp));

  mac.advance(3);
  mac.settle();
  EXPECT_FALSE(automation->isWatchingCable()) << "the next check is fresh";
  EXPECT_FALSE(config.get(Settings::wifiOffByApp));
}

TEST_F(AutomationPart, RulesAreAddedAndDeletedByTheirPlaceInTheFile) {
  config.set(Settings::autoSwitchRules, {"junk", {{"type", "wifi"}, {"value", "Home"}, {"profile", "Day"}}});
  automation->addTimeRule("01:00-02:00", "Day");
  automation->deleteRule(0);  // not a rule: kept
  automation->deleteRule(7);
  automation->deleteRule(1);
  // Compared without member order: the file is written sorted.
  EXPECT_EQ(nlohmann::json::parse(Config().values().at("auto_switch_rules").dump()),
            nlohmann::json({"junk", {{"type", "time"}, {"value", "01:00-02:00"}, {"profile", "Day"}}}));
}

}  // namespace
