#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/LocationManager.h"

// Asks once per process for the location permission the platform wants
// before it reveals network names.
class LocationPermission {
 public:
  // Main thread. Outside an application bundle, or without a usage
  // description in the bundle, the platform would refuse, so nothing is asked.
  void requestIfNeeded();
  // The user or a policy refused it: network names stay hidden.
  bool isRefused();

  // Absent until the first request, then kept so the dialog can stay up.
  std::shared_ptr<platform::LocationManager> manager;
};

// Wi-Fi queries: the wireless framework first, the command-line tools where it
// gives nothing. Nothing is cached. Every SSID returned has passed validSSID.
// The tool-backed calls block for seconds and belong on background queues.
namespace WiFi {

// The process's one permission object, created at first use.
LocationPermission& permission();

// The joined network, or nothing.
std::optional<std::string> currentSSID();
// The Wi-Fi interfaces the framework knows, in its order; empty means no Wi-Fi hardware.
std::vector<std::string> interfaceNames();
// The remembered networks without duplicates, in first-seen order.
std::vector<std::string> knownNetworks();
// True when the power state equals `on` afterwards.
bool setPower(bool on);

// Trimmed of whitespace and newlines; nothing when empty or the privacy placeholder.
std::optional<std::string> validSSID(const std::string& value);

// Parsers of the tools' output; they return nothing for what they cannot read.
std::vector<std::string> parseWiFiDevices(const std::string& output);
std::optional<std::string> parseAirportNetwork(const std::string& output);
std::optional<std::string> parseIpconfigSummary(const std::string& output);
// Duplicates are kept.
std::vector<std::string> parsePreferredNetworks(const std::string& output);

}  // namespace WiFi
