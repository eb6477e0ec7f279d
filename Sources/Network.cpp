#include "Network.h"

#include <algorithm>

#include "LicenseText.h"
#include "Platform/NetworkConfiguration.h"
#include "Text.h"

const std::array<NetworkMode, 4>& NetworkMode::allCases() {
  static const std::array<NetworkMode, 4> cases{none, wifi, ethernet, both};
  return cases;
}

const std::string& NetworkMode::rawValue() const {
  static const std::array<std::string, 4> raw{"none", "wifi", "ethernet", "both"};
  return raw[static_cast<size_t>(value_)];
}

std::optional<NetworkMode> NetworkMode::fromRawValue(std::string_view rawValue) {
  for (NetworkMode mode : allCases())
    if (mode.rawValue() == rawValue) return mode;
  return std::nullopt;
}

std::string NetworkMode::menuLabel(const std::string& ssid) const {
  const std::string cable = "🔌 " + Localization::text("Kabel", "Cable");
  switch (value_) {
    case none: return "";
    case wifi: return "📶 " + ssid;
    case ethernet: return cable;
    case both: return "📶 " + ssid + " / " + cable;
  }
  return "";
}

NetworkMode NetworkMode::from(const JSON& settings) {
  bool hasSSID = !Text::trimmedWhitespaceAndNewlines(JSONNumber::stringMember(settings, "wifi_ssid")).empty();
  auto stated = fromRawValue(JSONNumber::stringMember(settings, "network_mode"));
  if (!stated) return hasSSID ? wifi : none;
  switch (*stated) {
    case none: return none;
    case wifi: return hasSSID ? wifi : none;
    case ethernet: return ethernet;
    case both: return hasSSID ? both : ethernet;
  }
  return none;
}

// ---------------------------------------------------------------------------
// Wired connection
// ---------------------------------------------------------------------------

namespace Ethernet {

namespace {

constexpr const char* clientName = "Kivora";

bool isTetheredDevice(const std::string& displayName) {
  std::string lower = Text::lowercased(displayName);
  return lower.find("iphone") != std::string::npos || lower.find("ipad") != std::string::npos;
}

// Only a boolean "Active" in a non-empty link dictionary counts.
bool linkIsActive(const platform::DynamicStore& store, const std::string& bsdName) {
  auto link = store.value("State:/Network/Interface/" + bsdName + "/Link");
  if (!link || !link->is_object() || link->empty()) return false;
  auto active = link->find("Active");
  return active != link->end() && active->is_boolean() && active->get<bool>();
}

}  // namespace

std::vector<std::string> serviceInterfaces() {
  std::vector<std::string> names;
  auto services = platform::NetworkConfiguration::shared().currentServices(clientName);
  if (!services) return names;
  for (const auto& service : *services) {
    if (!service.enabled || !service.interface) continue;
    const auto& interface = *service.interface;
    if (!interface.type || !interface.bsdName) continue;
    if (*interface.type != platform::networkInterfaceTypeEthernet) continue;
    if (isTetheredDevice(interface.localizedDisplayName.value_or(""))) continue;
    if (std::find(names.begin(), names.end(), *interface.bsdName) == names.end()) names.push_back(*interface.bsdName);
  }
  return names;
}

bool isConnected() {
  auto names = serviceInterfaces();
  if (names.empty()) return false;
  auto store = platform::NetworkConfiguration::shared().openDynamicStore(clientName);
  if (!store) return false;
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return linkIsActive(*store, name); });
}

}  // namespace Ethernet

// ---------------------------------------------------------------------------
// Wi-Fi switching
// ---------------------------------------------------------------------------

#include "Platform/WiFiClient.h"
#include "WiFi.h"

namespace WiFiSwitch {

namespace {

bool defaultInterfaceIsOn() {
  auto* client = platform::WiFiClient::installed();
  auto interface = client ? client->defaultInterface() : nullptr;
  return interface && interface->powerOn();
}

bool defaultInterfaceExists() {
  auto* client = platform::WiFiClient::installed();
  return client && client->defaultInterface();
}

Outcome ensureWiFiOn() {
  if (defaultInterfaceIsOn()) return Outcome::wifiOn;
  return WiFi::setPower(true) ? Outcome::wifiOn : Outcome::failed;
}

}  // namespace

NetworkMode switchMode(const JSON& settings) {
  const JSON* mode = JSONNumber::member(settings, "network_mode");
  if (mode && mode->is_string() && mode->get<std::string>() == "both") return NetworkMode::both;
  return NetworkMode::from(settings);
}

bool isEnabled(const JSON& settings) {
  const JSON* wish = JSONNumber::member(settings, "network_switch_wifi");
  return wish && wish->is_boolean() && wish->get<bool>() && switchMode(settings) != NetworkMode::none;
}

Outcome apply(const JSON& settings, bool wifiOffByApp) {
  if (WiFi::interfaceNames().empty()) return Outcome::unchanged;
  NetworkMode mode = switchMode(settings);
  if (isEnabled(settings) && mode == NetworkMode::ethernet) {
    if (!Ethernet::isConnected()) {
      if (!wifiOffByApp || defaultInterfaceIsOn()) return Outcome::keptNoCable;
      return WiFi::setPower(true) ? Outcome::keptNoCable : Outcome::failed;
    }
    if (!defaultInterfaceExists() || !defaultInterfaceIsOn()) return Outcome::unchanged;
    return WiFi::setPower(false) ? Outcome::wifiOff : Outcome::failed;
  }
  if (isEnabled(settings) && mode.usesWiFi()) return ensureWiFiOn();
  // Without the wish, Wi-Fi the app took away is given back.
  if (!wifiOffByApp) return Outcome::unchanged;
  return ensureWiFiOn();
}

}  // namespace WiFiSwitch
