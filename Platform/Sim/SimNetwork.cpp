#include "Platform/Sim/SimNetwork.h"

#include <string_view>

#include "Platform/Sim/SimServiceSupport.h"

namespace sim {

namespace {

constexpr const char* powerError = "The operation couldn\u2019t be completed. (com.apple.coreWLAN.error error -3930.)";
constexpr std::string_view linkKeyPrefix = "State:/Network/Interface/";
constexpr std::string_view linkKeySuffix = "/Link";

// The interface of "State:/Network/Interface/<bsd>/Link", or nothing for any other key.
std::optional<std::string> linkKeyInterface(std::string_view key) {
  if (!key.starts_with(linkKeyPrefix) || !key.ends_with(linkKeySuffix)) return std::nullopt;
  key.remove_prefix(linkKeyPrefix.size());
  key.remove_suffix(linkKeySuffix.size());
  if (key.empty() || key.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(key);
}

class SimDynamicStore final : public platform::DynamicStore {
 public:
  explicit SimDynamicStore(const MacState& state) : state_(state) {}

  std::optional<nlohmann::json> value(const std::string& key) const override {
    auto device = linkKeyInterface(key);
    if (!device) return std::nullopt;
    Mac mac = snapshot(state_);
    if (mac.wifiInterface(*device)) return nlohmann::json{{"Active", !mac.joinedSSID(*device).empty()}};
    if (const NetworkService* service = mac.service(*device)) return nlohmann::json{{"Active", service->link}};
    return std::nullopt;
  }

 private:
  MacState state_;
};

class SimLocationManager final : public platform::LocationManager {
 public:
  explicit SimLocationManager(const MacState& state) : state_(state) {}

  platform::LocationAuthorization authorizationStatus() const override {
    return locationAuthorization(snapshot(state_).wifi.location);
  }

  void requestWhenInUseAuthorization() override {
    changeOrFail(state_, [](Mac& mac) {
      if (locationAuthorization(mac.wifi.location) != platform::LocationAuthorization::notDetermined) return false;
      // A request while the dialog is up raises no second one.
      if (mac.wifi.locationAsking) return false;
      mac.wifi.locationAsking = true;
      ++mac.wifi.locationRequests;
      return true;
    });
  }

 private:
  MacState state_;
};

}  // namespace

platform::LocationAuthorization locationAuthorization(const std::string& name) {
  using platform::LocationAuthorization;
  if (name == "restricted") return LocationAuthorization::restricted;
  if (name == "denied") return LocationAuthorization::denied;
  if (name == "authorizedAlways") return LocationAuthorization::authorizedAlways;
  if (name == "authorizedWhenInUse") return LocationAuthorization::authorizedWhenInUse;
  return LocationAuthorization::notDetermined;
}

// --- Wi-Fi ---

std::optional<std::string> SimWiFiInterface::ssid() const {
  Mac mac = snapshot(state_);
  if (!mac.locationAllowed()) return std::nullopt;
  return present(mac.joinedSSID(name_));
}

bool SimWiFiInterface::powerOn() const {
  Mac mac = snapshot(state_);
  const sim::WiFiInterface* interface = mac.wifiInterface(name_);
  return interface && interface->power;
}

std::optional<std::string> SimWiFiInterface::setPower(bool on) {
  if (changeOrFail(state_, [&](Mac& mac) { return mac.setWiFiPower(name_, on); })) return std::nullopt;
  return std::string(powerError);
}

std::optional<std::vector<platform::WiFiNetworkProfile>> SimWiFiInterface::networkProfiles() const {
  Mac mac = snapshot(state_);
  if (!mac.wifiInterface(name_)) return std::nullopt;
  std::vector<platform::WiFiNetworkProfile> profiles;
  for (const auto& ssid : mac.wifi.knownNetworks)
    profiles.push_back({mac.locationAllowed() ? std::optional<std::string>(ssid) : std::nullopt});
  return profiles;
}

std::shared_ptr<platform::WiFiInterface> SimWiFiClient::defaultInterface() const {
  Mac mac = snapshot(state_);
  if (mac.wifi.interfaces.empty()) return nullptr;
  return std::make_shared<SimWiFiInterface>(state_, mac.wifi.interfaces.front().name);
}

std::optional<std::vector<std::shared_ptr<platform::WiFiInterface>>> SimWiFiClient::interfaces() const {
  Mac mac = snapshot(state_);
  if (mac.wifi.interfaces.empty()) return std::nullopt;
  std::vector<std::shared_ptr<platform::WiFiInterface>> all;
  for (const auto& interface : mac.wifi.interfaces)
    all.push_back(std::make_shared<SimWiFiInterface>(state_, interface.name));
  return all;
}

// --- Network configuration ---

std::optional<std::vector<platform::NetworkService>> SimNetworkConfiguration::currentServices(
    const std::string&) const {
  Mac mac;
  try {
    mac = state_.read();
  } catch (const MacStateError&) {
    return std::nullopt;
  }
  std::vector<platform::NetworkService> services;
  for (const auto& service : mac.network.services) {
    platform::NetworkInterface interface;
    interface.type = present(service.type);
    interface.bsdName = present(service.device);
    interface.localizedDisplayName = present(service.hardwarePort.empty() ? service.name : service.hardwarePort);
    services.push_back(platform::NetworkService{service.enabled, interface});
  }
  return services;
}

std::unique_ptr<platform::DynamicStore> SimNetworkConfiguration::openDynamicStore(const std::string&) const {
  return std::make_unique<SimDynamicStore>(state_);
}

// --- Location ---

std::shared_ptr<platform::LocationManager> SimLocation::makeManager() {
  return std::make_shared<SimLocationManager>(state_);
}

}  // namespace sim
