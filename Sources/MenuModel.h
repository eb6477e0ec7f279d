#pragma once

// The status menu as a value: a pure function from what the menu shows (the
// settings, the profile list, the busy state, what is missing, what can be
// undone) to the whole tree, rebuilt on every change. It owns no state and
// knows no handlers: every item carries a stable action id
// (`MenuItem::identifier`), which the controller's binder turns into an
// action and tests and tools find items by. Items for one profile share their id and
// carry the profile's name as their represented value. Texts follow the
// current language. Runs on the main thread, like any menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JSONNumber.h"
#include "Notifier.h"
#include "Permissions.h"
#include "Profiles.h"
#include "Platform/StatusBar.h"

namespace MenuModel {

// The action ids. Stable: tests, the backends' item identifiers and whoever
// scripts the menu rely on them, so a text may change but an id does not.
namespace action {
// Top level.
inline constexpr const char* permission = "permission.open";
inline constexpr const char* restore = "restore";  // per profile, here and in "restoreProfile"
inline constexpr const char* undo = "undo";
inline constexpr const char* lastResult = "lastResult";
inline constexpr const char* settings = "settings";
inline constexpr const char* help = "help";
inline constexpr const char* about = "about";
inline constexpr const char* quit = "quit";
// Settings and their submenus.
inline constexpr const char* save = "save";
inline constexpr const char* saveNew = "saveNew";
inline constexpr const char* overwrite = "overwrite";  // per profile
inline constexpr const char* restoreProfile = "restoreProfile";
inline constexpr const char* placeholder = "placeholder";  // "(no profiles)" and its kin
inline constexpr const char* visibility = "visibility";
inline constexpr const char* appSelection = "appSelection";
inline constexpr const char* widget = "widget.toggle";
inline constexpr const char* widgetCompact = "widgetCompact.toggle";
inline constexpr const char* autoRestore = "autoRestore.toggle";
inline constexpr const char* autoRestoreIconsOnly = "autoRestoreIconsOnly.toggle";
inline constexpr const char* interval = "interval";
inline constexpr const char* setInterval = "interval.set";  // represented: minutes
inline constexpr const char* autoProfile = "autoProfile";
inline constexpr const char* setAutoProfile = "autoProfile.set";  // represented: name, "" for none
inline constexpr const char* editProfile = "editProfile";
inline constexpr const char* edit = "edit";  // per profile
inline constexpr const char* deleteProfile = "deleteProfile";
inline constexpr const char* remove = "delete";  // per profile
inline constexpr const char* exportProfile = "exportProfile";
inline constexpr const char* exportOne = "export";  // per profile
inline constexpr const char* importProfile = "import";
inline constexpr const char* configToggle = "config.toggle";  // represented: the configuration key
inline constexpr const char* undoSwitch = "undoSwitch.toggle";
inline constexpr const char* displayChangeRestore = "displayChangeRestore.toggle";
inline constexpr const char* launchDelay = "launchDelay";
inline constexpr const char* setLaunchDelay = "launchDelay.set";  // represented: seconds
inline constexpr const char* startAtLogin = "startAtLogin.toggle";
inline constexpr const char* allowStartAtLogin = "startAtLogin.allow";  // represented: the settings pane
inline constexpr const char* hotkeys = "hotkeys.toggle";
inline constexpr const char* hotkeyModifier = "hotkeyModifier";
inline constexpr const char* setHotkeyModifier = "hotkeyModifier.set";  // represented: the modifier key
inline constexpr const char* autoSwitch = "autoSwitch";
inline constexpr const char* autoSwitchEnabled = "autoSwitch.toggle";
inline constexpr const char* addTimeRule = "timeRule.add";
inline constexpr const char* networkNote = "network.note";
inline constexpr const char* networkProfile = "network.profile";  // per profile with a network
inline constexpr const char* deleteRule = "rule.delete";          // represented: the rule's index
inline constexpr const char* language = "language";
inline constexpr const char* setLanguage = "language.set";  // represented: "system", "de" or "en"
inline constexpr const char* checkUpdate = "updates.check";
inline constexpr const char* copyDiagnostics = "diagnostics.copy";
inline constexpr const char* status = "status";
}  // namespace action

// Everything the menu shows, read by the controller just before a build.
struct Input {
  // The last listing, shared rather than copied.
  std::shared_ptr<const std::vector<Profiles::Summary>> profiles;
  // The listing read every file: until then shortcuts are not shown and empty lists say "reading".
  bool profileListComplete = false;
  std::optional<std::string> activeProfile;
  // A switch runs: no other can start.
  bool busy = false;
  std::optional<Permissions::Missing> missingPermission;
  std::optional<Profiles::UndoInfo> undoableSwitch;
  std::optional<Notifier::Notice> lastNotice;

  bool hotkeysEnabled = false;
  std::string hotkeySymbol = "⌘⌃";
  std::string hotkeyModifier = "cmd_ctrl";
  bool undoSwitchEnabled = true;
  bool autoRestoreEnabled = false;
  bool autoRestoreIconsOnly = false;
  std::int64_t intervalMinutes = 30;
  std::string autoRestoreProfile;
  double launchDelay = 1.5;
  std::vector<double> launchDelayOptions;
  bool autoSwitchEnabled = false;
  // Every stored rule, so that a rule's index is its place in the file.
  std::vector<JSON> autoSwitchRules;
  std::string language = "system";
  bool widgetShown = false;
  bool widgetCompact = false;
  bool restoreOnLogin = true;
  bool restoreOnWake = true;
  bool restoreWallpaper = true;
  bool restoreApps = true;
  bool hideOtherApps = false;
  bool quitOtherApps = false;
  bool detailedLogging = false;
  bool displayChangeRestore = false;
  bool startAtLogin = false;
  // Switched off in Login Items: the item is off and a line says where to allow it.
  bool loginItemDisabled = false;
};

// Gives an item with an action id its action; called once for each such item
// (not for submenus) as it is added.
using Binder = std::function<void(platform::MenuItem& item)>;

// The whole menu for `input`; without a binder, without actions.
std::shared_ptr<platform::Menu> build(const Input& input, const Binder& bind = {});

}  // namespace MenuModel
