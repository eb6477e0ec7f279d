#include "MenuModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "LicenseText.h"
#include "Network.h"
#include "Text.h"

using Localization::text;
using platform::Menu;
using platform::MenuItem;

namespace MenuModel {
namespace {

namespace id = action;

MenuItem plain(const char* identifier, std::string title) {
  MenuItem item;
  item.identifier = identifier;
  item.title = std::move(title);
  return item;
}

MenuItem info(const char* identifier, std::string title) {
  MenuItem item = plain(identifier, std::move(title));
  item.enabled = false;
  return item;
}

MenuItem toggle(const char* identifier, std::string title, bool checked) {
  MenuItem item = plain(identifier, std::move(title));
  item.checked = checked;
  return item;
}

MenuItem submenuOf(const char* identifier, std::string title, std::shared_ptr<Menu> submenu) {
  MenuItem item = plain(identifier, std::move(title));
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
  return text(
      "Der Wechsel hat private Fenster geschlossen (" + names +
          "). Sie lassen sich nicht wieder öffnen; das Rückgängigmachen schließt keine privaten Fenster.",
      "The switch closed private windows (" + names + "). They cannot be reopened; undoing closes no private windows.");
}

}  // namespace

std::shared_ptr<Menu> build(const Input& input, const Binder& bind) {
  static const std::vector<Profiles::Summary> noProfiles;
  const auto& profiles = input.profiles ? *input.profiles : noProfiles;
  // "emoji name", used by three items of each profile.
  std::vector<std::string> labels;
  labels.reserve(profiles.size());
  for (const auto& profile : profiles) labels.push_back(withEmoji(profile));
  const bool busy = input.busy;
  const std::string& symbol = input.hotkeySymbol;

  // Bound as they are added: one pass over the items.
  auto add = [&bind](std::shared_ptr<Menu>& to, MenuItem&& item) {
    if (bind && !item.identifier.empty() && !item.submenu) bind(item);
    to->items.push_back(std::move(item));
  };
  auto menu = std::make_shared<Menu>();
  menu->autoenablesItems = false;
  menu->items.reserve(profiles.size() + 10);
  if (input.missingPermission) {
    MenuItem missing = plain(id::permission, input.missingPermission->line);
    missing.represented = input.missingPermission->pane;
    add(menu, std::move(missing));
    add(menu, MenuItem::separator());
  }
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const auto& profile = profiles[i];
    std::string title;
    title.reserve(labels[i].size() + symbol.size() + 12);
    title.append("▶︎ ").append(labels[i]);
    if (input.hotkeysEnabled && i < 9 && input.profileListComplete)
      title.append("   ").append(symbol).append(1, static_cast<char>('1' + i));
    MenuItem item = plain(id::restore, std::move(title));
    item.represented = profile.name;
    item.enabled = !busy;
    if (input.activeProfile == profile.name) item.titleColor = platform::SystemColor::accent;
    add(menu, std::move(item));
  }
  if (input.undoableSwitch && input.undoSwitchEnabled) {
    const std::string& name = input.undoableSwitch->switchedTo;
    MenuItem undo = plain(
        id::undo, "↩︎ " + text("Profilwechsel zu '" + name + "' rückgängig", "Undo switch to '" + name + "'"));
    undo.enabled = !busy;
    undo.toolTip = closedPrivateWindowsNote(input.undoableSwitch->closedPrivateWindows);
    add(menu, std::move(undo));
  }
  // The last result, for when its notification was silenced by a Focus or missed.
  if (input.lastNotice) {
    std::string line = input.lastNotice->title;
    for (const auto& part : Text::nonEmptyLines(input.lastNotice->message)) line += " · " + part;
    add(menu, info(id::lastResult, text("Zuletzt: ", "Last: ") + line));
  }
  if (!profiles.empty() || input.undoableSwitch || input.lastNotice) add(menu, MenuItem::separator());

  auto settings = std::make_shared<Menu>();
  auto configToggle = [](std::string title, const char* key, bool checked) {
    MenuItem item = toggle(id::configToggle, std::move(title), checked);
    item.represented = std::string(key);
    return item;
  };

  // S1: save.
  auto save = std::make_shared<Menu>();
  save->items.reserve(profiles.size() + 2);
  add(save, plain(id::saveNew, text("Neues Profil …", "New profile …")));
  add(save, MenuItem::separator());
  const std::string overwrite = text("Überschreiben: ", "Overwrite: ");
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    MenuItem item = plain(id::overwrite, overwrite + labels[i]);
    item.represented = profiles[i].name;
    add(save, std::move(item));
  }

  // S2: restore.
  auto restore = std::make_shared<Menu>();
  restore->items.reserve(std::max<std::size_t>(profiles.size(), 1));
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    MenuItem item = plain(id::restore, std::move(labels[i]));
    item.represented = profiles[i].name;
    item.enabled = !busy;
    add(restore, std::move(item));
  }
  // Before the first listing an empty list says nothing yet.
  auto noProfilesLine = [&](const std::string& de, const std::string& en) {
    return info(id::placeholder,
                input.profileListComplete ? text(de, en) : text("(Profile werden gelesen …)", "(reading profiles …)"));
  };
  if (profiles.empty()) add(restore, noProfilesLine("(keine Profile vorhanden)", "(no profiles available)"));

  // S3: interval.
  auto interval = std::make_shared<Menu>();
  const std::int64_t minutes = input.intervalMinutes;
  for (std::int64_t value : {5, 10, 15, 30, 60, 120, 240}) {
    std::string title;
    if (value <= 59) {
      title = text(std::to_string(value) + " Minuten", std::to_string(value) + " minutes");
    } else {
      std::string hours = std::to_string(value / 60);
      title = text(hours + " Stunde" + (value == 60 ? "" : "n"), hours + " hour" + (value == 60 ? "" : "s"));
    }
    MenuItem item = toggle(id::setInterval, std::move(title), value == minutes);
    item.represented = value;
    add(interval, std::move(item));
  }

  // S4: auto-restore profile.
  auto autoProfile = std::make_shared<Menu>();
  const std::string& autoName = input.autoRestoreProfile;
  if (profiles.empty()) {
    add(autoProfile, noProfilesLine("(erst ein Profil speichern)", "(save a profile first)"));
  } else {
    MenuItem none = toggle(id::setAutoProfile, text("(Kein)", "(None)"), autoName.empty());
    none.represented = std::string();
    autoProfile->items.reserve(profiles.size() + 2);
    add(autoProfile, std::move(none));
    add(autoProfile, MenuItem::separator());
    for (const auto& profile : profiles) {
      MenuItem item = toggle(id::setAutoProfile, profile.name, profile.name == autoName);
      item.represented = profile.name;
      add(autoProfile, std::move(item));
    }
  }

  // S5 to S7: edit, delete, export.
  auto perProfile = [&](const char* identifier) {
    auto submenu = std::make_shared<Menu>();
    submenu->items.reserve(std::max<std::size_t>(profiles.size(), 1));
    for (const auto& profile : profiles) {
      MenuItem item = plain(identifier, profile.name);
      item.represented = profile.name;
      add(submenu, std::move(item));
    }
    if (profiles.empty()) add(submenu, noProfilesLine("(keine Profile)", "(no profiles)"));
    return submenu;
  };

  // S8: app launch delay.
  auto delay = std::make_shared<Menu>();
  for (double value : input.launchDelayOptions) {
    std::string title =
        value == 0 ? text("Keine", "None") : text(shortestDecimal(value) + " Sek.", shortestDecimal(value) + " sec");
    MenuItem item = toggle(id::setLaunchDelay, std::move(title), std::fabs(value - input.launchDelay) < 0.01);
    item.represented = value;
    add(delay, std::move(item));
  }

  // S9: key combination.
  auto modifiers = std::make_shared<Menu>();
  for (auto [label, key] : {std::pair{"⌘⌃", "cmd_ctrl"}, {"⌃", "ctrl"}, {"⌥⌘", "opt_cmd"}, {"⌃⇧", "ctrl_shift"}}) {
    MenuItem item = toggle(id::setHotkeyModifier, std::string(label) + " + 1–9", input.hotkeyModifier == key);
    item.represented = std::string(key);
    add(modifiers, std::move(item));
  }

  // S10: auto switch.
  auto autoSwitch = std::make_shared<Menu>();
  add(autoSwitch, toggle(id::autoSwitchEnabled, text("Aktiviert", "Enabled"), input.autoSwitchEnabled));
  add(autoSwitch, MenuItem::separator());
  add(autoSwitch, plain(id::addTimeRule, "➕ " + text("Zeitregel hinzufügen … (Profil nach Uhrzeit)",
                                                     "Add time rule … (profile by time)")));
  add(autoSwitch, info(id::networkNote, "🌐 " + text("Netzwerk (WLAN/Kabel): im Profil bearbeiten festlegen",
                                                    "Network (Wi-Fi/cable): set in 'Edit profile'")));
  for (const auto& profile : profiles) {
    if (profile.networkMode == NetworkMode::none) continue;
    MenuItem line =
        info(id::networkProfile, "   " + profile.networkMode.menuLabel(profile.wifiSSID) + " → " + profile.name);
    line.represented = profile.name;
    add(autoSwitch, std::move(line));
  }
  const auto& rules = input.autoSwitchRules;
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
      MenuItem item = plain(id::deleteRule, std::move(title));
      item.represented = static_cast<std::int64_t>(i);
      add(autoSwitch, std::move(item));
    }
  }

  // S11: language.
  auto language = std::make_shared<Menu>();
  for (auto [title, value] : {std::pair{std::string("System"), "system"},
                              {text("Deutsch", "German"), "de"},
                              {text("Englisch", "English"), "en"}}) {
    MenuItem item = toggle(id::setLanguage, title, input.language == value);
    item.represented = std::string(value);
    add(language, std::move(item));
  }

  // Status line.
  std::string status;
  if (input.autoRestoreEnabled && !autoName.empty()) {
    std::string every =
        minutes > 59
            ? text("alle " + std::to_string(minutes / 60) + " Std.", "every " + std::to_string(minutes / 60) + " h")
            : text("alle " + std::to_string(minutes) + " Min.", "every " + std::to_string(minutes) + " min");
    status = "Auto: '" + autoName + "' " + every +
             (input.autoRestoreIconsOnly ? text(" (nur Symbole)", " (icons only)") : "");
  } else {
    status = text("Auto-Restore: Aus", "Auto restore: off");
  }

  add(settings, submenuOf(id::save, "💾 " + text("Profil speichern …", "Save profile …"), save));
  add(settings, submenuOf(id::restoreProfile, "🔄 " + text("Profil wiederherstellen", "Restore profile"), restore));
  add(settings, MenuItem::separator());
  add(settings, plain(id::visibility, "👁 " + text("Desktop-Icons ein-/ausblenden …", "Show/hide desktop icons …")));
  add(settings, plain(id::appSelection, "🚀 " + text("Apps für Profile auswählen …", "Select apps for profiles …")));
  add(settings, toggle(id::widget, "🧩 " + text("Profil-Widget anzeigen", "Show profile widget"), input.widgetShown));
  add(settings, toggle(id::widgetCompact, "🔳 " + text("Widget kompakt (nur Emojis)", "Compact widget (emojis only)"),
                       input.widgetCompact));
  add(settings, MenuItem::separator());
  add(settings,
      toggle(id::autoRestore, "⏱ " + text("Auto-Wiederherstellen", "Auto restore"), input.autoRestoreEnabled));
  add(settings, toggle(id::autoRestoreIconsOnly,
                       "🧩 " + text("Auto-Restore nur Desktop-Symbole", "Auto restore desktop icons only"),
                       input.autoRestoreIconsOnly));
  add(settings, submenuOf(id::interval, "⏰ " + text("Intervall", "Interval"), interval));
  add(settings, submenuOf(id::autoProfile, "📋 " + text("Auto-Restore-Profil", "Auto-restore profile"), autoProfile));
  add(settings, MenuItem::separator());
  add(settings,
      submenuOf(id::editProfile, "✏️ " + text("Profil bearbeiten", "Edit profile"), perProfile(id::edit)));
  add(settings,
      submenuOf(id::deleteProfile, "🗑 " + text("Profil löschen", "Delete profile"), perProfile(id::remove)));
  add(settings,
      submenuOf(id::exportProfile, "📤 " + text("Profil exportieren", "Export profile"), perProfile(id::exportOne)));
  add(settings, plain(id::importProfile, "📥 " + text("Profil importieren …", "Import profile …")));
  add(settings, MenuItem::separator());
  add(settings, configToggle("🔁 " + text("Beim Login Icons wiederherstellen", "Restore icons at login"),
                             "restore_on_login", input.restoreOnLogin));
  add(settings, configToggle("😴 " + text("Nach Ruhemodus wiederherstellen", "Restore after sleep"), "restore_on_wake",
                             input.restoreOnWake));
  add(settings, configToggle("🖼 " + text("Hintergrund mit wiederherstellen", "Restore wallpaper too"),
                             "restore_wallpaper", input.restoreWallpaper));
  add(settings, configToggle("🚀 " + text("Apps beim Wiederherstellen starten", "Launch apps on restore"),
                             "restore_apps", input.restoreApps));
  add(settings, configToggle("🙈 " + text("Andere Apps beim Wechsel ausblenden", "Hide other apps when switching"),
                             "hide_other_apps", input.hideOtherApps));
  add(settings, configToggle("⛔ " + text("Andere Apps beim Wechsel beenden", "Quit other apps when switching"),
                             "quit_other_apps", input.quitOtherApps));
  add(settings, toggle(id::undoSwitch, "↩️ " + text("Rückgängig für Profilwechsel", "Undo for profile switches"),
                       input.undoSwitchEnabled));
  add(settings,
      toggle(id::displayChangeRestore,
             "🖥 " + text("Symbole bei Bildschirmwechsel wiederherstellen", "Restore icons when displays change"),
             input.displayChangeRestore));
  add(settings, submenuOf(id::launchDelay, "⏳ " + text("App-Startverzögerung", "App launch delay"), delay));
  // Off while macOS has it switched off in Login Items, with where to allow it.
  add(settings, toggle(id::startAtLogin, "🔓 " + text("Beim Anmelden starten", "Start at login"),
                       !input.loginItemDisabled && input.startAtLogin));
  if (input.loginItemDisabled) {
    MenuItem blocked = plain(id::allowStartAtLogin, "   " + Permissions::loginItemDisabledMessage());
    blocked.represented = std::string(Permissions::pane::loginItems);
    add(settings, std::move(blocked));
  }
  add(settings, MenuItem::separator());
  add(settings, toggle(id::hotkeys, "⌨️ " + text("Kurzbefehle " + symbol + "1–9", "Shortcuts " + symbol + "1–9"),
                       input.hotkeysEnabled));
  add(settings, submenuOf(id::hotkeyModifier, "⌨️ " + text("Tastenkombination", "Key combination"), modifiers));
  add(settings, submenuOf(id::autoSwitch, "🕓 " + text("Auto-Umschalten (Zeit/Netzwerk)", "Auto switch (time/network)"),
                          autoSwitch));
  add(settings, MenuItem::separator());
  add(settings, submenuOf(id::language, "🌐 " + text("Sprache", "Language"), language));
  add(settings, plain(id::checkUpdate, "⬆️ " + text("Nach Updates suchen …", "Check for updates …")));
  add(settings, plain(id::copyDiagnostics, "🩺 " + text("Diagnose kopieren …", "Copy diagnostics …")));
  add(settings,
      configToggle("📝 " + text("Ausführliches Protokoll", "Detailed log"), "detailed_logging", input.detailedLogging));
  add(settings, MenuItem::separator());
  add(settings, info(id::status, "ℹ️ " + status));

  add(menu, submenuOf(id::settings, "⚙️ " + text("Einstellungen", "Settings"), settings));
  add(menu, MenuItem::separator());
  add(menu, plain(id::help, text("Bedienungsanleitung", "User guide")));
  add(menu, plain(id::about, text("Über Kivora", "About Kivora")));
  MenuItem quit = plain(id::quit, text("Beenden", "Quit"));
  quit.keyEquivalent = "q";
  quit.commandModifier = true;
  add(menu, std::move(quit));
  return menu;
}

}  // namespace MenuModel
