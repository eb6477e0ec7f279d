#include "WiFi.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string_view>

#include "Platform/Bundle.h"
#include "Platform/Programs.h"
#include "Platform/WiFiClient.h"
#include "Shell.h"

namespace {

using platform::Program;
using platform::Programs;

constexpr double queryTimeout = 5;
constexpr double powerTimeout = 10;

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string trimSpacesAndTabs(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// One UTF-8 code point at `at`, with its length; a malformed byte reads as U+FFFD of length 1.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t count = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  length = 1;
  if (count == 0 || at + count > text.size()) return 0xFFFD;
  char32_t value = count == 1 ? lead : lead & (0x7F >> count);
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  length = count;
  return value;
}

// Trims Unicode white space and line separators at both ends.
std::string trimWhitespaceAndNewlines(std::string_view text) {
  std::size_t begin = text.size(), end = 0;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    if (u_isUWhiteSpace(static_cast<UChar32>(codePointAt(text, at, length)))) continue;
    begin = std::min(begin, at);
    end = at + length;
  }
  if (begin >= end) return "";
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  for (auto& line : split(text, "\n"))
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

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

namespace WiFi {

LocationPermission& permission() {
  static LocationPermission shared;
  return shared;
}

std::optional<std::string> validSSID(const std::string& value) {
  std::string trimmed = trimWhitespaceAndNewlines(value);
  if (trimmed.empty() || lowercased(trimmed) == "<redacted>") return std::nullopt;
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
    if (auto ssid = parseIpconfigSummary(runTool(Program::ipconfig, {"getsummary", name}, queryTimeout)))
      return ssid;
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
  for (const auto& block : split(output, "Hardware Port:")) {
    if (block.find("Wi-Fi") == std::string::npos && block.find("AirPort") == std::string::npos) continue;
    for (const auto& line : nonEmptyLines(block)) {
      std::string trimmed = trimSpacesAndTabs(line);
      if (startsWith(trimmed, "Device:")) devices.push_back(trimSpacesAndTabs(std::string_view(trimmed).substr(7)));
    }
  }
  return devices;
}

std::optional<std::string> parseAirportNetwork(const std::string& output) {
  if (output.find(':') == std::string::npos) return std::nullopt;
  std::string lower = lowercased(output);
  for (const char* refusal : {"not associated", "not a wi-fi interface", "error"})
    if (lower.find(refusal) != std::string::npos) return std::nullopt;
  return validSSID(afterFirstColon(output));
}

std::optional<std::string> parseIpconfigSummary(const std::string& output) {
  for (const auto& line : nonEmptyLines(output)) {
    std::string trimmed = trimSpacesAndTabs(line);
    if (!startsWith(trimmed, "SSID :") && !startsWith(trimmed, "SSID:")) continue;
    if (auto ssid = validSSID(afterFirstColon(trimmed))) return ssid;
  }
  return std::nullopt;
}

std::vector<std::string> parsePreferredNetworks(const std::string& output) {
  std::vector<std::string> networks;
  for (const auto& line : nonEmptyLines(output))
    if (line.front() == '\t')
      if (auto ssid = validSSID(line)) networks.push_back(*ssid);
  return networks;
}

}  // namespace WiFi
