// The controller's automation: Wi-Fi switching with the cable watch, the
// auto-switch rules by time and network, and the global shortcuts.
#include <ctime>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Network.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Clock.h"
#include "Platform/Views.h"
#include "Platform/WiFiClient.h"
#include "Profiles.h"
#include "Text.h"
#include "WiFi.h"

using Localization::text;
using platform::MenuItem;

namespace {

using JSONNumber::stringMember;

bool isStringMember(const JSON& object, const char* key) {
  return JSONNumber::string_(JSONNumber::member(object, key)) != nullptr;
}

// An optional sign and one to nine digits, nothing else. The digit limit, not
// a range, bounds it: "0000000012" is refused.
std::optional<int> decimal(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 9) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// "H:MM" or "HH:MM" as minutes since midnight.
std::optional<int> minutesOfTime(const std::string& time) {
  auto parts = Text::nonEmptyPieces(Text::trimmedSpacesAndTabs(time), ":");
  if (parts.size() != 2) return std::nullopt;
  auto hour = decimal(parts[0]), minute = decimal(parts[1]);
  if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

std::optional<std::pair<int, int>> timeWindow(const std::string& range) {
  auto parts = Text::nonEmptyPieces(range, "-");
  if (parts.size() != 2) return std::nullopt;
  auto start = minutesOfTime(parts[0]), end = minutesOfTime(parts[1]);
  if (!start || !end) return std::nullopt;
  return std::pair{*start, *end};
}

struct Modifier {
  const char* value;
  const char* symbol;
  std::uint64_t flags;
};

constexpr Modifier modifierTable[] = {
    {"cmd_ctrl", "⌘⌃", platform::commandKey | platform::controlKey},
    {"ctrl", "⌃", platform::controlKey},
    {"opt_cmd", "⌥⌘", platform::optionKey | platform::commandKey},
    {"ctrl_shift", "⌃⇧", platform::controlKey | platform::shiftKey},
};

// Unknown values work as Command and Control.
const Modifier& modifierFor(const std::string& value) {
  for (const auto& modifier : modifierTable)
    if (value == modifier.value) return modifier;
  return modifierTable[0];
}

}  // namespace

// ---- Wi-Fi switching and the cable watch ----

std::optional<std::string> AppDelegate::handleWiFiSwitch(WiFiSwitch::Outcome outcome) {
  ++wifiSwitchGeneration;
  switch (outcome) {
    case WiFiSwitch::Outcome::unchanged:
      return std::nullopt;
    case WiFiSwitch::Outcome::wifiOn:
      setWiFiOffByApp(false);
      return std::nullopt;
    case WiFiSwitch::Outcome::wifiOff:
      if (!config.get(Settings::wifiOffByApp)) {
        config.set(Settings::wifiOffByApp, true);
        config.save();
      }
      startWiFiFailoverWatch();
      return std::nullopt;
    case WiFiSwitch::Outcome::keptNoCable:
      setWiFiOffByApp(false);
      return text("Kein Netzwerkkabel verbunden – WLAN bleibt eingeschaltet.",
                  "No network cable connected – Wi-Fi stays on.");
    case WiFiSwitch::Outcome::failed:
      return text("WLAN konnte nicht umgeschaltet werden.", "Wi-Fi could not be switched.");
  }
  return std::nullopt;
}

void AppDelegate::setWiFiOffByApp(bool value) {
  if (value != config.get(Settings::wifiOffByApp)) {
    config.set(Settings::wifiOffByApp, value);
    config.save();
  }
  if (value) {
    startWiFiFailoverWatch();
    return;
  }
  if (wifiFailoverTimer) wifiFailoverTimer->invalidate();
  wifiFailoverTimer.reset();
}

void AppDelegate::startWiFiFailoverWatch() {
  if (wifiFailoverTimer) return;
  wifiFailoverMissedChecks = 0;
  wifiFailoverTimer = platform::Dispatch::shared().scheduleTimer(3.0, true, [weak = weak_from_this()](platform::Timer&) {
    if (auto self = weak.lock()) self->wifiFailoverTick();
  });
  wifiFailoverTick();
}

void AppDelegate::wifiFailoverTick() {
  if (isWiFiFailoverCheckRunning) return;
  isWiFiFailoverCheckRunning = true;
  int missed = wifiFailoverMissedChecks;
  std::uint64_t generation = wifiSwitchGeneration;
  platform::Dispatch::shared().global(platform::QoS::utility).async([weak = weak_from_this(), missed, generation] {
    bool cable = Ethernet::isConnected();
    auto* client = platform::WiFiClient::installed();
    auto interface = client ? client->defaultInterface() : nullptr;
    bool wifiOn = interface && interface->powerOn();
    auto action = WiFiSwitch::FailoverAction::keepWatching;
    bool switchedOn = false;
    if (wifiOn) {
      action = WiFiSwitch::FailoverAction::stopWatching;
    } else if (!cable && missed + 1 >= 4) {
      action = WiFiSwitch::FailoverAction::turnOnWiFi;
      switchedOn = WiFi::setPower(true);
    }
    platform::Dispatch::shared().main().async([weak, missed, generation, cable, action, switchedOn] {
      auto self = weak.lock();
      if (!self) return;
      self->isWiFiFailoverCheckRunning = false;
      // A switch since the check began may have changed Wi-Fi: its answer is stale.
      if (self->wifiSwitchGeneration != generation) return;
      self->wifiFailoverMissedChecks = cable ? 0 : missed + 1;
      if (action == WiFiSwitch::FailoverAction::stopWatching) {
        self->setWiFiOffByApp(false);
      } else if (action == WiFiSwitch::FailoverAction::turnOnWiFi && switchedOn) {
        self->setWiFiOffByApp(false);
        Notifier::notify(text("WLAN wieder eingeschaltet", "Wi-Fi turned back on"),
                         text("Das Netzwerkkabel wurde getrennt.", "The network cable was disconnected."));
        if (self->config.get(Settings::autoSwitchEnabled)) {
          platform::Dispatch::shared().asyncAfterOnMain(15.0, [weak] {
            if (auto controller = weak.lock()) controller->autoSwitchTick();
          });
        }
      }
    });
  });
}

// ---- Auto switch ----

void AppDelegate::startAutoSwitch() {
  if (autoSwitchTimer) autoSwitchTimer->invalidate();
  autoSwitchTimer = platform::Dispatch::shared().scheduleTimer(60.0, true, [weak = weak_from_this()](platform::Timer&) {
    if (auto self = weak.lock()) self->autoSwitchTick();
  });
  WiFi::permission().requestIfNeeded();
  autoSwitchTick();
}

void AppDelegate::requireLocationPermission() {
  auto& permission = WiFi::permission();
  permission.requestIfNeeded();
  if (isLocationDenialExplained || !permission.isRefused()) return;
  isLocationDenialExplained = true;
  Notifier::notify(text("WLAN-Name nicht verfügbar", "Wi-Fi name unavailable"),
                   text("Ohne Ortungsdienste nennt macOS den WLAN-Namen nicht, WLAN-Regeln und -Profile greifen daher "
                        "nicht. Erlaube „Kivora“ unter „Systemeinstellungen › Datenschutz & Sicherheit › "
                        "Ortungsdienste“.",
                        "Without Location Services macOS does not reveal the Wi-Fi name, so Wi-Fi rules and profiles "
                        "cannot match. Allow “Kivora” under “System Settings › Privacy & Security › Location "
                        "Services”."));
}

bool AppDelegate::timeInRange(const std::string& range, int nowMinutes) {
  auto window = timeWindow(range);
  if (!window) return false;
  auto [start, end] = *window;
  if (end >= start) return start <= nowMinutes && nowMinutes < end;
  return nowMinutes >= start || nowMinutes < end;
}

std::optional<std::string> AppDelegate::timeRuleTarget(const std::vector<JSON>& rules, int nowMinutes) {
  for (const auto& rule : rules) {
    if (stringMember(rule, "type") != "time" || !isStringMember(rule, "profile")) continue;
    if (timeInRange(stringMember(rule, "value"), nowMinutes)) return stringMember(rule, "profile");
  }
  return std::nullopt;
}

std::optional<std::string> AppDelegate::networkTarget(const std::optional<std::string>& ssid, bool ethernetConnected,
                                                      const std::vector<NetworkAssignment>& profiles,
                                                      const std::vector<JSON>& rules) {
  auto first = [&](auto matches) -> std::optional<std::string> {
    for (const auto& profile : profiles)
      if (matches(profile)) return profile.name;
    return std::nullopt;
  };
  if (ethernetConnected) {
    if (auto cable = first([](const NetworkAssignment& p) { return p.mode == NetworkMode::ethernet; })) return cable;
    if (auto both = first([](const NetworkAssignment& p) { return p.mode == NetworkMode::both; })) return both;
  }
  if (ssid && !ssid->empty()) {
    if (auto wifi = first([&](const NetworkAssignment& p) { return p.mode == NetworkMode::wifi && p.ssid == *ssid; }))
      return wifi;
    if (auto both = first([&](const NetworkAssignment& p) { return p.mode == NetworkMode::both && p.ssid == *ssid; }))
      return both;
    for (const auto& rule : rules)
      if (stringMember(rule, "type") == "wifi" && isStringMember(rule, "profile") && isStringMember(rule, "value") &&
          stringMember(rule, "value") == *ssid)
        return stringMember(rule, "profile");
  }
  return std::nullopt;
}

void AppDelegate::autoSwitchTick() {
  if (isAutoSwitchCheckRunning) return;
  // The network bindings come from the listing: the first tick waits for it.
  if (!isProfileListComplete) {
    autoSwitchAfterListing_ = true;
    return;
  }
  const auto rules = config.get(Settings::autoSwitchRules);
  std::vector<NetworkAssignment> bindings;
  for (const auto& profile : Profiles::cachedList())
    if (profile.networkMode != NetworkMode::none) bindings.push_back({profile.name, profile.networkMode, profile.wifiSSID});

  bool needsWiFi = std::any_of(rules.begin(), rules.end(), [](const JSON& r) { return stringMember(r, "type") == "wifi"; }) ||
                   std::any_of(bindings.begin(), bindings.end(), [](const NetworkAssignment& b) { return b.mode.usesWiFi(); });
  bool needsCable = std::any_of(bindings.begin(), bindings.end(), [](const NetworkAssignment& b) {
    return b.mode == NetworkMode::ethernet || b.mode == NetworkMode::both;
  });
  if (rules.empty() && !needsWiFi && !needsCable) return;
  if (needsWiFi) requireLocationPermission();

  std::time_t now = static_cast<std::time_t>(platform::Clock::shared().now());
  std::tm local{};
  localtime_r(&now, &local);
  int nowMinutes = local.tm_hour * 60 + local.tm_min;

  auto switchTo = [this](const std::string& target) {
    if (lastAutoSwitch == target) return;
    if (doRestore(target, RestoreTrigger::autoSwitch, true, true, false)) lastAutoSwitch = target;
  };

  if (auto target = timeRuleTarget(rules, nowMinutes)) {
    if (!Profiles::exists(*target)) {
      lastAutoSwitch.reset();
      return;
    }
    switchTo(*target);
    return;
  }
  if (!needsWiFi && !needsCable) {
    lastAutoSwitch.reset();
    return;
  }

  isAutoSwitchCheckRunning = true;
  platform::Dispatch::shared().global(platform::QoS::utility).async(
      [weak = weak_from_this(), needsWiFi, needsCable, bindings, rules] {
        std::optional<std::string> ssid = needsWiFi ? WiFi::currentSSID() : std::nullopt;
        bool cable = needsCable && Ethernet::isConnected();
        platform::Dispatch::shared().main().async([weak, ssid, cable, bindings, rules] {
          auto self = weak.lock();
          if (!self) return;
          self->isAutoSwitchCheckRunning = false;
          if (!self->config.get(Settings::autoSwitchEnabled)) return;
          auto target = networkTarget(ssid, cable, bindings, rules);
          if (target && Profiles::exists(*target)) {
            if (self->lastAutoSwitch == *target) return;
            if (self->doRestore(*target, RestoreTrigger::autoSwitch, true, true, false)) self->lastAutoSwitch = *target;
          } else {
            self->lastAutoSwitch.reset();
          }
        });
      });
}

void AppDelegate::onToggleAutoSwitch(const MenuItem&) {
  bool wasOn = config.get(Settings::autoSwitchEnabled);
  config.set(Settings::autoSwitchEnabled, !wasOn);
  config.save();
  if (wasOn) {
    if (autoSwitchTimer) autoSwitchTimer->invalidate();
    autoSwitchTimer.reset();
    Notifier::notify(text("Auto-Umschalten deaktiviert", "Auto switch disabled"), "");
  } else {
    lastAutoSwitch.reset();
    startAutoSwitch();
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
  platform::Alert alert{text("Profil wählen", "Choose profile"),
                        text("Welches Profil soll dieser Regel zugeordnet werden?",
                             "Which profile should be assigned to this rule?"),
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
      text("In welchem Zeitfenster soll ein Profil automatisch geladen werden?\nFormat HH:MM-HH:MM (z. B. 09:00-17:00):",
           "During which time window should a profile load automatically?\nFormat HH:MM-HH:MM (e.g. 09:00-17:00):"),
      "09:00-17:00");
  if (!entered) return;
  if (!timeWindow(*entered)) {
    Notifier::notify(text("Ungültig", "Invalid"), text("Format HH:MM-HH:MM erwartet.", "Expected format HH:MM-HH:MM."));
    return;
  }
  auto profile = pickProfileName();
  if (!profile) return;
  auto rules = config.elements(Settings::autoSwitchRules);
  rules.push_back(JSON{{"type", "time"}, {"value", *entered}, {"profile", *profile}});
  config.set(Settings::autoSwitchRules, rules);
  config.save();
  buildMenu();
}

void AppDelegate::onDeleteAutoSwitchRule(const MenuItem& sender) {
  const std::int64_t* index = sender.representedInteger();
  if (!index) return;
  // The index counts every stored element, so malformed ones stay where they are.
  auto rules = config.elements(Settings::autoSwitchRules);
  if (*index >= 0 && *index < static_cast<std::int64_t>(rules.size()) && rules[*index].is_object()) {
    rules.erase(rules.begin() + *index);
    config.set(Settings::autoSwitchRules, rules);
    config.save();
  }
  buildMenu();
}

// ---- Global shortcuts ----

const std::map<std::uint16_t, int>& AppDelegate::digitKeycodes() {
  static const std::map<std::uint16_t, int> codes{{18, 0}, {19, 1}, {20, 2}, {21, 3}, {23, 4},
                                                   {22, 5}, {26, 6}, {28, 7}, {25, 8}};
  return codes;
}

std::string AppDelegate::currentHotkeySymbol() const {
  return modifierFor(config.get(Settings::hotkeyModifier)).symbol;
}

void AppDelegate::startHotkeys() {
  stopHotkeys();
  constexpr std::uint64_t relevant = platform::shiftKey | platform::controlKey | platform::optionKey | platform::commandKey;
  hotkeyMonitor = platform::Events::shared().addGlobalKeyDownMonitor([weak = weak_from_this()](const platform::KeyEvent& event) {
    auto self = weak.lock();
    if (!self) return;
    const Modifier& required = modifierFor(self->config.get(Settings::hotkeyModifier));
    if ((event.modifierFlags & relevant) != required.flags) return;
    auto code = digitKeycodes().find(event.keyCode);
    if (code == digitKeycodes().end()) return;
    // The numbers the menu shows, which a list with gaps does not have yet.
    if (!self->isProfileListComplete) return;
    auto profiles = Profiles::cachedList();
    if (static_cast<std::size_t>(code->second) >= profiles.size()) return;
    platform::Dispatch::shared().main().async([weak, name = profiles[static_cast<std::size_t>(code->second)].name] {
      if (auto controller = weak.lock()) controller->doRestore(name, RestoreTrigger::manual, true, true, false);
    });
  });
}

void AppDelegate::stopHotkeys() {
  if (hotkeyMonitor) platform::Events::shared().removeMonitor(*hotkeyMonitor);
  hotkeyMonitor.reset();
}

void AppDelegate::onToggleHotkeys(const MenuItem&) {
  bool wasOn = config.get(Settings::hotkeysEnabled);
  config.set(Settings::hotkeysEnabled, !wasOn);
  config.save();
  stopHotkeys();
  if (wasOn) {
    Notifier::notify(text("Kurzbefehle deaktiviert", "Shortcuts disabled"), "");
  } else {
    startHotkeys();
    std::string symbol = currentHotkeySymbol();
    if (platform::Accessibility::shared().isProcessTrusted(true)) {
      Notifier::notify(text("Kurzbefehle aktiviert", "Shortcuts enabled"),
                       text(symbol + "1 bis " + symbol + "9 stellen die ersten 9 Profile wieder her.",
                            symbol + "1 to " + symbol + "9 restore the first 9 profiles."));
    } else {
      platform::Alert alert{
          text("Berechtigung erforderlich", "Permission required"),
          text("Damit die Kurzbefehle " + symbol + "1–9 systemweit funktionieren, benötigt „Kivora“ die "
               "Bedienungshilfen-Berechtigung.\n\nÖffne „Systemeinstellungen › Datenschutz & Sicherheit › "
               "Bedienungshilfen“, aktiviere dort „Kivora“ und schalte die Kurzbefehle anschließend einmal aus und "
               "wieder ein.",
               "For the shortcuts " + symbol + "1–9 to work system-wide, “Kivora” needs the Accessibility "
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
  config.set(Settings::hotkeyModifier, *value);
  config.save();
  if (config.get(Settings::hotkeysEnabled)) startHotkeys();
  buildMenu();
}
