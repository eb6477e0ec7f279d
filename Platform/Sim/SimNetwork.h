#pragma once

// The network side of the simulated Mac for the app: Wi-Fi interfaces, network
// services with their link state, and the location permission, all read from
// mac.json on every call, since the outside programs and kivora-sim change it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/LocationManager.h"
#include "Platform/NetworkConfiguration.h"
#include "Platform/Sim/MacState.h"
#include "Platform/WiFiClient.h"

namespace sim {

// One Wi-Fi interface of mac.json, found by name at each call; an interface
// that has gone reads as powered off, not joined and without a configuration.
// Network names are absent while the app lacks location permission.
class SimWiFiInterface final : public platform::WiFiInterface {
 public:
  SimWiFiInterface(const MacState& state, std::string name) : state_(state), name_(std::move(name)) {}

  std::optional<std::string> interfaceName() const override { return name_; }
  std::optional<std::string> ssid() const override;
  bool powerOn() const override;
  // Fails as the framework does when the Wi-Fi power fault is set or the interface is gone.
  std::optional<std::string> setPower(bool on) override;
  std::optional<std::vector<platform::WiFiNetworkProfile>> networkProfiles() const override;

 private:
  MacState state_;
  std::string name_;
};

// The first interface of mac.json is the default one.
class SimWiFiClient final : public platform::WiFiClient {
 public:
  explicit SimWiFiClient(const MacState& state) : state_(state) {}
  std::shared_ptr<platform::WiFiInterface> defaultInterface() const override;
  std::optional<std::vector<std::shared_ptr<platform::WiFiInterface>>> interfaces() const override;

 private:
  MacState state_;
};

// The network services of mac.json in their order, and a dynamic store whose
// "State:/Network/Interface/<bsd>/Link" values follow the cable (Ethernet) or
// the joined network (Wi-Fi). A mac.json that cannot be read stands for
// preferences that cannot be opened.
class SimNetworkConfiguration final : public platform::NetworkConfiguration {
 public:
  explicit SimNetworkConfiguration(const MacState& state) : state_(state) {}
  std::optional<std::vector<platform::NetworkService>> currentServices(const std::string& clientName) const override;
  std::unique_ptr<platform::DynamicStore> openDynamicStore(const std::string& clientName) const override;

 private:
  MacState state_;
};

// The location permission of mac.json ("wifi.location"). A request while the
// status is not determined is counted as a dialog shown; kivora-sim answers it.
class SimLocation final : public platform::Location {
 public:
  explicit SimLocation(const MacState& state) : state_(state) {}
  std::shared_ptr<platform::LocationManager> makeManager() override;

 private:
  MacState state_;
};

// The platform's status for a stored name; unknown names are not determined.
platform::LocationAuthorization locationAuthorization(const std::string& name);

}  // namespace sim
