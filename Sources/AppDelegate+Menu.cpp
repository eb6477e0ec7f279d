// The status menu: built whole from the profile list, the settings and the
// controller's state on every change, and the handlers that change settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include "AppDelegate.h"
#include "AppSelectionWindow.h"
#include "LaunchAgent.h"
#include "LicenseText.h"
#include "Network.h"
#include "Notifier.h"
#include "Text.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "ProfileWidget.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"

using Localization::text;
using platform::Menu;
using platform::MenuItem;

namespace {

MenuItem info(const std::string& title) {
  MenuItem item;
  item.title = title;
  item.enabled = false;
  return item;
}

MenuItem submenuItem(const std::string& title, std::shared_ptr<Menu> submenu) {
  MenuItem item;
  item.title = title;
  item.submenu = std::move(submenu);
  return item;
}

std::string withEmoji(const Profiles::Summary& profile) {
  return profile.emoji.empty() ? profile.name : profile.emoji + " " + profile.name;
}

// 0.5 and 1.5 as written, whole numbers without a fraction.
std::string shortestDecimal(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  char buffer[32];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

// The undo item's tool tip: what no undo can give back.
std::string closedPrivateWindowsNote(const std::vector<std::string>& browsers) {
  if (browsers.empty()) return "";
  std::string names;
  for (const auto& name : browsers) names += (names.empty() ? "" : ", ") + name;
  return text("Der Wechsel hat private Fenster geschlossen (" + names +
                  "). Sie lassen sich nicht wieder öffnen; das Rückgängigmachen schließt keine privaten Fenster.",
              "The switch closed private windows (" + names +
                  "). They cannot be reopened; undoing closes no private windows.");
}

}  // namespace

namespace {

// Where a menu action goes: the controller (reset when it ends) and the
// handler. Items refer to it by a plain pointer, which std::function keeps
// without allocating, so an item costs no allocation for its action. Targets
// outlive their controller (a menu may outlast it) and are never reused.
struct MenuTarget {
  std::weak_ptr<AppDelegate> owner;
  void (AppDelegate::*handler)(const MenuItem&) = nullptr;
};

std::mutex& menuTargetsLock() {
  static std::mutex lock;
  return lock;
}

std::deque<MenuTarget>& menuTargets() {
  static std::deque<MenuTarget> targets;
  return targets;
}

}  // namespace

MenuItem AppDelegate::actionItem(std::string title, void (AppDelegate::*handler)(const MenuItem&)) {
  // The items of one submenu share their handler: the last one found comes first.
  const MenuTarget* target = nullptr;
  if (!menuTargets_.empty() && menuTargets_.back().first == handler) {
    target = static_cast<const MenuTarget*>(menuTargets_.back().second);
  } else {
    for (auto it = menuTargets_.begin(); it != menuTargets_.end(); ++it)
      if (it->first == handler) {
        std::iter_swap(it, std::prev(menuTargets_.end()));
        target = static_cast<const MenuTarget*>(menuTargets_.back().second);
        break;
      }
  }
  if (!target) {
    std::lock_guard lock(menuTargetsLock());
    target = &menuTargets().emplace_back(MenuTarget{weak_from_this(), handler});
    menuTargets_.emplace_back(handler, target);
  }
  MenuItem item;
  item.title = std::move(title);
  item.action = [target](const MenuItem& sender) {
    std::shared_ptr<AppDelegate> self;
    {
      std::lock_guard lock(menuTargetsLock());
      self = target->owner.lock();
    }
    if (self) ((*self).*(target->handler))(sender);
  };
  return item;
}

void AppDelegate::releaseMenuTargets() {
  std::lock_guard lock(menuTargetsLock());
  for (const auto& [handler, stored] : menuTargets_)
    const_cast<MenuTarget*>(static_cast<const MenuTarget*>(stored))->owner.reset();
  menuTargets_.clear();
}

void AppDelegate::buildMenu() {
  // Every language change rebuilds the menu; the platform names shortcut keys in it.
  platform::Application::shared().setInterfaceLanguage(text("de", "en"));
  // From the last listing: a profile file is never read on the main thread.
  // Shared, not copied: each profile costs only its own items.
  shownProfiles_ = Profiles::sharedCachedList();
  const auto& profiles = *shownProfiles_;
  // "emoji name", used by three items of each profile.
  std::vector<std::string> labels;
  labels.reserve(profiles.size());
  for (const auto& profile : profiles) labels.push_back(withEmoji(profile));
  const bool busy = restoreActivity->isActive();
  const bool hotkeys = config.get(Settings::hotkeysEnabled);
  const std::string symbol = currentHotkeySymbol();

  auto menu = std::make_shared<Menu>();
  menu->autoenablesItems = false;
  menu->items.reserve(profiles.size() + 10);
  if (missingPermission) {
    MenuItem missing = actionItem(missingPermission->line, &AppDelegate::onOpenPermissionSettings);
    missing.represented = missingPermission->pane;
    menu->items.push_back(std::move(missing));
    menu->items.push_back(MenuItem::separator());
  }
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const auto& profile = profiles[i];
    std::string title;
    title.reserve(labels[i].size() + symbol.size() + 12);
    title.append("▶︎ ").append(labels[i]);
    if (hotkeys && i < 9 && isProfileListComplete) title.append("   ").append(symbol).append(1, static_cast<char>('1' + i));
    MenuItem item = actionItem(title, &AppDelegate::onRestore);
    item.represented = profile.name;
    item.enabled = !busy;
    if (activeProfile == profile.name) item.titleColor = platform::SystemColor::accent;
    menu->items.push_back(std::move(item));
  }
  if (undoableSwitch && config.get(Settings::undoSwitchEnabled)) {
    const std::string& name = undoableSwitch->switchedTo;
    MenuItem undo = actionItem("↩︎ " + text("Profilwechsel zu '" + name + "' rückgängig", "Undo switch to '" + name + "'"),
                               &AppDelegate::onUndoSwitch);
    undo.enabled = !busy;
    undo.toolTip = closedPrivateWindowsNote(undoableSwitch->closedPrivateWindows);
    menu->items.push_back(std::move(undo));
  }
  // The last result, for when its notification was silenced by a Focus or missed.
  if (auto notice = Notifier::lastNotice()) {
    std::string line = notice->title;
    for (const auto& part : Text::nonEmptyLines(notice->message)) line += " · " + part;
    menu->items.push_back(info(text("Zuletzt: ", "Last: ") + line));
  }
  if (!profiles.empty() || undoableSwitch || Notifier::lastNotice()) menu->items.push_back(MenuItem::separator());

  auto settings = std::make_shared<Menu>();
  auto add = [&](std::shared_ptr<Menu>& to, MenuItem item) { to->items.push_back(std::move(item)); };
  auto toggle = [&](const std::string& title, void (AppDelegate::*handler)(const MenuItem&), bool checked) {
    MenuItem item = actionItem(title, handler);
    item.checked = checked;
    return item;
  };
  auto configToggle = [&](const std::string& title, const Settings::Setting<bool>& setting) {
    MenuItem item = toggle(title, &AppDelegate::onToggleConfig, config.get(setting));
    item.represented = std::string(setting.key);
    return item;
  };

  // S1: save.
  auto save = std::make_shared<Menu>();
  save->items.reserve(profiles.size() + 2);
  add(save, actionItem(text("Neues Profil …", "New profile …"), &AppDelegate::onSaveNew));
  add(save, MenuItem::separator());
  const std::string overwrite = text("Überschreiben: ", "Overwrite: ");
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    MenuItem item = actionItem(overwrite + labels[i], &AppDelegate::onSaveExisting);
    item.represented = profiles[i].name;
    add(save, std::move(item));
  }

  // S2: restore.
  auto restore = std::make_shared<Menu>();
  restore->items.reserve(std::max<std::size_t>(profiles.size(), 1));
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    MenuItem item = actionItem(std::move(labels[i]), &AppDelegate::onRestore);
    item.represented = profiles[i].name;
    item.enabled = !busy;
    add(restore, std::move(item));
  }
  // Before the first listing an empty list says nothing yet.
  auto noProfiles = [&](const std::string& de, const std::string& en) {
    return isProfileListComplete ? info(text(de, en)) : info(text("(Profile werden gelesen …)", "(reading profiles …)"));
  };
  if (profiles.empty()) add(restore, noProfiles("(keine Profile vorhanden)", "(no profiles available)"));

  // S3: interval.
  auto interval = std::make_shared<Menu>();
  const std::int64_t minutes = config.get(Settings::autoRestoreIntervalMinutes);
  for (std::int64_t value : {5, 10, 15, 30, 60, 120, 240}) {
    std::string title;
    if (value <= 59) {
      title = text(std::to_string(value) + " Minuten", std::to_string(value) + " minutes");
    } else {
      std::string hours = std::to_string(value / 60);
      title = text(hours + " Stunde" + (value == 60 ? "" : "n"), hours + " hour" + (value == 60 ? "" : "s"));
    }
    MenuItem item = toggle(title, &AppDelegate::onSetInterval, value == minutes);
    item.represented = value;
    add(interval, std::move(item));
  }

  // S4: auto-restore profile.
  auto autoProfile = std::make_shared<Menu>();
  const std::string autoName = config.get(Settings::autoRestoreProfile);
  if (profiles.empty()) {
    add(autoProfile, noProfiles("(erst ein Profil speichern)", "(save a profile first)"));
  } else {
    MenuItem none = toggle(text("(Kein)", "(None)"), &AppDelegate::onSetAutoProfile, autoName.empty());
    none.represented = std::string();
    autoProfile->items.reserve(profiles.size() + 2);
    add(autoProfile, std::move(none));
    add(autoProfile, MenuItem::separator());
    for (const auto& profile : profiles) {
      MenuItem item = toggle(profile.name, &AppDelegate::onSetAutoProfile, profile.name == autoName);
      item.represented = profile.name;
      add(autoProfile, std::move(item));
    }
  }

  // S5 to S7: edit, delete, export.
  auto perProfile = [&](void (AppDelegate::*handler)(const MenuItem&)) {
    auto submenu = std::make_shared<Menu>();
    submenu->items.reserve(std::max<std::size_t>(profiles.size(), 1));
    for (const auto& profile : profiles) {
      MenuItem item = actionItem(profile.name, handler);
      item.represented = profile.name;
      add(submenu, std::move(item));
    }
    if (profiles.empty()) add(submenu, noProfiles("(keine Profile)", "(no profiles)"));
    return submenu;
  };

  // S8: app launch delay.
  auto delay = std::make_shared<Menu>();
  const double launchDelay = config.get(Settings::appLaunchDelay);
  for (double value : launchDelayOptions) {
    std::string title = value == 0 ? text("Keine", "None")
                                   : text(shortestDecimal(value) + " Sek.", shortestDecimal(value) + " sec");
    MenuItem item = toggle(title, &AppDelegate::onSetLaunchDelay, std::fabs(value - launchDelay) < 0.01);
    item.represented = value;
    add(delay, std::move(item));
  }

  // S9: key combination.
  auto modifiers = std::make_shared<Menu>();
  const std::string modifier = config.get(Settings::hotkeyModifier);
  for (auto [label, key] : {std::pair{"⌘⌃", "cmd_ctrl"}, {"⌃", "ctrl"}, {"⌥⌘", "opt_cmd"}, {"⌃⇧", "ctrl_shift"}}) {
    MenuItem item = toggle(std::string(label) + " + 1–9", &AppDelegate::onSetHotkeyModifier, modifier == key);
    item.represented = std::string(key);
    add(modifiers, std::move(item));
  }

  // S10: auto switch.
  auto autoSwitch = std::make_shared<Menu>();
  add(autoSwitch, toggle(text("Aktiviert", "Enabled"), &AppDelegate::onToggleAutoSwitch,
                         config.get(Settings::autoSwitchEnabled)));
  add(autoSwitch, MenuItem::separator());
  add(autoSwitch, actionItem("➕ " + text("Zeitregel hinzufügen … (Profil nach Uhrzeit)", "Add time rule … (profile by time)"),
                             &AppDelegate::onAddTimeRule));
  add(autoSwitch, info("🌐 " + text("Netzwerk (WLAN/Kabel): im Profil bearbeiten festlegen",
                                    "Network (Wi-Fi/cable): set in 'Edit profile'")));
  for (const auto& profile : profiles)
    if (profile.networkMode != NetworkMode::none)
      add(autoSwitch, info("   " + profile.networkMode.menuLabel(profile.wifiSSID) + " → " + profile.name));
  // Every stored element, so that a rule's index is its place in the file.
  const auto rules = config.elements(Settings::autoSwitchRules);
  using JSONNumber::stringMember;
  bool anyRule = std::any_of(rules.begin(), rules.end(), [&](const JSON& rule) {
    std::string type = stringMember(rule, "type");
    return type == "time" || type == "wifi";
  });
  if (anyRule) {
    add(autoSwitch, MenuItem::separator());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      std::string type = stringMember(rules[i], "type");
      if (type != "time" && type != "wifi") continue;
      std::string title = std::string(type == "time" ? "⏰" : "📶") + " " + stringMember(rules[i], "value") + " → " +
                          stringMember(rules[i], "profile") + text("  (löschen)", "  (delete)");
      MenuItem item = actionItem(title, &AppDelegate::onDeleteAutoSwitchRule);
      item.represented = static_cast<std::int64_t>(i);
      add(autoSwitch, std::move(item));
    }
  }

  // S11: language.
  auto language = std::make_shared<Menu>();
  const std::string languageSetting = config.get(Settings::language);
  for (auto [title, value] : {std::pair{std::string("System"), "system"},
                              {text("Deutsch", "German"), "de"},
                              {text("Englisch", "English"), "en"}}) {
    MenuItem item = toggle(title, &AppDelegate::onSetLanguage, languageSetting == value);
    item.represented = std::string(value);
    add(language, std::move(item));
  }

  // Status line.
  std::string status;
  if (config.get(Settings::autoRestoreEnabled) && !autoName.empty()) {
    std::string every = minutes > 59 ? text("alle " + std::to_string(minutes / 60) + " Std.",
                                            "every " + std::to_string(minutes / 60) + " h")
                                     : text("alle " + std::to_string(minutes) + " Min.",
                                            "every " + std::to_string(minutes) + " min");
    status = "Auto: '" + autoName + "' " + every +
             (config.get(Settings::autoRestoreIconsOnly) ? text(" (nur Symbole)", " (icons only)") : "");
  } else {
    status = text("Auto-Restore: Aus", "Auto restore: off");
  }

  add(settings, submenuItem("💾 " + text("Profil speichern …", "Save profile …"), save));
  add(settings, submenuItem("🔄 " + text("Profil wiederherstellen", "Restore profile"), restore));
  add(settings, MenuItem::separator());
  add(settings, actionItem("👁 " + text("Desktop-Icons ein-/ausblenden …", "Show/hide desktop icons …"),
                           &AppDelegate::onOpenVisibility));
  add(settings, actionItem("🚀 " + text("Apps für Profile auswählen …", "Select apps for profiles …"),
                           &AppDelegate::onOpenAppSelection));
  add(settings, toggle("🧩 " + text("Profil-Widget anzeigen", "Show profile widget"), &AppDelegate::onToggleWidget,
                       widget != nullptr));
  add(settings, toggle("🔳 " + text("Widget kompakt (nur Emojis)", "Compact widget (emojis only)"),
                       &AppDelegate::onToggleWidgetCompact, config.get(Settings::widgetCompact)));
  add(settings, MenuItem::separator());
  add(settings, toggle("⏱ " + text("Auto-Wiederherstellen", "Auto restore"), &AppDelegate::onToggleAutoRestore,
                       config.get(Settings::autoRestoreEnabled)));
  add(settings, toggle("🧩 " + text("Auto-Restore nur Desktop-Symbole", "Auto restore desktop icons only"),
                       &AppDelegate::onToggleAutoRestoreIconsOnly, config.get(Settings::autoRestoreIconsOnly)));
  add(settings, submenuItem("⏰ " + text("Intervall", "Interval"), interval));
  add(settings, submenuItem("📋 " + text("Auto-Restore-Profil", "Auto-restore profile"), autoProfile));
  add(settings, MenuItem::separator());
  add(settings, submenuItem("✏️ " + text("Profil bearbeiten", "Edit profile"), perProfile(&AppDelegate::onEditProfile)));
  add(settings, submenuItem("🗑 " + text("Profil löschen", "Delete profile"), perProfile(&AppDelegate::onDeleteProfile)));
  add(settings, submenuItem("📤 " + text("Profil exportieren", "Export profile"), perProfile(&AppDelegate::onExportProfile)));
  add(settings, actionItem("📥 " + text("Profil importieren …", "Import profile …"), &AppDelegate::onImportProfile));
  add(settings, MenuItem::separator());
  add(settings, configToggle("🔁 " + text("Beim Login Icons wiederherstellen", "Restore icons at login"),
                             Settings::restoreOnLogin));
  add(settings, configToggle("😴 " + text("Nach Ruhemodus wiederherstellen", "Restore after sleep"),
                             Settings::restoreOnWake));
  add(settings, configToggle("🖼 " + text("Hintergrund mit wiederherstellen", "Restore wallpaper too"),
                             Settings::restoreWallpaper));
  add(settings, configToggle("🚀 " + text("Apps beim Wiederherstellen starten", "Launch apps on restore"),
                             Settings::restoreApps));
  add(settings, configToggle("🙈 " + text("Andere Apps beim Wechsel ausblenden", "Hide other apps when switching"),
                             Settings::hideOtherApps));
  add(settings, configToggle("⛔ " + text("Andere Apps beim Wechsel beenden", "Quit other apps when switching"),
                             Settings::quitOtherApps));
  add(settings, toggle("↩️ " + text("Rückgängig für Profilwechsel", "Undo for profile switches"), &AppDelegate::onToggleUndoSwitch,
                       config.get(Settings::undoSwitchEnabled)));
  add(settings, toggle("🖥 " + text("Symbole bei Bildschirmwechsel wiederherstellen", "Restore icons when displays change"),
                       &AppDelegate::onToggleDisplayChangeRestore, config.get(Settings::restoreIconsOnDisplayChange)));
  add(settings, submenuItem("⏳ " + text("App-Startverzögerung", "App launch delay"), delay));
  // Off while macOS has it switched off in Login Items, with where to allow it.
  add(settings, toggle("🔓 " + text("Beim Anmelden starten", "Start at login"), &AppDelegate::onToggleAutostart,
                       !loginItemDisabled && platform::FileSystem::shared().fileExists(LaunchAgentManager::plistPath())));
  if (loginItemDisabled) {
    MenuItem blocked = actionItem("   " + Permissions::loginItemDisabledMessage(), &AppDelegate::onOpenPermissionSettings);
    blocked.represented = std::string(Permissions::pane::loginItems);
    add(settings, std::move(blocked));
  }
  add(settings, MenuItem::separator());
  add(settings, toggle("⌨️ " + text("Kurzbefehle " + symbol + "1–9", "Shortcuts " + symbol + "1–9"),
                       &AppDelegate::onToggleHotkeys, hotkeys));
  add(settings, submenuItem("⌨️ " + text("Tastenkombination", "Key combination"), modifiers));
  add(settings, submenuItem("🕓 " + text("Auto-Umschalten (Zeit/Netzwerk)", "Auto switch (time/network)"), autoSwitch));
  add(settings, MenuItem::separator());
  add(settings, submenuItem("🌐 " + text("Sprache", "Language"), language));
  add(settings, actionItem("⬆️ " + text("Nach Updates suchen …", "Check for updates …"), &AppDelegate::onCheckUpdate));
  add(settings, actionItem("🩺 " + text("Diagnose kopieren …", "Copy diagnostics …"), &AppDelegate::onCopyDiagnostics));
  add(settings, configToggle("📝 " + text("Ausführliches Protokoll", "Detailed log"), Settings::detailedLogging));
  add(settings, MenuItem::separator());
  add(settings, info("ℹ️ " + status));

  menu->items.push_back(submenuItem("⚙️ " + text("Einstellungen", "Settings"), settings));
  menu->items.push_back(MenuItem::separator());
  menu->items.push_back(actionItem(text("Bedienungsanleitung", "User guide"), &AppDelegate::onHelp));
  menu->items.push_back(actionItem(text("Über Kivora", "About Kivora"), &AppDelegate::onAbout));
  MenuItem quit = actionItem(text("Beenden", "Quit"), &AppDelegate::onQuit);
  quit.keyEquivalent = "q";
  quit.commandModifier = true;
  menu->items.push_back(std::move(quit));

  if (statusItem) statusItem->setMenu(menu);
  if (widget) widget->rebuild();
  refreshProfileList();
}

void AppDelegate::refreshProfileList() {
  if (isListingProfiles) {
    listAgain_ = true;
    return;
  }
  isListingProfiles = true;
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak = weak_from_this()] {
    // Big files that changed are read last, so the menu need not wait for them.
    constexpr std::int64_t quickReadLimit = 1 << 20;
    bool complete = true;
    auto listed = Profiles::sharedList(quickReadLimit, complete);
    if (!complete) {
      platform::Dispatch::shared().main().async([weak, listed] {
        auto self = weak.lock();
        if (!self) return;
        self->isProfileListComplete = false;
        if (*listed != *self->shownProfiles_) self->buildMenu();
      });
      listed = Profiles::sharedList(std::numeric_limits<std::int64_t>::max(), complete);
    }
    auto unreadable = Profiles::unreadableFiles();
    platform::Dispatch::shared().main().async([weak, listed = std::move(listed), unreadable = std::move(unreadable)] {
      auto self = weak.lock();
      if (!self) return;
      self->isListingProfiles = false;
      self->reportUnreadableProfiles(unreadable);
      const bool again = std::exchange(self->listAgain_, false);
      const bool wasComplete = std::exchange(self->isProfileListComplete, true);
      // A rebuild lists once more, which then finds nothing new.
      // The same list as shown is the usual answer, and costs no comparison.
      if ((listed != self->shownProfiles_ && *listed != *self->shownProfiles_) || !wasComplete) self->buildMenu();
      else if (again) self->refreshProfileList();
      if (std::exchange(self->autoSwitchAfterListing_, false) && self->config.get(Settings::autoSwitchEnabled))
        self->autoSwitchTick();
    });
  });
}

void AppDelegate::reportUnreadableProfiles(const std::vector<std::string>& fileNames) {
  std::set<std::string> current(fileNames.begin(), fileNames.end());
  for (const auto& fileName : fileNames) {
    if (reportedUnreadable_.count(fileName)) continue;
    const std::string path = Paths::profilesDir() + "/" + fileName;
    platform::Log::shared().write(
        text("Kivora: Profil nicht lesbar, nicht aufgelistet: ", "Kivora: profile unreadable, not listed: ") + path);
    Notifier::notify(text("Profil nicht lesbar", "Profile unreadable"),
                     text("„" + fileName + "“ im Ordner ~/.harbend ist beschädigt oder kein Profil und fehlt im Menü.",
                          "“" + fileName + "” in the folder ~/.harbend is damaged or no profile and is missing from "
                          "the menu."));
  }
  // A file that was mended and breaks again is reported again.
  reportedUnreadable_ = std::move(current);
}

// ---- Settings handlers ----

void AppDelegate::onToggleAutoRestore(const MenuItem&) {
  bool wasOn = config.get(Settings::autoRestoreEnabled);
  config.set(Settings::autoRestoreEnabled, !wasOn);
  config.save();
  if (wasOn) {
    if (autoRestoreTimer) autoRestoreTimer->invalidate();
    autoRestoreTimer.reset();
  } else {
    startAutoRestore();
  }
  buildMenu();
}

void AppDelegate::onToggleAutoRestoreIconsOnly(const MenuItem&) {
  config.set(Settings::autoRestoreIconsOnly, !config.get(Settings::autoRestoreIconsOnly));
  config.save();
  buildMenu();
}

void AppDelegate::onSetInterval(const MenuItem& sender) {
  const std::int64_t* minutes = sender.representedInteger();
  if (!minutes) return;
  config.set(Settings::autoRestoreIntervalMinutes, *minutes);
  config.save();
  if (config.get(Settings::autoRestoreEnabled)) startAutoRestore();
  buildMenu();
}

void AppDelegate::onSetAutoProfile(const MenuItem& sender) {
  const std::string* name = sender.representedString();
  if (!name) return;
  config.set(Settings::autoRestoreProfile, *name);
  config.save();
  if (!name->empty() && config.get(Settings::autoRestoreEnabled)) {
    startAutoRestore();
  } else if (name->empty()) {
    if (autoRestoreTimer) autoRestoreTimer->invalidate();
    autoRestoreTimer.reset();
  }
  buildMenu();
}

void AppDelegate::onSetLanguage(const MenuItem& sender) {
  const std::string* language = sender.representedString();
  if (!language) return;
  config.set(Settings::language, *language);
  config.save();
  Localization::current = Localization::fromSetting(*language);
  buildMenu();
}

void AppDelegate::onToggleAutostart(const MenuItem&) {
  // Switched off by the user in Login Items: only System Settings can turn it on.
  if (loginItemDisabled) {
    platform::Workspace::shared().openURL(Permissions::pane::loginItems);
    return;
  }
  auto error = LaunchAgentManager::isEnabled() ? LaunchAgentManager::disable() : LaunchAgentManager::enable();
  if (error)
    Notifier::notify(text("Autostart konnte nicht geändert werden", "Could not change start at login"), *error);
  buildMenu();
  refreshPermissions();
}

void AppDelegate::onToggleWidget(const MenuItem&) {
  if (widget) {
    // Closing calls back into widgetClosed, which records the hidden widget.
    auto closing = widget;
    if (closing->panel) {
      auto panel = closing->panel;
      panel->close();
    } else {
      widgetClosed();
    }
    return;
  }
  config.set(Settings::widgetVisible, true);
  config.save();
  showWidget();
  buildMenu();
}

void AppDelegate::onToggleWidgetCompact(const MenuItem&) {
  config.set(Settings::widgetCompact, !config.get(Settings::widgetCompact));
  config.save();
  if (widget) widget->rebuild();
  buildMenu();
}

void AppDelegate::onOpenVisibility(const MenuItem&) {
  if (visibilityWindow && visibilityWindow->window) visibilityWindow->window->close();
  visibilityWindow = std::make_shared<VisibilityWindow>(weak_from_this());
  visibilityWindow->show();
}

void AppDelegate::onOpenAppSelection(const MenuItem&) {
  if (appSelectionWindow && appSelectionWindow->window) appSelectionWindow->window->close();
  appSelectionWindow = std::make_shared<AppSelectionWindow>(weak_from_this());
  appSelectionWindow->show();
}

void AppDelegate::onToggleConfig(const MenuItem& sender) {
  const Settings::Setting<bool>* found = Settings::boolean(sender.representedString() ? *sender.representedString() : "");
  if (!found) return;
  const std::string key(found->key);
  bool value = config.get(*found);
  if (key == Settings::quitOtherApps.key && !value) {
    platform::Alert alert{
        text("Achtung: Datenverlust möglich", "Warning: possible data loss"),
        text("Wenn andere Apps beim Profilwechsel beendet werden, gehen ungespeicherte Inhalte (z. B. offene Texte "
             "oder Dokumente) in diesen Apps verloren.\n\nMöchtest du diese Option wirklich aktivieren?",
             "If other apps are quit when switching profiles, any unsaved content (e.g. open texts or documents) in "
             "those apps will be lost.\n\nDo you really want to enable this option?"),
        {text("Aktivieren", "Enable"), text("Abbrechen", "Cancel")},
        nullptr};
    int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
    if (answer != platform::Alerts::firstButton) {
      buildMenu();
      return;
    }
  }
  config.set(*found, !value);
  if (key == Settings::detailedLogging.key) SwitchLog::setDetailed(!value);
  if (!value) {
    if (key == Settings::quitOtherApps.key) config.set(Settings::hideOtherApps, false);
    if (key == Settings::hideOtherApps.key) config.set(Settings::quitOtherApps, false);
  }
  config.save();
  buildMenu();
}

void AppDelegate::onToggleUndoSwitch(const MenuItem&) {
  bool on = !config.get(Settings::undoSwitchEnabled);
  config.set(Settings::undoSwitchEnabled, on);
  config.save();
  // Undo turned off keeps no snapshot to come back to later.
  if (!on && Profiles::discardUndo()) undoableSwitch.reset();
  buildMenu();
}

void AppDelegate::onToggleDisplayChangeRestore(const MenuItem&) {
  bool on = !config.get(Settings::restoreIconsOnDisplayChange);
  config.set(Settings::restoreIconsOnDisplayChange, on);
  config.save();
  if (!on && displayChangeTimer) {
    displayChangeTimer->invalidate();
    displayChangeTimer.reset();
  }
  buildMenu();
}

void AppDelegate::onSetLaunchDelay(const MenuItem& sender) {
  const double* seconds = sender.representedDouble();
  if (!seconds) return;
  config.set(Settings::appLaunchDelay, *seconds);
  config.save();
  buildMenu();
}
