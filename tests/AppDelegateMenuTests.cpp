#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "Notifier.h"
#include "support/ControllerFixture.h"

namespace {

using Titles = std::vector<std::string>;

class Menu : public ControllerFixture {};

TEST_F(Menu, ProfileItemsCarryEmojiShortcutsAndTheActiveColour) {
  for (int i = 0; i < 10; ++i) writeProfile("P" + std::to_string(i));
  writeProfile("Alpha", {{"settings", {{"emoji", "🏠"}}}});
  writeConfig({{"hotkeys_enabled", true}});
  launch();
  app->activeProfile = "P0";
  app->buildMenu();
  const auto& items = menu().items;
  EXPECT_EQ(items[0].title, "▶︎ 🏠 Alpha   ⌘⌃1");
  EXPECT_EQ(items[1].title, "▶︎ P0   ⌘⌃2");
  EXPECT_EQ(items[1].titleColor, platform::SystemColor::accent);
  EXPECT_EQ(items[0].titleColor, platform::SystemColor::none);
  EXPECT_EQ(items[8].title, "▶︎ P7   ⌘⌃9");
  EXPECT_EQ(items[9].title, "▶︎ P8") << "only the first nine get a shortcut";
  EXPECT_EQ(*items[1].representedString(), "P0");
  EXPECT_TRUE(items[11].isSeparator);
  EXPECT_FALSE(menu().autoenablesItems);
  // The accent colour belongs to the top level only.
  EXPECT_EQ(item({"settings", "restoreProfile", "restore=P0"})->titleColor, platform::SystemColor::none);
  EXPECT_EQ(title({"settings", "save", "overwrite=Alpha"}), "Overwrite: 🏠 Alpha");
  EXPECT_EQ(title({"settings", "editProfile", "edit=Alpha"}), "Alpha");
  EXPECT_EQ(title({"settings", "hotkeys.toggle"}), "⌨️ Shortcuts ⌘⌃1–9");
  EXPECT_EQ(item({"settings", "hotkeys.toggle"})->checked, true);
  auto quit = item({"quit"});
  EXPECT_EQ(quit->title, "Quit");
  EXPECT_EQ(quit->keyEquivalent, "q");
  EXPECT_TRUE(quit->commandModifier);
}

TEST_F(Menu, TheLastResultStaysInTheMenuForWhenItsNotificationWasSilenced) {
  writeProfile("Work");
  launch();
  EXPECT_EQ(menu().items[0].title, "▶︎ Work");
  Notifier::notify("Profile 'Work'", "3 icons restored\n⚠️ 1 window did not take its saved frame: TextEdit.");
  const auto& items = menu().items;
  EXPECT_EQ(items[0].title, "▶︎ Work");
  EXPECT_EQ(items[1].title,
            "Last: Profile 'Work' · 3 icons restored · ⚠️ 1 window did not take its saved frame: TextEdit.");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(items[2].isSeparator);
}

TEST_F(Menu, PlaceholdersWithoutProfiles) {
  launch();
  EXPECT_EQ(headless::menuTitles(*item({"settings", "restoreProfile"})->submenu), Titles{"(no profiles available)"});
  EXPECT_FALSE(item({"settings", "restoreProfile", "placeholder"})->enabled);
  EXPECT_EQ(headless::menuTitles(*item({"settings", "autoProfile"})->submenu), Titles{"(save a profile first)"});
  for (auto submenu : {"editProfile", "deleteProfile", "exportProfile"})
    EXPECT_EQ(headless::menuTitles(*item({"settings", submenu})->submenu), Titles{"(no profiles)"});
  EXPECT_EQ(headless::menuTitles(*item({"settings", "save"})->submenu), (Titles{"New profile …", "---"}));
}

TEST_F(Menu, IntervalTitlesAndStatusLine) {
  writeProfile("Work");
  writeConfig(
      {{"auto_restore_enabled", true}, {"auto_restore_profile", "Work"}, {"auto_restore_interval_minutes", 90}});
  launch();
  EXPECT_EQ(title({"settings", "interval"}), "⏰ Interval");
  auto interval = item({"settings", "interval"})->submenu;
  EXPECT_EQ(headless::menuTitles(*interval),
            (Titles{"5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour", "2 hours", "4 hours"}));
  for (const auto& entry : interval->items) EXPECT_FALSE(entry.checked) << "90 is not a choice";
  auto settings = item({"settings"})->submenu;
  EXPECT_EQ(settings->items.back().title, "ℹ️ Auto: 'Work' every 1 h");
  EXPECT_FALSE(settings->items.back().enabled);

  ASSERT_TRUE(click({"settings", "interval", "interval.set=15"}));
  EXPECT_TRUE(item({"settings", "interval", "interval.set=15"})->checked);
  EXPECT_EQ(title({"settings", "autoRestoreIconsOnly.toggle"}), "🧩 Auto restore desktop icons only");
  ASSERT_TRUE(click({"settings", "autoRestoreIconsOnly.toggle"}));
  EXPECT_EQ(title({"settings", "status"}), "ℹ️ Auto: 'Work' every 15 min (icons only)");
  EXPECT_EQ(item({"settings"})->submenu->items.back().title, "ℹ️ Auto: 'Work' every 15 min (icons only)");

  Localization::current = Localization::Lang::de;
  app->buildMenu();
  EXPECT_EQ(title({"settings"}), "⚙️ Einstellungen");
  EXPECT_EQ(title({"settings", "interval"}), "⏰ Intervall");
  EXPECT_EQ(headless::menuTitles(*item({"settings", "interval"})->submenu)[4], "1 Stunde");
  EXPECT_EQ(item({"settings"})->submenu->items.back().title, "ℹ️ Auto: 'Work' alle 15 Min. (nur Symbole)");

  // "(None)" stops the timer and the status line says so.
  Localization::current = Localization::Lang::en;
  app->buildMenu();
  ASSERT_TRUE(app->switches->isAutoRestoreScheduled());
  EXPECT_EQ(title({"settings", "autoProfile", "autoProfile.set="}), "(None)");
  ASSERT_TRUE(click({"settings", "autoProfile", "autoProfile.set="}));
  EXPECT_FALSE(app->switches->isAutoRestoreScheduled());
  EXPECT_TRUE(app->config.get(Settings::autoRestoreEnabled));
  EXPECT_EQ(item({"settings"})->submenu->items.back().title, "ℹ️ Auto restore: off");
}

TEST_F(Menu, LaunchDelayTitlesAndNearlyEqualChecks) {
  writeConfig({{"app_launch_delay", 1.505}});
  launch();
  EXPECT_EQ(title({"settings", "launchDelay"}), "⏳ App launch delay");
  auto delay = item({"settings", "launchDelay"})->submenu;
  EXPECT_EQ(headless::menuTitles(*delay), (Titles{"None", "0.5 sec", "1 sec", "1.5 sec", "2 sec", "3 sec", "5 sec"}));
  EXPECT_TRUE(delay->items[3].checked);
  EXPECT_EQ(*delay->items[3].representedDouble(), 1.5);
  ASSERT_TRUE(click({"settings", "launchDelay", "launchDelay.set=0.5"}));
  EXPECT_EQ(app->config.get(Settings::appLaunchDelay), 0.5);

  app->config.store(Settings::appLaunchDelay, 4);
  app->buildMenu();
  for (const auto& entry : item({"settings", "launchDelay"})->submenu->items) EXPECT_FALSE(entry.checked);
}

TEST_F(Menu, QuitAndHideOtherAppsExcludeEachOtherAfterConfirmation) {
  writeConfig({{"hide_other_apps", true}});
  launch();
  const std::string quitOthers = "config.toggle=quit_other_apps", hideOthers = "config.toggle=hide_other_apps";
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  EXPECT_EQ(title({"settings", quitOthers}), "⛔ Quit other apps when switching");
  EXPECT_EQ(title({"settings", hideOthers}), "🙈 Hide other apps when switching");
  ASSERT_TRUE(click({"settings", quitOthers}));
  EXPECT_FALSE(app->config.get(Settings::quitOtherApps));
  EXPECT_TRUE(app->config.get(Settings::hideOtherApps));
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Warning: possible data loss");
  EXPECT_EQ(mac.alerts.shown[0].alert.buttons, (Titles{"Enable", "Cancel"}));

  ASSERT_TRUE(click({"settings", quitOthers}));
  EXPECT_TRUE(app->config.get(Settings::quitOtherApps));
  EXPECT_FALSE(app->config.get(Settings::hideOtherApps));
  EXPECT_TRUE(item({"settings", quitOthers})->checked);

  // Switching it off asks nothing and leaves hide alone; switching hide on turns quit off.
  ASSERT_TRUE(click({"settings", quitOthers}));
  EXPECT_EQ(mac.alerts.shown.size(), 2u);
  ASSERT_TRUE(click({"settings", quitOthers}));
  ASSERT_TRUE(click({"settings", hideOthers}));
  EXPECT_TRUE(app->config.get(Settings::hideOtherApps));
  EXPECT_FALSE(app->config.get(Settings::quitOtherApps));
  JSON stored = JSON::parse(std::ifstream(Paths::configPath()));
  EXPECT_EQ(stored["quit_other_apps"], false);
}

TEST_F(Menu, ConfigTogglesUseTheirFallbacks) {
  launch();
  for (auto [shown, setting, initially] : {std::tuple{"🔁 Restore icons at login", &Settings::restoreOnLogin, true},
                                           {"😴 Restore after sleep", &Settings::restoreOnWake, true},
                                           {"🖼 Restore wallpaper too", &Settings::restoreWallpaper, true},
                                           {"🚀 Launch apps on restore", &Settings::restoreApps, true}}) {
    const std::string toggle = "config.toggle=" + std::string(setting->key);
    EXPECT_EQ(title({"settings", toggle}), shown) << setting->key;
    EXPECT_EQ(item({"settings", toggle})->checked, initially) << setting->key;
    ASSERT_TRUE(click({"settings", toggle}));
    EXPECT_EQ(app->config.get(*setting), !initially) << setting->key;
  }
}

// A toggle over a value of another type shows the setting's default and turns it the other way.
TEST_F(Menu, ConfigTogglesOverAStrayValueStartFromTheDefault) {
  writeConfig({{"restore_on_login", "yes"},
               {"restore_wallpaper", 2},
               {"hide_other_apps", "no"},
               {"detailed_logging", nullptr}});
  launch();
  for (auto [shown, key, initially] : {std::tuple{"🔁 Restore icons at login", "restore_on_login", true},
                                       {"🖼 Restore wallpaper too", "restore_wallpaper", true},
                                       {"🙈 Hide other apps when switching", "hide_other_apps", false},
                                       {"📝 Detailed log", "detailed_logging", false}}) {
    const std::string toggle = "config.toggle=" + std::string(key);
    EXPECT_EQ(title({"settings", toggle}), shown) << key;
    EXPECT_EQ(item({"settings", toggle})->checked, initially) << key;
    ASSERT_TRUE(click({"settings", toggle}));
    EXPECT_EQ(item({"settings", toggle})->checked, !initially) << key;
    EXPECT_EQ(JSON::parse(std::ifstream(Paths::configPath())).at(key), !initially) << key;
  }
}

TEST_F(Menu, AnUnreadableProfileIsNamedOnceWhileTheOthersStayListed) {
  writeProfile("Away");
  writeProfile("Work");
  std::filesystem::create_directories(Paths::profilesDir());
  std::ofstream(Paths::profilesDir() + "/Home.json") << R"({"positions": {"a": )";  // truncated
  launch();
  EXPECT_EQ(headless::menuTitles(*item({"settings", "restoreProfile"})->submenu), (Titles{"Away", "Work"}));
  app->buildMenu();
  listed();

  const std::pair<std::string, std::string> notice{
      "Profile unreadable",
      "“Home.json” in the folder ~/.harbend is damaged or no profile and is missing from the menu."};
  auto shown = notifications();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), notice), 1);
  auto lines = mac.log.lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find("/.harbend/Home.json") != std::string::npos; }),
      1);

  // Mended, it is listed; broken again, it is named again.
  writeProfile("Home");
  app->buildMenu();
  EXPECT_EQ(headless::menuTitles(*item({"settings", "restoreProfile"})->submenu), (Titles{"Away", "Home", "Work"}));
  std::ofstream(Paths::profilesDir() + "/Home.json") << "[]";
  app->buildMenu();
  listed();
  shown = notifications();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), notice), 2);
}

TEST_F(Menu, RuleBlockKeepsArrayPositionsAndSkipsOtherTypes) {
  writeProfile("Office", {{"settings", {{"network_mode", "both"}, {"wifi_ssid", "Corp"}}}});
  writeProfile("Desk", {{"settings", {{"network_mode", "ethernet"}}}});
  writeConfig({{"auto_switch_rules",
                {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Office"}},
                 {{"type", "calendar"}, {"value", "x"}, {"profile", "Office"}},
                 {{"type", "wifi"}, {"value", "Home"}, {"profile", "Desk"}}}}});
  launch();
  EXPECT_EQ(title({"settings", "autoSwitch"}), "🕓 Auto switch (time/network)");
  auto autoSwitch = item({"settings", "autoSwitch"})->submenu;
  EXPECT_EQ(headless::menuTitles(*autoSwitch), (Titles{"Enabled", "---", "➕ Add time rule … (profile by time)",
                                                       "🌐 Network (Wi-Fi/cable): set in 'Edit profile'",
                                                       "   🔌 Cable → Desk", "   📶 Corp / 🔌 Cable → Office", "---",
                                                       "⏰ 09:00-17:00 → Office  (delete)", "📶 Home → Desk  (delete)"}));
  EXPECT_EQ(*autoSwitch->items.back().representedInteger(), 2);
  EXPECT_EQ(title({"settings", "autoSwitch", "rule.delete=2"}), "📶 Home → Desk  (delete)");
  ASSERT_TRUE(click({"settings", "autoSwitch", "rule.delete=2"}));
  auto rules = app->config.get(Settings::autoSwitchRules);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1]["type"], "calendar");
}

TEST_F(Menu, LanguageSwitchRebuildsEverythingInTheNewLanguage) {
  writeConfig({{"language", "de"}});
  launch();
  EXPECT_EQ(Localization::current, Localization::Lang::de);
  EXPECT_EQ(menu().items.back().title, "Beenden");
  EXPECT_EQ(title({"settings", "language"}), "🌐 Sprache");
  EXPECT_EQ(title({"settings", "language", "language.set=en"}), "Englisch");
  ASSERT_TRUE(click({"settings", "language", "language.set=en"}));
  EXPECT_EQ(Localization::current, Localization::Lang::en);
  EXPECT_EQ(menu().items.back().title, "Quit");
  EXPECT_EQ(title({"settings", "language", "language.set=en"}), "English");
  EXPECT_TRUE(item({"settings", "language", "language.set=en"})->checked);
  EXPECT_EQ(app->config.get(Settings::language), "en");
}

// Every item the model gives an action id with a handler gets its action;
// lines that only inform get none.
TEST_F(Menu, EveryActionIdIsBoundToItsHandler) {
  writeProfile("Work", {{"settings", {{"network_mode", "wifi"}, {"wifi_ssid", "Corp"}}}});
  writeConfig({{"auto_switch_rules", {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Work"}}}}});
  launch();
  app->loginItemDisabled = true;
  app->missingPermission = Permissions::Missing{"⚠️ Finder not allowed", "pane"};
  app->switches->adoptUndo(Profiles::UndoInfo{"Work", std::nullopt});
  Notifier::notify("Profile 'Work'", "3 icons restored");
  app->buildMenu();
  const std::set<std::string> informing = {"lastResult", "placeholder", "network.note", "network.profile", "status"};
  std::set<std::string> bound;
  std::function<void(const platform::Menu&)> check = [&](const platform::Menu& level) {
    for (const auto& entry : level.items) {
      if (entry.isSeparator) continue;
      if (entry.submenu) {
        EXPECT_FALSE(entry.action) << entry.identifier;
        check(*entry.submenu);
        continue;
      }
      EXPECT_EQ(static_cast<bool>(entry.action), !informing.count(entry.identifier)) << entry.identifier;
      if (entry.action) bound.insert(entry.identifier);
    }
  };
  check(menu());
  EXPECT_EQ(bound, (std::set<std::string>{"permission.open",
                                          "restore",
                                          "undo",
                                          "help",
                                          "about",
                                          "quit",
                                          "saveNew",
                                          "overwrite",
                                          "visibility",
                                          "appSelection",
                                          "widget.toggle",
                                          "widgetCompact.toggle",
                                          "autoRestore.toggle",
                                          "autoRestoreIconsOnly.toggle",
                                          "interval.set",
                                          "autoProfile.set",
                                          "edit",
                                          "delete",
                                          "export",
                                          "import",
                                          "config.toggle",
                                          "undoSwitch.toggle",
                                          "displayChangeRestore.toggle",
                                          "launchDelay.set",
                                          "startAtLogin.toggle",
                                          "startAtLogin.allow",
                                          "hotkeys.toggle",
                                          "hotkeyModifier.set",
                                          "autoSwitch.toggle",
                                          "timeRule.add",
                                          "rule.delete",
                                          "language.set",
                                          "updates.check",
                                          "diagnostics.copy"}));
}

TEST_F(Menu, StartAtLoginFollowsTheAgentFile) {
  launch();
  EXPECT_EQ(title({"settings", "startAtLogin.toggle"}), "🔓 Start at login");
  EXPECT_FALSE(item({"settings", "startAtLogin.toggle"})->checked);
  runner.on(RecordingRunner::program("launchctl"), Shell::Result{"", 0});
  ASSERT_TRUE(click({"settings", "startAtLogin.toggle"}));
  EXPECT_TRUE(item({"settings", "startAtLogin.toggle"})->checked);
}

}  // namespace

namespace {

class FirstListing : public ControllerFixture {};

// Until the first listing arrives the menu does not claim there are no profiles, and no
// shortcut acts on a list with gaps.
TEST_F(FirstListing, TheMenuWaitsForItBeforeSayingThereAreNoProfiles) {
  writeProfile("Home");
  writeConfig({{"hotkeys_enabled", true}});
  makeController();
  app->applicationDidFinishLaunching();
  const platform::Menu& early = *mac.statusBar.item()->menu();
  EXPECT_EQ(headless::menuTitles(*headless::findMenuItem(early, {"settings", "restoreProfile"})->submenu),
            Titles{"(reading profiles …)"});
  mac.events.simulateKeyDown({platform::commandKey | platform::controlKey, 18});
  mac.runPending();
  EXPECT_FALSE(app->switches->isSwitchActive());

  listed();
  EXPECT_EQ(title({"restore=Home"}), "▶︎ Home   ⌘⌃1");
  EXPECT_EQ(title({"settings", "restoreProfile", "restore=Home"}), "Home");
}

}  // namespace

namespace {

class SettingsSymbols : public ControllerFixture {};

// Every settings item leads with its symbol, so the names line up in the menu's column.
TEST_F(SettingsSymbols, EveryItemHasOne) {
  launch();
  const platform::MenuItem* settings = item({"settings"});
  ASSERT_TRUE(settings && settings->submenu);
  for (const auto& entry : settings->submenu->items) {
    if (entry.isSeparator || entry.title.empty()) continue;
    EXPECT_GE(static_cast<unsigned char>(entry.title[0]), 0x80u) << entry.title;
  }
}

}  // namespace
