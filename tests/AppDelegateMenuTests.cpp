#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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
  EXPECT_EQ(item({"⚙️ Settings", "🔄 Restore profile", "P0"})->titleColor, platform::SystemColor::none);
  EXPECT_EQ(item({"⚙️ Settings", "💾 Save profile …", "Overwrite: 🏠 Alpha"})->representedString()[0], "Alpha");
  EXPECT_EQ(item({"⚙️ Settings", "✏️ Edit profile", "Alpha"})->representedString()[0], "Alpha");
  EXPECT_EQ(item({"⚙️ Settings", "⌨️ Shortcuts ⌘⌃1–9"})->checked, true);
  auto quit = item({"Quit"});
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
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", "🔄 Restore profile"})->submenu), Titles{"(no profiles available)"});
  EXPECT_FALSE(item({"⚙️ Settings", "🔄 Restore profile", "(no profiles available)"})->enabled);
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", "📋 Auto-restore profile"})->submenu), Titles{"(save a profile first)"});
  for (auto submenu : {"✏️ Edit profile", "🗑 Delete profile", "📤 Export profile"})
    EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", submenu})->submenu), Titles{"(no profiles)"});
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", "💾 Save profile …"})->submenu), (Titles{"New profile …", "---"}));
}

TEST_F(Menu, IntervalTitlesAndStatusLine) {
  writeProfile("Work");
  writeConfig({{"auto_restore_enabled", true}, {"auto_restore_profile", "Work"}, {"auto_restore_interval_minutes", 90}});
  launch();
  auto interval = item({"⚙️ Settings", "⏰ Interval"})->submenu;
  EXPECT_EQ(headless::menuTitles(*interval), (Titles{"5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour",
                                                     "2 hours", "4 hours"}));
  for (const auto& entry : interval->items) EXPECT_FALSE(entry.checked) << "90 is not a choice";
  auto settings = item({"⚙️ Settings"})->submenu;
  EXPECT_EQ(settings->items.back().title, "ℹ️ Auto: 'Work' every 1 h");
  EXPECT_FALSE(settings->items.back().enabled);

  ASSERT_TRUE(click({"⚙️ Settings", "⏰ Interval", "15 minutes"}));
  EXPECT_TRUE(item({"⚙️ Settings", "⏰ Interval", "15 minutes"})->checked);
  ASSERT_TRUE(click({"⚙️ Settings", "🧩 Auto restore desktop icons only"}));
  EXPECT_EQ(item({"⚙️ Settings"})->submenu->items.back().title, "ℹ️ Auto: 'Work' every 15 min (icons only)");

  Localization::current = Localization::Lang::de;
  app->buildMenu();
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Einstellungen", "⏰ Intervall"})->submenu)[4], "1 Stunde");
  EXPECT_EQ(item({"⚙️ Einstellungen"})->submenu->items.back().title, "ℹ️ Auto: 'Work' alle 15 Min. (nur Symbole)");

  // "(None)" stops the timer and the status line says so.
  Localization::current = Localization::Lang::en;
  app->buildMenu();
  ASSERT_TRUE(app->autoRestoreTimer);
  ASSERT_TRUE(click({"⚙️ Settings", "📋 Auto-restore profile", "(None)"}));
  EXPECT_FALSE(app->autoRestoreTimer);
  EXPECT_TRUE(app->config.get(Settings::autoRestoreEnabled));
  EXPECT_EQ(item({"⚙️ Settings"})->submenu->items.back().title, "ℹ️ Auto restore: off");
}

TEST_F(Menu, LaunchDelayTitlesAndNearlyEqualChecks) {
  writeConfig({{"app_launch_delay", 1.505}});
  launch();
  auto delay = item({"⚙️ Settings", "⏳ App launch delay"})->submenu;
  EXPECT_EQ(headless::menuTitles(*delay), (Titles{"None", "0.5 sec", "1 sec", "1.5 sec", "2 sec", "3 sec", "5 sec"}));
  EXPECT_TRUE(delay->items[3].checked);
  EXPECT_EQ(*delay->items[3].representedDouble(), 1.5);
  ASSERT_TRUE(click({"⚙️ Settings", "⏳ App launch delay", "0.5 sec"}));
  EXPECT_EQ(app->config.get(Settings::appLaunchDelay), 0.5);

  app->config.store(Settings::appLaunchDelay, 4);
  app->buildMenu();
  for (const auto& entry : item({"⚙️ Settings", "⏳ App launch delay"})->submenu->items) EXPECT_FALSE(entry.checked);
}

TEST_F(Menu, QuitAndHideOtherAppsExcludeEachOtherAfterConfirmation) {
  writeConfig({{"hide_other_apps", true}});
  launch();
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  ASSERT_TRUE(click({"⚙️ Settings", "⛔ Quit other apps when switching"}));
  EXPECT_FALSE(app->config.get(Settings::quitOtherApps));
  EXPECT_TRUE(app->config.get(Settings::hideOtherApps));
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Warning: possible data loss");
  EXPECT_EQ(mac.alerts.shown[0].alert.buttons, (Titles{"Enable", "Cancel"}));

  ASSERT_TRUE(click({"⚙️ Settings", "⛔ Quit other apps when switching"}));
  EXPECT_TRUE(app->config.get(Settings::quitOtherApps));
  EXPECT_FALSE(app->config.get(Settings::hideOtherApps));
  EXPECT_TRUE(item({"⚙️ Settings", "⛔ Quit other apps when switching"})->checked);

  // Switching it off asks nothing and leaves hide alone; switching hide on turns quit off.
  ASSERT_TRUE(click({"⚙️ Settings", "⛔ Quit other apps when switching"}));
  EXPECT_EQ(mac.alerts.shown.size(), 2u);
  ASSERT_TRUE(click({"⚙️ Settings", "⛔ Quit other apps when switching"}));
  ASSERT_TRUE(click({"⚙️ Settings", "🙈 Hide other apps when switching"}));
  EXPECT_TRUE(app->config.get(Settings::hideOtherApps));
  EXPECT_FALSE(app->config.get(Settings::quitOtherApps));
  JSON stored = JSON::parse(std::ifstream(Paths::configPath()));
  EXPECT_EQ(stored["quit_other_apps"], false);
}

TEST_F(Menu, ConfigTogglesUseTheirFallbacks) {
  launch();
  for (auto [title, setting, initially] : {std::tuple{"🔁 Restore icons at login", &Settings::restoreOnLogin, true},
                                           {"😴 Restore after sleep", &Settings::restoreOnWake, true},
                                           {"🖼 Restore wallpaper too", &Settings::restoreWallpaper, true},
                                           {"🚀 Launch apps on restore", &Settings::restoreApps, true}}) {
    EXPECT_EQ(item({"⚙️ Settings", title})->checked, initially) << setting->key;
    ASSERT_TRUE(click({"⚙️ Settings", title}));
    EXPECT_EQ(app->config.get(*setting), !initially) << setting->key;
  }
}

// A toggle over a value of another type shows the setting's default and turns it the other way.
TEST_F(Menu, ConfigTogglesOverAStrayValueStartFromTheDefault) {
  writeConfig({{"restore_on_login", "yes"}, {"restore_wallpaper", 2}, {"hide_other_apps", "no"}, {"detailed_logging", nullptr}});
  launch();
  for (auto [title, key, shown] : {std::tuple{"🔁 Restore icons at login", "restore_on_login", true},
                                   {"🖼 Restore wallpaper too", "restore_wallpaper", true},
                                   {"🙈 Hide other apps when switching", "hide_other_apps", false},
                                   {"📝 Detailed log", "detailed_logging", false}}) {
    EXPECT_EQ(item({"⚙️ Settings", title})->checked, shown) << key;
    ASSERT_TRUE(click({"⚙️ Settings", title}));
    EXPECT_EQ(item({"⚙️ Settings", title})->checked, !shown) << key;
    EXPECT_EQ(JSON::parse(std::ifstream(Paths::configPath())).at(key), !shown) << key;
  }
}

TEST_F(Menu, AnUnreadableProfileIsNamedOnceWhileTheOthersStayListed) {
  writeProfile("Away");
  writeProfile("Work");
  std::filesystem::create_directories(Paths::profilesDir());
  std::ofstream(Paths::profilesDir() + "/Home.json") << R"({"positions": {"a": )";  // truncated
  launch();
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", "🔄 Restore profile"})->submenu), (Titles{"Away", "Work"}));
  app->buildMenu();
  listed();

  const std::pair<std::string, std::string> notice{
      "Profile unreadable", "“Home.json” in the folder ~/.harbend is damaged or no profile and is missing from the menu."};
  auto shown = notifications();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), notice), 1);
  auto lines = mac.log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("/.harbend/Home.json") != std::string::npos; }),
            1);

  // Mended, it is listed; broken again, it is named again.
  writeProfile("Home");
  app->buildMenu();
  EXPECT_EQ(headless::menuTitles(*item({"⚙️ Settings", "🔄 Restore profile"})->submenu),
            (Titles{"Away", "Home", "Work"}));
  std::ofstream(Paths::profilesDir() + "/Home.json") << "[]";
  app->buildMenu();
  listed();
  shown = notifications();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), notice), 2);
}

TEST_F(Menu, RuleBlockKeepsArrayPositionsAndSkipsOtherTypes) {
  writeProfile("Office", {{"settings", {{"network_mode", "both"}, {"wifi_ssid", "Corp"}}}});
  writeProfile("Desk", {{"settings", {{"network_mode", "ethernet"}}}});
  writeConfig({{"auto_switch_rules", {{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Office"}},
                                      {{"type", "calendar"}, {"value", "x"}, {"profile", "Office"}},
                                      {{"type", "wifi"}, {"value", "Home"}, {"profile", "Desk"}}}}});
  launch();
  auto autoSwitch = item({"⚙️ Settings", "🕓 Auto switch (time/network)"})->submenu;
  EXPECT_EQ(headless::menuTitles(*autoSwitch),
            (Titles{"Enabled", "---", "➕ Add time rule … (profile by time)",
                    "🌐 Network (Wi-Fi/cable): set in 'Edit profile'", "   🔌 Cable → Desk",
                    "   📶 Corp / 🔌 Cable → Office", "---", "⏰ 09:00-17:00 → Office  (delete)",
                    "📶 Home → Desk  (delete)"}));
  EXPECT_EQ(*autoSwitch->items.back().representedInteger(), 2);
  ASSERT_TRUE(click({"⚙️ Settings", "🕓 Auto switch (time/network)", "📶 Home → Desk  (delete)"}));
  auto rules = app->config.get(Settings::autoSwitchRules);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1]["type"], "calendar");
}

TEST_F(Menu, LanguageSwitchRebuildsEverythingInTheNewLanguage) {
  writeConfig({{"language", "de"}});
  launch();
  EXPECT_EQ(Localization::current, Localization::Lang::de);
  EXPECT_EQ(menu().items.back().title, "Beenden");
  ASSERT_TRUE(click({"⚙️ Einstellungen", "🌐 Sprache", "Englisch"}));
  EXPECT_EQ(Localization::current, Localization::Lang::en);
  EXPECT_EQ(menu().items.back().title, "Quit");
  EXPECT_TRUE(item({"⚙️ Settings", "🌐 Language", "English"})->checked);
  EXPECT_EQ(app->config.get(Settings::language), "en");
}

TEST_F(Menu, StartAtLoginFollowsTheAgentFile) {
  launch();
  EXPECT_FALSE(item({"⚙️ Settings", "🔓 Start at login"})->checked);
  runner.on(RecordingRunner::program("launchctl"), Shell::Result{"", 0});
  ASSERT_TRUE(click({"⚙️ Settings", "🔓 Start at login"}));
  EXPECT_TRUE(item({"⚙️ Settings", "🔓 Start at login"})->checked);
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
  EXPECT_TRUE(headless::findMenuItem(early, {"⚙️ Settings", "🔄 Restore profile", "(reading profiles …)"}));
  EXPECT_FALSE(headless::findMenuItem(early, {"⚙️ Settings", "🔄 Restore profile", "(no profiles available)"}));
  mac.events.simulateKeyDown({platform::commandKey | platform::controlKey, 18});
  mac.runPending();
  EXPECT_FALSE(app->restoreActivity->isActive());

  listed();
  EXPECT_TRUE(item({"▶︎ Home   ⌘⌃1"}));
  EXPECT_TRUE(item({"⚙️ Settings", "🔄 Restore profile", "Home"}));
}

}  // namespace

namespace {

class SettingsSymbols : public ControllerFixture {};

// Every settings item leads with its symbol, so the names line up in the menu's column.
TEST_F(SettingsSymbols, EveryItemHasOne) {
  launch();
  const platform::MenuItem* settings = item({"⚙️ Settings"});
  ASSERT_TRUE(settings && settings->submenu);
  for (const auto& entry : settings->submenu->items) {
    if (entry.isSeparator || entry.title.empty()) continue;
    EXPECT_GE(static_cast<unsigned char>(entry.title[0]), 0x80u) << entry.title;
  }
}

}  // namespace
