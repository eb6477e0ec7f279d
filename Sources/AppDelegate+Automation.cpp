// The controller's entry points into its automation and shortcuts, the
// handlers of their menu items, and the dialogs those handlers show.
#include "AppDelegate.h"
#include "Apps.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Views.h"
#include "Profiles.h"
#include "Text.h"

using Localization::text;
using platform::MenuItem;

// ---- Entry points ----

std::optional<std::string> AppDelegate::handleWiFiSwitch(WiFiSwitch::Outcome outcome) {
  return automation->handleWiFiSwitch(outcome);
}

void AppDelegate::startWiFiFailoverWatch() { automation->startWiFiFailoverWatch(); }

void AppDelegate::wifiFailoverTick() { automation->wifiFailoverTick(); }

void AppDelegate::startAutoSwitch() { automation->startAutoSwitch(); }

void AppDelegate::autoSwitchTick() { automation->autoSwitchTick(); }

void AppDelegate::startHotkeys() { hotKeys->startHotkeys(); }

void AppDelegate::stopHotkeys() { hotKeys->stopHotkeys(); }

std::string AppDelegate::currentHotkeySymbol() const { return hotKeys->currentHotkeySymbol(); }

bool AppDelegate::startRuleSwitch(const std::string& name) {
  return doRestore({.profile = name, .trigger = RestoreTrigger::autoSwitch});
}

void AppDelegate::startShortcutSwitch(const std::string& name) {
  (void)doRestore({.profile = name, .trigger = RestoreTrigger::manual});
}

std::shared_ptr<const std::vector<Profiles::Summary>> AppDelegate::completeProfileList() const {
  if (!isProfileListComplete) return nullptr;
  return Profiles::sharedCachedList();
}

// ---- Auto switch ----

void AppDelegate::onToggleAutoSwitch(const MenuItem&) {
  bool wasOn = automation->isAutoSwitchEnabled();
  automation->setAutoSwitchEnabled(!wasOn);
  if (wasOn) {
    Notifier::notify(text("Auto-Umschalten deaktiviert", "Auto switch disabled"), "");
  } else {
    Notifier::notify(text("Auto-Umschalten aktiviert", "Auto switch enabled"),
                     text("Profile werden je nach Zeit/Netzwerk automatisch gewechselt.",
                          "Profiles are switched automatically based on time/network."));
  }
  buildMenu();
}

std::optional<std::string> AppDelegate::promptText(const std::string& title, const std::string& message,
                                                   const std::string& defaultText) {
  auto field = std::make_shared<platform::TextField>(platform::Rect{0, 0, 240, 24});
  field->setStringValue(defaultText);
  platform::Alert alert{title, message, {"OK", text("Abbrechen", "Cancel")}, field};
  int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
  if (answer != platform::Alerts::firstButton) return std::nullopt;
  std::string entered = Text::trimmedSpacesAndTabs(field->stringValue());
  if (entered.empty()) return std::nullopt;
  return entered;
}

std::optional<std::string> AppDelegate::pickProfileName() {
  std::vector<std::string> names;
  for (const auto& profile : Profiles::cachedList()) names.push_back(profile.name);
  if (names.empty()) {
    Notifier::notify(text("Keine Profile", "No profiles"),
                     text("Bitte zuerst ein Profil anlegen.", "Please create a profile first."));
    return std::nullopt;
  }
  auto popup = std::make_shared<platform::PopUpButton>(platform::Rect{0, 0, 240, 26});
  popup->setItems(names);
  popup->selectIndex(0);
  platform::Alert alert{
      text("Profil wählen", "Choose profile"),
      text("Welches Profil soll dieser Regel zugeordnet werden?", "Which profile should be assigned to this rule?"),
      {"OK", text("Abbrechen", "Cancel")},
      popup};
  int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
  if (answer != platform::Alerts::firstButton) return std::nullopt;
  int selected = popup->selectedIndex();
  if (selected < 0 || selected >= static_cast<int>(popup->items().size())) return std::nullopt;
  return popup->items()[static_cast<std::size_t>(selected)];
}

void AppDelegate::onAddTimeRule(const MenuItem&) {
  auto entered = promptText(
      text("Zeitregel: Profil nach Uhrzeit laden", "Time rule: load profile by time of day"),
      text(
          "In welchem Zeitfenster soll ein Profil automatisch geladen werden?\nFormat HH:MM-HH:MM (z. B. 09:00-17:00):",
          "During which time window should a profile load automatically?\nFormat HH:MM-HH:MM (e.g. 09:00-17:00):"),
      "09:00-17:00");
  if (!entered) return;
  if (!Automation::isTimeWindow(*entered)) {
    Notifier::notify(text("Ungültig", "Invalid"), text("Format HH:MM-HH:MM erwartet.", "Expected format HH:MM-HH:MM."));
    return;
  }
  auto profile = pickProfileName();
  if (!profile) return;
  automation->addTimeRule(*entered, *profile);
  buildMenu();
}

void AppDelegate::onDeleteAutoSwitchRule(const MenuItem& sender) {
  const std::int64_t* index = sender.representedInteger();
  if (!index) return;
  automation->deleteRule(*index);
  buildMenu();
}

// ---- Global shortcuts ----

void AppDelegate::onToggleHotkeys(const MenuItem&) {
  bool wasOn = hotKeys->isEnabled();
  hotKeys->setEnabled(!wasOn);
  if (wasOn) {
    Notifier::notify(text("Kurzbefehle deaktiviert", "Shortcuts disabled"), "");
  } else {
    std::string symbol = currentHotkeySymbol();
    if (platform::Accessibility::shared().isProcessTrusted(true)) {
      Notifier::notify(text("Kurzbefehle aktiviert", "Shortcuts enabled"),
                       text(symbol + "1 bis " + symbol + "9 stellen die ersten 9 Profile wieder her.",
                            symbol + "1 to " + symbol + "9 restore the first 9 profiles."));
    } else {
      platform::Alert alert{
          text("Berechtigung erforderlich", "Permission required"),
          text("Damit die Kurzbefehle " + symbol +
                   "1–9 systemweit funktionieren, benötigt „Kivora“ die "
                   "Bedienungshilfen-Berechtigung.\n\nÖffne „Systemeinstellungen › Datenschutz & Sicherheit › "
                   "Bedienungshilfen“, aktiviere dort „Kivora“ und schalte die Kurzbefehle anschließend einmal aus und "
                   "wieder ein.",
               "For the shortcuts " + symbol +
                   "1–9 to work system-wide, “Kivora” needs the Accessibility "
                   "permission.\n\nOpen “System Settings › Privacy & Security › Accessibility”, enable “Kivora” there, "
                   "then turn the shortcuts off and on again."),
          {text("Systemeinstellungen öffnen", "Open System Settings"), text("Später", "Later")},
          nullptr};
      int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
      if (answer == platform::Alerts::firstButton)
        platform::Workspace::shared().openURL(Apps::accessibilitySettingsURL());
    }
  }
  buildMenu();
  refreshPermissions();  // the menu's line names accessibility while the shortcuts lack it
}

void AppDelegate::onSetHotkeyModifier(const MenuItem& sender) {
  const std::string* value = sender.representedString();
  if (!value) return;
  hotKeys->setModifier(*value);
  buildMenu();
}
