#include "Automation.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "LicenseText.h"
#include "Network.h"
#include "Notifier.h"
#include "Platform/Clock.h"
#include "Platform/WiFiClient.h"
#include "Text.h"
#include "WiFi.h"

using Localization::text;

namespace {

using JSONNumber::stringMember;

bool ruleHasString(const JSON& object, const char* key) {
  return JSONNumber::string_(JSONNumber::member(object, key)) != nullptr;
}

// An optional sign and one to nine digits, nothing else. The digit limit, not
// a range, bounds it: "0000000012" is refused.
std::optional<int> ruleDecimal(const std::string& text) {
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
std::optional<int> ruleMinutesOfTime(const std::string& time) {
  auto parts = Text::nonEmptyPieces(Text::trimmedSpacesAndTabs(time), ":");
  if (parts.size() != 2) return std::nullopt;
  auto hour = ruleDecimal(parts[0]), minute = ruleDecimal(parts[1]);
  if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

std::optional<std::pair<int, int>> ruleTimeWindow(const std::string& range) {
  auto parts = Text::nonEmptyPieces(range, "-");
  if (parts.size() != 2) return std::nullopt;
  auto start = ruleMinutesOfTime(parts[0]), end = ruleMinutesOfTime(parts[1]);
  if (!start || !end) return std::nullopt;
  return std::pair{*start, *end};
}

}  // namespace

Automation::Automation(AutomationDelegate& delegate, Config& config) : delegate_(delegate), config_(config) {}

Automation::~Automation() {
  if (autoSwitchTimer_) autoSwitchTimer_->invalidate();
  if (wifiFailoverTimer_) wifiFailoverTimer_->invalidate();
}

// ---- Wi-Fi switching and the cable watch ----

void Automation::wifiSwitchStarted() { ++wifiSwitchGeneration_; }

std::optional<std::string> Automation::handleWiFiSwitch(WiFiSwitch::Outcome outcome) {
  ++wifiSwitchGeneration_;
  switch (outcome) {
    case WiFiSwitch::Outcome::unchanged: return std::nullopt;
    case WiFiSwitch::Outcome::wifiOn: setWiFiOffByApp(false); return std::nullopt;
    case WiFiSwitch::Outcome::wifiOff:
      if (!config_.get(Settings::wifiOffByApp)) {
        config_.set(Settings::wifiOffByApp, true);
        config_.save();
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

void Automation::setWiFiOffByApp(bool value) {
  if (value != config_.get(Settings::wifiOffByApp)) {
    config_.set(Settings::wifiOffByApp, value);
    config_.save();
  }
  if (value) {
    startWiFiFailoverWatch();
    return;
  }
  if (wifiFailoverTimer_) wifiFailoverTimer_->invalidate();
  wifiFailoverTimer_.reset();
}

void Automation::startWiFiFailoverWatch() {
  if (wifiFailoverTimer_) return;
  wifiFailoverMissedChecks_ = 0;
  wifiFailoverTimer_ =
      platform::Dispatch::shared().scheduleTimer(3.0, true, [weak = weak_from_this()](platform::Timer&) {
        if (auto self = weak.lock()) self->wifiFailoverTick();
      });
  wifiFailoverTick();
}

void Automation::wifiFailoverTick() {
  if (isWiFiFailoverCheckRunning_) return;
  isWiFiFailoverCheckRunning_ = true;
  int missed = wifiFailoverMissedChecks_;
  std::uint64_t generation = wifiSwitchGeneration_;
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
      self->isWiFiFailoverCheckRunning_ = false;
      // A switch since the check began may have changed Wi-Fi: its answer is stale.
      if (self->wifiSwitchGeneration_ != generation) return;
      self->wifiFailoverMissedChecks_ = cable ? 0 : missed + 1;
      if (action == WiFiSwitch::FailoverAction::stopWatching) {
        self->setWiFiOffByApp(false);
      } else if (action == WiFiSwitch::FailoverAction::turnOnWiFi && switchedOn) {
        self->setWiFiOffByApp(false);
        Notifier::notify(text("WLAN wieder eingeschaltet", "Wi-Fi turned back on"),
                         text("Das Netzwerkkabel wurde getrennt.", "The network cable was disconnected."));
        if (self->isAutoSwitchEnabled()) {
          platform::Dispatch::shared().asyncAfterOnMain(15.0, [weak] {
            if (auto automation = weak.lock()) automation->autoSwitchTick();
          });
        }
      }
    });
  });
}

// ---- Auto switch ----

bool Automation::isAutoSwitchEnabled() const { return config_.get(Settings::autoSwitchEnabled); }

void Automation::setAutoSwitchEnabled(bool enabled) {
  config_.set(Settings::autoSwitchEnabled, enabled);
  config_.save();
  if (!enabled) {
    stopAutoSwitch();
    return;
  }
  lastAutoSwitch_.reset();
  startAutoSwitch();
}

void Automation::startAutoSwitch() {
  if (autoSwitchTimer_) autoSwitchTimer_->invalidate();
  autoSwitchTimer_ =
      platform::Dispatch::shared().scheduleTimer(60.0, true, [weak = weak_from_this()](platform::Timer&) {
        if (auto self = weak.lock()) self->autoSwitchTick();
      });
  WiFi::permission().requestIfNeeded();
  autoSwitchTick();
}

void Automation::stopAutoSwitch() {
  if (autoSwitchTimer_) autoSwitchTimer_->invalidate();
  autoSwitchTimer_.reset();
}

void Automation::profileListCompleted() {
  if (std::exchange(tickAfterListing_, false) && isAutoSwitchEnabled()) autoSwitchTick();
}

void Automation::forgetProfile(const std::string& name) {
  if (lastAutoSwitch_ == name) lastAutoSwitch_.reset();
}

void Automation::requireLocationPermission() {
  auto& permission = WiFi::permission();
  permission.requestIfNeeded();
  if (isLocationDenialExplained_ || !permission.isRefused()) return;
  isLocationDenialExplained_ = true;
  Notifier::notify(text("WLAN-Name nicht verfügbar", "Wi-Fi name unavailable"),
                   text("Ohne Ortungsdienste nennt macOS den WLAN-Namen nicht, WLAN-Regeln und -Profile greifen daher "
                        "nicht. Erlaube „Kivora“ unter „Systemeinstellungen › Datenschutz & Sicherheit › "
                        "Ortungsdienste“.",
                        "Without Location Services macOS does not reveal the Wi-Fi name, so Wi-Fi rules and profiles "
                        "cannot match. Allow “Kivora” under “System Settings › Privacy & Security › Location "
                        "Services”."));
}

bool Automation::timeInRange(const std::string& range, int nowMinutes) {
  auto window = ruleTimeWindow(range);
  if (!window) return false;
  auto [start, end] = *window;
  if (end >= start) return start <= nowMinutes && nowMinutes < end;
  return nowMinutes >= start || nowMinutes < end;
}

std::optional<std::string> Automation::timeRuleTarget(const std::vector<JSON>& rules, int nowMinutes) {
  for (const auto& rule : rules) {
    if (stringMember(rule, "type") != "time" || !ruleHasString(rule, "profile")) continue;
    if (timeInRange(stringMember(rule, "value"), nowMinutes)) return stringMember(rule, "profile");
  }
  return std::nullopt;
}

std::optional<std::string> Automation::networkTarget(const std::optional<std::string>& ssid, bool ethernetConnected,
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
      if (stringMember(rule, "type") == "wifi" && ruleHasString(rule, "profile") && ruleHasString(rule, "value") &&
          stringMember(rule, "value") == *ssid)
        return stringMember(rule, "profile");
  }
  return std::nullopt;
}

void Automation::switchTo(const std::string& target) {
  if (lastAutoSwitch_ == target) return;
  if (delegate_.startRuleSwitch(target)) lastAutoSwitch_ = target;
}

void Automation::autoSwitchTick() {
  if (isAutoSwitchCheckRunning_) return;
  // The network bindings come from the listing: the first tick waits for it.
  auto listed = delegate_.completeProfileList();
  if (!listed) {
    tickAfterListing_ = true;
    return;
  }
  const auto rules = config_.get(Settings::autoSwitchRules);
  std::vector<NetworkAssignment> bindings;
  for (const auto& profile : *listed)
    if (profile.networkMode != NetworkMode::none)
      bindings.push_back({profile.name, profile.networkMode, profile.wifiSSID});

  bool needsWiFi =
      std::any_of(rules.begin(), rules.end(), [](const JSON& r) { return stringMember(r, "type") == "wifi"; }) ||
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

  if (auto target = timeRuleTarget(rules, nowMinutes)) {
    if (!Profiles::exists(*target)) {
      lastAutoSwitch_.reset();
      return;
    }
    switchTo(*target);
    return;
  }
  if (!needsWiFi && !needsCable) {
    lastAutoSwitch_.reset();
    return;
  }

  isAutoSwitchCheckRunning_ = true;
  platform::Dispatch::shared()
      .global(platform::QoS::utility)
      .async([weak = weak_from_this(), needsWiFi, needsCable, bindings, rules] {
        std::optional<std::string> ssid = needsWiFi ? WiFi::currentSSID() : std::nullopt;
        bool cable = needsCable && Ethernet::isConnected();
        platform::Dispatch::shared().main().async([weak, ssid, cable, bindings, rules] {
          auto self = weak.lock();
          if (!self) return;
          self->isAutoSwitchCheckRunning_ = false;
          if (!self->isAutoSwitchEnabled()) return;
          auto target = networkTarget(ssid, cable, bindings, rules);
          if (target && Profiles::exists(*target)) self->switchTo(*target);
          else self->lastAutoSwitch_.reset();
        });
      });
}

// ---- Stored rules ----

bool Automation::isTimeWindow(const std::string& range) { return ruleTimeWindow(range).has_value(); }

void Automation::addTimeRule(const std::string& range, const std::string& profile) {
  auto rules = config_.elements(Settings::autoSwitchRules);
  rules.push_back(JSON{{"type", "time"}, {"value", range}, {"profile", profile}});
  config_.set(Settings::autoSwitchRules, rules);
  config_.save();
}

void Automation::deleteRule(std::int64_t index) {
  // The index counts every stored element, so malformed ones stay where they are.
  auto rules = config_.elements(Settings::autoSwitchRules);
  if (index >= 0 && index < static_cast<std::int64_t>(rules.size()) && rules[index].is_object()) {
    rules.erase(rules.begin() + index);
    config_.set(Settings::autoSwitchRules, rules);
    config_.save();
  }
}
