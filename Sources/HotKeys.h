#pragma once

// HotKeys: the global shortcuts, a modifier and 1 to 9 on the top row, that
// switch to the first nine profiles in the order the menu numbers them. Owns
// the key monitor; the modifier is read from the configuration at each press,
// so a change needs no new monitor. Main thread. The owner outlives the part
// and is reached only through HotKeysDelegate.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Config.h"
#include "Profiles.h"
#include "Platform/Events.h"

// What the shortcuts need from their owner. Main thread.
class HotKeysDelegate {
 public:
  virtual ~HotKeysDelegate() = default;
  // Starts a switch to `name` as one by hand (notified, marked active).
  virtual void startShortcutSwitch(const std::string& name) = 0;
  // The profiles of the last listing; null until a listing has read every
  // profile file, since the menu's numbers would have gaps.
  virtual std::shared_ptr<const std::vector<Profiles::Summary>> completeProfileList() const = 0;
};

class HotKeys : public std::enable_shared_from_this<HotKeys> {
 public:
  HotKeys(HotKeysDelegate& delegate, Config& config);
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // Key code of each top-row digit 1 to 9, to the profile's index.
  static const std::map<std::uint16_t, int>& digitKeycodes();
  // "⌘⌃" for the stored modifier; an unknown one works as Command and Control.
  std::string currentHotkeySymbol() const;

  bool isEnabled() const;
  // Stores the setting and starts or stops the monitor.
  void setEnabled(bool enabled);
  // Stores the modifier; a running monitor is started again.
  void setModifier(const std::string& value);

  void startHotkeys();
  void stopHotkeys();
  bool isMonitoring() const { return hotkeyMonitor_.has_value(); }

 private:
  HotKeysDelegate& delegate_;
  Config& config_;
  std::optional<platform::Events::MonitorToken> hotkeyMonitor_;
};
