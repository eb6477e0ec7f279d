#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "LicenseText.h"
#include "MenuModel.h"
#include "Platform/Headless/HeadlessUI.h"

namespace {

using Keys = std::vector<std::string>;
using platform::MenuItem;

class MenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override { Localization::current = Localization::Lang::en; }
  void TearDown() override { Localization::current = saved_; }

  static Profiles::Summary profile(const std::string& name, const std::string& emoji = "",
                                   NetworkMode mode = NetworkMode::none, const std::string& ssid = "") {
    Profiles::Summary summary;
    summary.name = name;
    summary.emoji = emoji;
    summary.networkMode = mode;
    summary.wifiSSID = ssid;
    return summary;
  }
  // Two profiles, the whole list read, and the defaults of a fresh configuration.
  static MenuModel::Input twoProfiles() {
    MenuModel::Input input;
    input.profiles = std::make_shared<const std::vector<Profiles::Summary>>(
        std::vector<Profiles::Summary>{profile("Home", "🏠"), profile("Work", "", NetworkMode::wifi, "Corp")});
    input.profileListComplete = true;
    input.launchDelayOptions = {0, 0.5, 1, 1.5, 2, 3, 5};
    return input;
  }
  static const MenuItem& at(const platform::Menu& menu, const Keys& path) {
    const MenuItem* found = headless::findMenuItem(menu, path);
    if (!found) throw std::runtime_error("no item at " + path.back());
    return *found;
  }

 private:
  Localization::Lang saved_ = Localization::current;
};

// What each input changes, at the items it concerns.
TEST_F(MenuModelTest, EachInputShowsAtTheItemsItConcerns) {
  struct Case {
    const char* what;
    std::function<void(MenuModel::Input&)> change;
    std::function<void(const platform::Menu&)> expect;
  };
  const Case cases[] = {
      {"nothing changed", [](MenuModel::Input&) {},
       [](const platform::Menu& menu) {
         EXPECT_EQ(headless::menuKeys(menu),
                   (Keys{"restore=Home", "restore=Work", "---", "settings", "---", "help", "about", "quit"}));
         EXPECT_EQ(at(menu, {"restore=Home"}).title, "▶︎ 🏠 Home");
         EXPECT_TRUE(at(menu, {"restore=Home"}).enabled);
         EXPECT_EQ(at(menu, {"restore=Home"}).titleColor, platform::SystemColor::none);
         EXPECT_FALSE(menu.autoenablesItems);
       }},
      {"a switch runs",
       [](MenuModel::Input& in) {
         in.busy = true;
         in.undoableSwitch = Profiles::UndoInfo{"Work", "Home"};
       },
       [](const platform::Menu& menu) {
         for (const Keys& path :
              {Keys{"restore=Home"}, Keys{"undo"}, Keys{"settings", "restoreProfile", "restore=Work"}})
           EXPECT_FALSE(at(menu, path).enabled) << path.back();
         for (const Keys& path : {Keys{"settings", "save", "saveNew"}, Keys{"settings", "save", "overwrite=Work"},
                                  Keys{"settings", "editProfile", "edit=Work"}, Keys{"quit"}})
           EXPECT_TRUE(at(menu, path).enabled) << path.back();
       }},
      {"shortcuts on",
       [](MenuModel::Input& in) {
         in.hotkeysEnabled = true;
         in.hotkeySymbol = "⌃⇧";
         in.hotkeyModifier = "ctrl_shift";
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(at(menu, {"restore=Work"}).title, "▶︎ Work   ⌃⇧2");
         EXPECT_EQ(at(menu, {"settings", "hotkeys.toggle"}).title, "⌨️ Shortcuts ⌃⇧1–9");
         EXPECT_TRUE(at(menu, {"settings", "hotkeys.toggle"}).checked);
         EXPECT_TRUE(at(menu, {"settings", "hotkeyModifier", "hotkeyModifier.set=ctrl_shift"}).checked);
         EXPECT_FALSE(at(menu, {"settings", "hotkeyModifier", "hotkeyModifier.set=cmd_ctrl"}).checked);
       }},
      {"shortcuts on before the list is read whole",
       [](MenuModel::Input& in) {
         in.hotkeysEnabled = true;
         in.profileListComplete = false;
       },
       [](const platform::Menu& menu) { EXPECT_EQ(at(menu, {"restore=Home"}).title, "▶︎ 🏠 Home"); }},
      {"an active profile", [](MenuModel::Input& in) { in.activeProfile = "Work"; },
       [](const platform::Menu& menu) {
         EXPECT_EQ(at(menu, {"restore=Work"}).titleColor, platform::SystemColor::accent);
         EXPECT_EQ(at(menu, {"restore=Home"}).titleColor, platform::SystemColor::none);
         EXPECT_EQ(at(menu, {"settings", "restoreProfile", "restore=Work"}).titleColor, platform::SystemColor::none);
       }},
      {"a missing permission",
       [](MenuModel::Input& in) {
         in.missingPermission = Permissions::Missing{"⚠️ Finder not allowed", "pane:x"};
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(headless::menuKeys(menu)[0], "permission.open=pane:x");
         EXPECT_EQ(menu.items[0].title, "⚠️ Finder not allowed");
         EXPECT_TRUE(menu.items[1].isSeparator);
       }},
      {"an undo, a last result and private windows closed",
       [](MenuModel::Input& in) {
         in.undoableSwitch = Profiles::UndoInfo{"Work", "Home", {"Safari"}};
         in.lastNotice = Notifier::Notice{"Profile 'Work'", "3 icons restored\n\n⚠️ Wi-Fi off"};
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(headless::menuKeys(menu), (Keys{"restore=Home", "restore=Work", "undo", "lastResult", "---",
                                                   "settings", "---", "help", "about", "quit"}));
         EXPECT_EQ(at(menu, {"undo"}).title, "↩︎ Undo switch to 'Work'");
         EXPECT_NE(at(menu, {"undo"}).toolTip.find("(Safari)"), std::string::npos);
         EXPECT_EQ(at(menu, {"lastResult"}).title, "Last: Profile 'Work' · 3 icons restored · ⚠️ Wi-Fi off");
         EXPECT_FALSE(at(menu, {"lastResult"}).enabled);
       }},
      {"undo switched off",
       [](MenuModel::Input& in) {
         in.undoableSwitch = Profiles::UndoInfo{"Work", "Home"};
         in.undoSwitchEnabled = false;
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(headless::findMenuItem(menu, {"undo"}), nullptr);
         EXPECT_FALSE(at(menu, {"settings", "undoSwitch.toggle"}).checked);
       }},
      {"the login item switched off in Login Items",
       [](MenuModel::Input& in) {
         in.startAtLogin = true;
         in.loginItemDisabled = true;
       },
       [](const platform::Menu& menu) {
         EXPECT_FALSE(at(menu, {"settings", "startAtLogin.toggle"}).checked);
         const MenuItem& allow = at(menu, {"settings", "startAtLogin.allow"});
         EXPECT_EQ(*allow.representedString(), Permissions::pane::loginItems);
       }},
      {"auto restore every two hours, icons only",
       [](MenuModel::Input& in) {
         in.autoRestoreEnabled = true;
         in.autoRestoreIconsOnly = true;
         in.autoRestoreProfile = "Work";
         in.intervalMinutes = 120;
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(at(menu, {"settings", "status"}).title, "ℹ️ Auto: 'Work' every 2 h (icons only)");
         EXPECT_TRUE(at(menu, {"settings", "interval", "interval.set=120"}).checked);
         EXPECT_TRUE(at(menu, {"settings", "autoProfile", "autoProfile.set=Work"}).checked);
         EXPECT_FALSE(at(menu, {"settings", "autoProfile", "autoProfile.set="}).checked);
       }},
      {"rules of every kind",
       [](MenuModel::Input& in) {
         in.autoSwitchRules = {JSON{{"type", "calendar"}, {"value", "x"}, {"profile", "Home"}},
                               JSON{{"type", "wifi"}, {"value", "Home"}, {"profile", "Home"}}};
       },
       [](const platform::Menu& menu) {
         EXPECT_EQ(headless::menuKeys(*at(menu, {"settings", "autoSwitch"}).submenu),
                   (Keys{"autoSwitch.toggle", "---", "timeRule.add", "network.note", "network.profile=Work", "---",
                         "rule.delete=1"}));
         EXPECT_EQ(at(menu, {"settings", "autoSwitch", "network.profile=Work"}).title, "   📶 Corp → Work");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuModel::Input input = twoProfiles();
    c.change(input);
    auto menu = MenuModel::build(input);
    ASSERT_TRUE(menu);
    c.expect(*menu);
  }
}

TEST_F(MenuModelTest, WithoutProfilesThePlaceholdersSayWhetherTheListIsStillBeingRead) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "read" : "reading");
    MenuModel::Input input;
    input.profileListComplete = complete;
    auto menu = MenuModel::build(input);
    EXPECT_EQ(headless::menuKeys(*menu), (Keys{"settings", "---", "help", "about", "quit"}));
    for (const char* submenu : {"restoreProfile", "autoProfile", "editProfile", "deleteProfile", "exportProfile"}) {
      const MenuItem& line = at(*menu, {"settings", submenu, "placeholder"});
      EXPECT_FALSE(line.enabled) << submenu;
      if (!complete) {
        EXPECT_EQ(line.title, "(reading profiles …)") << submenu;
      }
    }
    if (complete) {
      EXPECT_EQ(at(*menu, {"settings", "editProfile", "placeholder"}).title, "(no profiles)");
    }
  }
}

// The ids are the contract: every item has one, and within a level an id with
// its value names one item only.
TEST_F(MenuModelTest, EveryItemHasAnIdThatWithItsValueIsUniqueInItsLevel) {
  MenuModel::Input input = twoProfiles();
  input.missingPermission = Permissions::Missing{"⚠️ Finder not allowed", "pane:x"};
  input.undoableSwitch = Profiles::UndoInfo{"Work", "Home"};
  input.lastNotice = Notifier::Notice{"Done", ""};
  input.loginItemDisabled = true;
  input.autoSwitchRules = {JSON{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Home"}},
                           JSON{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Home"}}};
  std::function<void(const platform::Menu&)> check = [&](const platform::Menu& level) {
    std::set<std::string> seen;
    for (const MenuItem& item : level.items) {
      if (item.isSeparator) continue;
      EXPECT_FALSE(item.identifier.empty()) << item.title;
      EXPECT_TRUE(seen.insert(headless::menuKey(item)).second) << headless::menuKey(item);
      if (item.submenu) check(*item.submenu);
    }
  };
  check(*MenuModel::build(input));
}

// The settings in their order with their English titles: ids and texts that
// people and scripts know.
TEST_F(MenuModelTest, TheSettingsInTheirOrderWithTheirTitles) {
  auto menu = MenuModel::build(twoProfiles());
  const auto& settings = *at(*menu, {"settings"}).submenu;
  std::vector<std::pair<std::string, std::string>> shown;
  for (const MenuItem& item : settings.items) shown.emplace_back(headless::menuKey(item), item.title);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"save", "💾 Save profile …"},
      {"restoreProfile", "🔄 Restore profile"},
      {"---", ""},
      {"visibility", "👁 Show/hide desktop icons …"},
      {"appSelection", "🚀 Select apps for profiles …"},
      {"widget.toggle", "🧩 Show profile widget"},
      {"widgetCompact.toggle", "🔳 Compact widget (emojis only)"},
      {"---", ""},
      {"autoRestore.toggle", "⏱ Auto restore"},
      {"autoRestoreIconsOnly.toggle", "🧩 Auto restore desktop icons only"},
      {"interval", "⏰ Interval"},
      {"autoProfile", "📋 Auto-restore profile"},
      {"---", ""},
      {"editProfile", "✏️ Edit profile"},
      {"deleteProfile", "🗑 Delete profile"},
      {"exportProfile", "📤 Export profile"},
      {"import", "📥 Import profile …"},
      {"---", ""},
      {"config.toggle=restore_on_login", "🔁 Restore icons at login"},
      {"config.toggle=restore_on_wake", "😴 Restore after sleep"},
      {"config.toggle=restore_wallpaper", "🖼 Restore wallpaper too"},
      {"config.toggle=restore_apps", "🚀 Launch apps on restore"},
      {"config.toggle=hide_other_apps", "🙈 Hide other apps when switching"},
      {"config.toggle=quit_other_apps", "⛔ Quit other apps when switching"},
      {"undoSwitch.toggle", "↩️ Undo for profile switches"},
      {"displayChangeRestore.toggle", "🖥 Restore icons when displays change"},
      {"launchDelay", "⏳ App launch delay"},
      {"startAtLogin.toggle", "🔓 Start at login"},
      {"---", ""},
      {"hotkeys.toggle", "⌨️ Shortcuts ⌘⌃1–9"},
      {"hotkeyModifier", "⌨️ Key combination"},
      {"autoSwitch", "🕓 Auto switch (time/network)"},
      {"---", ""},
      {"language", "🌐 Language"},
      {"updates.check", "⬆️ Check for updates …"},
      {"diagnostics.copy", "🩺 Copy diagnostics …"},
      {"config.toggle=detailed_logging", "📝 Detailed log"},
      {"---", ""},
      {"status", "ℹ️ Auto restore: off"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(headless::menuKeys(*at(*menu, {"settings", "save"}).submenu),
            (Keys{"saveNew", "---", "overwrite=Home", "overwrite=Work"}));
  EXPECT_EQ(headless::menuKeys(*at(*menu, {"settings", "launchDelay"}).submenu),
            (Keys{"launchDelay.set=0", "launchDelay.set=0.5", "launchDelay.set=1", "launchDelay.set=1.5",
                  "launchDelay.set=2", "launchDelay.set=3", "launchDelay.set=5"}));
  EXPECT_EQ(headless::menuKeys(*at(*menu, {"settings", "language"}).submenu),
            (Keys{"language.set=system", "language.set=de", "language.set=en"}));
}

}  // namespace
