#include "WiFi.h"

#include <algorithm>
#include <string_view>

#include "Platform/Bundle.h"
#include "Platform/Programs.h"
#include "Platform/WiFiClient.h"
#include "Shell.h"
#include "Text.h"

namespace {

using platform::Program;
using platform::Programs;

constexpr double queryTimeout = 5;
constexpr double powerTimeout = 10;

// Everything after the first colon, colons inside kept.
std::string afterFirstColon(const std::string& text) {
  auto colon = text.find(':');
  return colon == std::string::npos ? "" : text.substr(colon + 1);
}

std::string runTool(Program program, const std::vector<std::string>& arguments, double timeout) {
  return Shell::run(Programs::shared().path(program), arguments, timeout).output;
}

}  // namespace

void LocationPermission::requestIfNeeded() {
  auto& bundle = platform::Bundle::shared();
  if (!bundle.bundleIdentifier()) return;
  if (!bundle.infoDictionaryString("NSLocationUsageDescription")) return;
  if (!manager) manager = platform::Location::shared().makeManager();
  if (manager->authorizationStatus() == platform::LocationAuthorization::notDetermined)
    manager->requestWhenInUseAuthorization();
}

bool LocationPermission::isRefused() {
  auto status =
      manager ? manager->authorizationStatus() : platform::Location::shared().makeManager()->authorizationStatus();
  return status == platform::LocationAuthorization::denied || status == platform::LocationAuthorization::restricted;
}

namespace WiFi {

LocationPermission& permission() {
  static LocationPermission shared;
  return shared;
}

std::optional<std::string> validSSID(const std::string& value) {
  std::string trimmed = Text::trimmedWhitespaceAndNewlines(value);
  if (trimmed.empty() || Text::lowercased(trimmed) == "<redacted>") return std::nullopt;
  return trimmed;
}

std::optional<std::string> currentSSID() {
  if (auto interface = platform::WiFiClient::shared().defaultInterface())
    if (auto ssid = interface->ssid())
      if (auto valid = validSSID(*ssid)) return valid;

  auto names = interfaceNames();
  if (names.empty()) names = parseWiFiDevices(runTool(Program::networksetup, {"-listallhardwareports"}, queryTimeout));
  if (names.empty()) names = {"en0", "en1"};

  for (const auto& name : names) {
    if (auto ssid = parseAirportNetwork(runTool(Program::networksetup, {"-getairportnetwork", name}, queryTimeout)))
      return ssid;
    if (auto ssid = parseIpconfigSummary(runTool(Program::ipconfig, {"getsummary", name}, queryTimeout))) return ssid;
  }
  return std::nullopt;
}

std::vector<std::string> interfaceNames() {
  std::vector<std::string> names;
  auto interfaces = platform::WiFiClient::shared().interfaces();
  if (!interfaces) return names;
  for (const auto& interface : *interfaces)
    if (auto name = interface->interfaceName()) names.push_back(*name);
  return names;
}

std::vector<std::string> knownNetworks() {
  std::vector<std::string> found;
  if (auto interface = platform::WiFiClient::shared().defaultInterface())
    if (auto profiles = interface->networkProfiles())
      for (const auto& profile : *profiles)
        if (profile.ssid)
          if (auto ssid = validSSID(*profile.ssid)) found.push_back(*ssid);

  if (found.empty())
    for (const auto& name : interfaceNames()) {
      auto listed = parsePreferredNetworks(
          runTool(Program::networksetup, {"-listpreferredwirelessnetworks", name}, queryTimeout));
      found.insert(found.end(), listed.begin(), listed.end());
    }

  std::vector<std::string> unique;
  for (auto& ssid : found)
    if (std::find(unique.begin(), unique.end(), ssid) == unique.end()) unique.push_back(std::move(ssid));
  return unique;
}

bool setPower(bool on) {
  auto interface = platform::WiFiClient::shared().defaultInterface();
  if (!interface) return false;
  if (interface->setPower(on)) {
    auto name = interface->interfaceName();
    if (!name) return false;
    runTool(Program::networksetup, {"-setairportpower", *name, on ? "on" : "off"}, powerTimeout);
  }
  return interface->powerOn() == on;
}

std::vector<std::string> parseWiFiDevices(const std::string& output) {
  std::vector<std::string> devices;
  for (const auto& block : Text::split(output, "Hardware Port:")) {
    if (block.find("Wi-Fi") == std::string::npos && block.find("AirPort") == std::string::npos) continue;
    for (const auto& line : Text::nonEmptyLines(block)) {
      std::string trimmed = Text::trimmedSpacesAndTabs(line);
      if (trimmed.starts_with("Device:"))
        devices.push_back(Text::trimmedSpacesAndTabs(std::string_view(trimmed).substr(7)));
    }
  }
  return devices;
}

std::optional<std::string> parseAirportNetwork(const std::string& output) {
  if (output.find(':') == std::string::npos) return std::nullopt;
  std::string lower = Text::lowercased(output);
  for (const char* refusal : {"not associated", "not a wi-fi interface", "error"})
    if (lower.find(refusal) != std::string::npos) return std::nullopt;
  return validSSID(afterFirstColon(output));
}

std::optional<std::string> parseIpconfigSummary(const std::string& output) {
  for (const auto& line : Text::nonEmptyLines(output)) {
    std::string trimmed = Text::trimmedSpacesAndTabs(line);
    if (!trimmed.starts_with("SSID :") && !trimmed.starts_with("SSID:")) continue;
    if (auto ssid = validSSID(afterFirstColon(trimmed))) return ssid;
  }
  return std::nullopt;
}

std::vector<std::string> parsePreferredNetworks(const std::string& output) {
  std::vector<std::string> networks;
  for (const auto& line : Text::nonEmptyLines(output))
    if (line.front() == '\t')
      if (auto ssid = validSSID(line)) networks.push_back(*ssid);
  return networks;
}

}  // namespace WiFi
