#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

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
      {"a string \"true\" is no wish", {{"network_mode", "ethernet"}, {"network_switch_wifi", "true"}}, true, true,
       false, Outcome::unchanged, true},
      {"empty settings give back what the app took", JSON::object(), false, false, true, Outcome::wifiOn, true},
      {"cable profile with cable turns Wi-Fi off", settings("ethernet", true), true, true, false, Outcome::wifiOff, false},
      {"cable profile with Wi-Fi already off", settings("ethernet", true), true, false, false, Outcome::unchanged, false},
      {"cable profile without cable keeps Wi-Fi", settings("ethernet", true), false, true, false, Outcome::keptNoCable, true},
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
  app->pipeline.switchWiFi = WiFiSwitch::apply;
  launch();
  mac.settle();
  ASSERT_TRUE(click({"▶︎ Desk"}));
  ASSERT_TRUE(mac.runUntil([&] { return !app->restoreActivity->isActive(); }));
  mac.settle();
  EXPECT_FALSE(wifi->powerOn());
  EXPECT_TRUE(app->config.get(Settings::wifiOffByApp));
  ASSERT_TRUE(app->wifiFailoverTimer);
  EXPECT_EQ(app->wifiFailoverMissedChecks, 0);

  plugCable(false);
  std::size_t before = notifications().size();
  for (int check = 1; check <= 3; ++check) {
    mac.advance(3);
    mac.settle();
    EXPECT_FALSE(wifi->powerOn()) << "check " << check;
  }
  EXPECT_EQ(app->wifiFailoverMissedChecks, 3);
  std::size_t restoresBefore = restores().size();
  mac.advance(3);
  mac.settle();
  EXPECT_TRUE(wifi->powerOn());
  EXPECT_EQ(JSONNumber::bool_(app->config.stored(Settings::wifiOffByApp)), false);
  EXPECT_FALSE(app->wifiFailoverTimer);
  auto shown = notifications();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back(), (std::pair<std::string, std::string>{"Wi-Fi turned back on", "The network cable was disconnected."}));

  // 15 s later the auto switch looks again; the cable profile no longer matches, so nothing is restored.
  app->lastAutoSwitch = "Desk";
  mac.advance(14);
  mac.settle();
  EXPECT_EQ(app->lastAutoSwitch, "Desk");
  mac.advance(1);
  mac.settle();
  EXPECT_FALSE(app->lastAutoSwitch) << "the delayed tick ran and found no match";
  EXPECT_EQ(restores().size(), restoresBefore);
}

TEST_F(WiFiSwitching, WiFiTurnedOnByHandEndsTheWatchQuietly) {
  wifi->setPowered(false);
  writeConfig({{"wifi_off_by_app", true}});
  launch();
  mac.settle();
  ASSERT_TRUE(app->wifiFailoverTimer) << "a launch with Wi-Fi owed back starts the watch";
  wifi->setPowered(true);
  mac.advance(3);
  mac.settle();
  EXPECT_FALSE(app->wifiFailoverTimer);
  EXPECT_EQ(JSONNumber::bool_(app->config.stored(Settings::wifiOffByApp)), false);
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
  EXPECT_TRUE(app->wifiFailoverTimer);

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
      {"09:00-17:00", 9 * 60, true},   {"09:00-17:00", 16 * 60 + 59, true}, {"09:00-17:00", 17 * 60, false},
      {"09:00-17:00", 8 * 60 + 59, false}, {"22:00-06:00", 23 * 60 + 59, true}, {"22:00-06:00", 0, true},
      {"22:00-06:00", 5 * 60 + 59, true},  {"22:00-06:00", 6 * 60, false},      {"09:00-09:00", 9 * 60, false},
      {"9:05-17:30", 9 * 60 + 5, true},    {"-09:00-17:00", 10 * 60, true},     {"09:00--17:00", 10 * 60, true},
      {" 09:00 - 17:00 ", 10 * 60, true},  {"9-17", 10 * 60, false},            {"24:00-01:00", 30, false},
      {"10:60-11:00", 10 * 60 + 30, false}, {"09:00-17:00-18:00", 10 * 60, false}, {"", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AppDelegate::timeInRange(c.range, c.minutes), c.inRange) << c.range;
}

TEST_F(AutoSwitch, NetworkTargetPriorities) {
  std::vector<NetworkAssignment> profiles{{"Roam", NetworkMode::both, "Office"},
                                          {"Wifi", NetworkMode::wifi, "Office"},
                                          {"Desk", NetworkMode::ethernet, ""}};
  std::vector<JSON> rules{{{"type", "wifi"}, {"value", "Cafe"}, {"profile", "Coffee"}},
                          {{"type", "wifi"}, {"value", "Office"}, {"profile", "Rule"}}};
  EXPECT_EQ(AppDelegate::networkTarget("Office", true, profiles, rules), "Desk") << "cable beats Wi-Fi";
  EXPECT_EQ(AppDelegate::networkTarget("Office", false, profiles, rules), "Wifi") << "dedicated beats both";
  EXPECT_EQ(AppDelegate::networkTarget("Cafe", false, profiles, rules), "Coffee");
  EXPECT_EQ(AppDelegate::networkTarget(std::nullopt, false, profiles, rules), std::nullopt);
  std::vector<NetworkAssignment> onlyBoth{{"Roam", NetworkMode::both, "Office"}};
  EXPECT_EQ(AppDelegate::networkTarget(std::string(""), true, onlyBoth, rules), "Roam");
  EXPECT_EQ(AppDelegate::networkTarget("Office", false, onlyBoth, rules), "Roam") << "bindings beat rules";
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
  EXPECT_EQ(app->lastAutoSwitch, "Day");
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
  ASSERT_TRUE(mac.runUntil([&] { return !app->restoreActivity->isActive(); }));
  app->lastAutoSwitch.reset();
  ASSERT_TRUE(app->doRestore("Other", RestoreTrigger::manual, false, true, false));
  mac.advance(60);
  EXPECT_FALSE(app->lastAutoSwitch) << "refused, so nothing is remembered";
  release();
  ASSERT_TRUE(mac.runUntil([&] { return !app->restoreActivity->isActive(); }));
  holdRestores = false;
  mac.advance(60);
  mac.settle();
  EXPECT_EQ(app->lastAutoSwitch, "Day");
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
  app->lastAutoSwitch = "Plain";
  app->autoSwitchTick();
  mac.settle();
  EXPECT_EQ(app->lastAutoSwitch, "Plain");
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
    ASSERT_TRUE(click({"⚙️ Settings", "🕓 Auto switch (time/network)", "➕ Add time rule … (profile by time)"}));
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

class Shortcuts : public ControllerFixture {
 protected:
  void press(std::uint64_t flags, std::uint16_t keyCode) {
    mac.events.simulateKeyDown({flags, keyCode});
    mac.runPending();
    mac.runUntil([&] { return !app->restoreActivity->isActive(); });
    mac.settle();
  }
};

TEST_F(Shortcuts, ExactModifiersAndTopRowDigitsOnly) {
  writeProfile("A");
  writeProfile("B");
  writeProfile("C");
  writeConfig({{"hotkeys_enabled", true}});
  launch();
  using namespace platform;
  press(commandKey | controlKey, 19);
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_EQ(restores()[0].name, "B");
  press(commandKey | controlKey | shiftKey, 18);
  press(commandKey | controlKey | numericPadKey, 84);  // keypad 2
  press(commandKey | controlKey, 21);                  // 4, beyond three profiles
  EXPECT_EQ(restores().size(), 1u);
  press(commandKey | controlKey | capsLockKey | functionKey, 18);
  ASSERT_EQ(restores().size(), 2u);
  EXPECT_EQ(restores()[1].name, "A");

  app->config.set(Settings::hotkeyModifier, "hyper");
  press(commandKey | controlKey, 20);
  ASSERT_EQ(restores().size(), 3u) << "an unknown modifier works as Command and Control";
  EXPECT_EQ(app->currentHotkeySymbol(), "⌘⌃");
}

TEST_F(Shortcuts, SwitchingOnWithoutTrustExplainsAndStaysOn) {
  mac.accessibility.trusted = false;
  launch();
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  ASSERT_TRUE(click({"⚙️ Settings", "⌨️ Shortcuts ⌘⌃1–9"}));
  EXPECT_TRUE(app->config.get(Settings::hotkeysEnabled));
  EXPECT_TRUE(app->hotkeyMonitor);
  EXPECT_EQ(mac.accessibility.prompts, 1);
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Permission required");
  EXPECT_TRUE(mac.workspace.openedURLs().empty()) << "Later just closes the alert";

  ASSERT_TRUE(click({"⚙️ Settings", "⌨️ Shortcuts ⌘⌃1–9"}));
  EXPECT_FALSE(app->hotkeyMonitor);
  EXPECT_EQ(mac.events.monitorCount(), 0u);
  EXPECT_EQ(notifications().back().first, "Shortcuts disabled");
}

TEST_F(Shortcuts, ChangingTheModifierWhileOffInstallsNothing) {
  launch();
  ASSERT_TRUE(click({"⚙️ Settings", "⌨️ Key combination", "⌃⇧ + 1–9"}));
  EXPECT_EQ(app->config.get(Settings::hotkeyModifier), "ctrl_shift");
  EXPECT_FALSE(app->hotkeyMonitor);
  EXPECT_TRUE(item({"⚙️ Settings", "⌨️ Key combination", "⌃⇧ + 1–9"})->checked);
  EXPECT_TRUE(item({"⚙️ Settings", "⌨️ Shortcuts ⌃⇧1–9"}));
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
  writeConfig({{"auto_switch_rules", {time, wifi, "junk"}},
               {"app_exclusions", {"Mail", 7}},
               {"auto_switch_enabled", true}});
  launch();
  mac.settle();
  EXPECT_EQ(app->config.get(Settings::appExclusions), std::vector<std::string>{"Mail"});
  // Both rules are listed and the time rule fires.
  auto autoSwitch = item({"⚙️ Settings", "🕓 Auto switch (time/network)"})->submenu;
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
  ASSERT_TRUE(click({"⚙️ Settings", "🕓 Auto switch (time/network)", "➕ Add time rule … (profile by time)"}));
  const JSON added = {{"type", "time"}, {"value", "01:00-02:00"}, {"profile", "Desk"}};
  EXPECT_EQ(stored("auto_switch_rules"), sorted(JSON({time, wifi, "junk", added})));

  ASSERT_TRUE(click({"⚙️ Settings", "🕓 Auto switch (time/network)", "📶 Home → Desk  (delete)"}));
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
