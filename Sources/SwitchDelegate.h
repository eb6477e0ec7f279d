#pragma once

#include <optional>
#include <string>

#include "Network.h"

// What the switch coordinator needs from its owner, and all it may call back.
// Main thread only.
class SwitchDelegate {
 public:
  virtual ~SwitchDelegate() = default;

  // The profile marked active; absent for none.
  virtual std::optional<std::string> activeProfileName() const = 0;
  virtual void markActiveProfile(std::optional<std::string> name) = 0;
  // A switch started or ended, or what can be undone changed: the menu and
  // the widget show it.
  virtual void switchStateChanged() = 0;
  // What the app is busy with, one line each; empty when idle. Shown at the status item.
  virtual void showBusy(const std::string& toolTip) = 0;
  // A switch is about to set Wi-Fi; a cable check that runs meanwhile must not act.
  virtual void wifiSwitchStarting() = 0;
  // How the switch set Wi-Fi; returns the warning its notification carries.
  virtual std::optional<std::string> wifiSwitched(WiFiSwitch::Outcome outcome) = 0;
  // A switch may have met a refused permission on the way: ask again.
  virtual void permissionsMayHaveChanged() = 0;
};
