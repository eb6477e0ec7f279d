#pragma once

// Automation: the switches nobody asked for at the moment they happen. It owns
// the auto-switch timer and its tick (time rules first, then the network: cable
// and Wi-Fi bindings of the profiles, then Wi-Fi rules), the memory of what the
// rules last switched to, the one-time explanation of a refused location
// permission, the rules' stored list, and the cable watch that gives Wi-Fi back
// when the app turned it off and the cable goes away.
//
// Main thread. The network checks run on the utility queue and hand plain
// values back to the main queue. The owner outlives the part and is reached
// only through AutomationDelegate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Config.h"
#include "Network.h"
#include "Profiles.h"
#include "Platform/Dispatch.h"

// What the automation needs from its owner. Main thread.
class AutomationDelegate {
 public:
  virtual ~AutomationDelegate() = default;
  // Starts a switch to `name` as a rule makes it (notified, marked active);
  // false when another switch is in progress.
  virtual bool startRuleSwitch(const std::string& name) = 0;
  // The profiles of the last listing; null until a listing has read every
  // profile file, since the network bindings would have gaps.
  virtual std::shared_ptr<const std::vector<Profiles::Summary>> completeProfileList() const = 0;
};

class Automation : public std::enable_shared_from_this<Automation> {
 public:
  Automation(AutomationDelegate& delegate, Config& config);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // ---- Auto switch ----
  bool isAutoSwitchEnabled() const;
  // Stores the setting, then starts the timer (forgetting the last target) or stops it.
  void setAutoSwitchEnabled(bool enabled);
  // A tick now and one a minute.
  void startAutoSwitch();
  void stopAutoSwitch();
  void autoSwitchTick();
  // The profile listing has read every file: a tick that waited for it runs.
  void profileListCompleted();

  // What the rules last switched to: they do not switch there again until
  // another target, or none, matched.
  const std::optional<std::string>& lastAutoSwitch() const { return lastAutoSwitch_; }
  void setLastAutoSwitch(std::optional<std::string> target) { lastAutoSwitch_ = std::move(target); }
  // A deleted profile is no longer the last target.
  void forgetProfile(const std::string& name);

  // Rules or profiles need the Wi-Fi name: asks for the location permission
  // while undecided and explains a refusal once.
  void requireLocationPermission();

  // ---- Stored rules ----
  // "HH:MM-HH:MM", the form a time rule stores.
  static bool isTimeWindow(const std::string& range);
  void addTimeRule(const std::string& range, const std::string& profile);
  // `index` counts every stored element, malformed ones included.
  void deleteRule(std::int64_t index);

  // ---- The rules as pure functions ----
  // The end is excluded; a window whose end is before its start spans midnight.
  static bool timeInRange(const std::string& range, int nowMinutes);
  static std::optional<std::string> timeRuleTarget(const std::vector<JSON>& rules, int nowMinutes);
  // Cable (a cable profile, then one for both) before Wi-Fi (a Wi-Fi profile,
  // then one for both, then a Wi-Fi rule).
  static std::optional<std::string> networkTarget(const std::optional<std::string>& ssid, bool ethernetConnected,
                                                  const std::vector<NetworkAssignment>& profiles,
                                                  const std::vector<JSON>& rules);

  // ---- Wi-Fi switching and the cable watch ----
  // A switch that may change Wi-Fi has started: a cable check running now is stale.
  void wifiSwitchStarted();
  // Takes in what a switch did to Wi-Fi; the warning for its notification, if any.
  std::optional<std::string> handleWiFiSwitch(WiFiSwitch::Outcome outcome);
  // Stores whether the app owes Wi-Fi back; owing starts the watch, not owing ends it.
  void setWiFiOffByApp(bool value);
  // A check every three seconds; at the fourth in a row without a cable Wi-Fi goes back on.
  void startWiFiFailoverWatch();
  void wifiFailoverTick();
  bool isWatchingCable() const { return wifiFailoverTimer_ != nullptr; }
  int missedCableChecks() const { return wifiFailoverMissedChecks_; }

 private:
  void switchTo(const std::string& target);

  AutomationDelegate& delegate_;
  Config& config_;
  std::shared_ptr<platform::Timer> autoSwitchTimer_;
  std::optional<std::string> lastAutoSwitch_;
  bool isAutoSwitchCheckRunning_ = false;
  // The first tick came before the listing had read every profile.
  bool tickAfterListing_ = false;
  std::shared_ptr<platform::Timer> wifiFailoverTimer_;
  bool isWiFiFailoverCheckRunning_ = false;
  int wifiFailoverMissedChecks_ = 0;
  // The user was told once that Wi-Fi rules cannot match without the location permission.
  bool isLocationDenialExplained_ = false;
  // Bumped by every Wi-Fi switch; a cable check acts only if none happened while it ran.
  std::uint64_t wifiSwitchGeneration_ = 0;
};
