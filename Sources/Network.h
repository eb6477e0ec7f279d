#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JSONNumber.h"

// The kind of network a profile is bound to; stored in its settings as the raw value.
class NetworkMode {
 public:
  enum Case { none, wifi, ethernet, both };

  constexpr NetworkMode(Case value) : value_(value) {}
  // Lets a mode be switched over and compared with a case.
  constexpr operator Case() const { return value_; }

  // Every case, in declaration order (lists in the dialogs follow it).
  static const std::array<NetworkMode, 4>& allCases();

  // The case whose raw value is exactly `rawValue`.
  static std::optional<NetworkMode> fromRawValue(std::string_view rawValue);
  const std::string& rawValue() const;

  bool usesWiFi() const { return value_ == wifi || value_ == both; }

  // What the status menu shows beside a profile; "" for no binding.
  std::string menuLabel(const std::string& ssid) const;

  // A profile's effective binding, read from its "settings" object: a Wi-Fi
  // binding without an SSID counts for nothing, and settings with only an SSID
  // (written before the mode was stored) bind to Wi-Fi.
  static NetworkMode from(const JSON& settings);

 private:
  Case value_;
};

// ---------------------------------------------------------------------------
// Wired connection
// ---------------------------------------------------------------------------

// Whether a cable is plugged in, from the network configuration alone (no
// outside tools, so it is cheap enough for the main thread).
namespace Ethernet {

// BSD names of the enabled Ethernet services that are real cables (tethered
// phones and tablets are not), without duplicates, in the set's order.
std::vector<std::string> serviceInterfaces();
// True when one of those interfaces reports an active link.
bool isConnected();

}  // namespace Ethernet

// ---------------------------------------------------------------------------
// Wi-Fi switching
// ---------------------------------------------------------------------------

// A profile and the network it is bound to, for the auto-switch rules.
struct NetworkAssignment {
  std::string name;
  NetworkMode mode = NetworkMode::none;
  std::string ssid;
  bool operator==(const NetworkAssignment&) const = default;
};

// What a profile asks of Wi-Fi power: a cable profile turns it off while a
// cable is plugged in, a Wi-Fi profile turns it on.
namespace WiFiSwitch {

enum class Outcome { unchanged, wifiOn, wifiOff, keptNoCable, failed };
enum class FailoverAction { keepWatching, stopWatching, turnOnWiFi };

// The mode switching obeys: "both" stays "both" even without an SSID.
NetworkMode switchMode(const JSON& settings);
// The profile asks for switching: a boolean true and a mode other than none.
bool isEnabled(const JSON& settings);
// Blocking; runs on the restore queue.
Outcome apply(const JSON& settings, bool wifiOffByApp);

}  // namespace WiFiSwitch
