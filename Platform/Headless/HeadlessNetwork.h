#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/LocationManager.h"
#include "Platform/NetworkConfiguration.h"
#include "Platform/WiFiClient.h"

namespace headless {

// A Wi-Fi interface whose state tests set; setPower switches it unless told to fail.
class HeadlessWiFiInterface final : public platform::WiFiInterface {
 public:
  explicit HeadlessWiFiInterface(std::optional<std::string> name, bool poweredOn = true);

  std::optional<std::string> interfaceName() const override;
  std::optional<std::string> ssid() const override;
  bool powerOn() const override;
  std::optional<std::string> setPower(bool on) override;
  std::optional<std::vector<platform::WiFiNetworkProfile>> networkProfiles() const override;

  // Test side.
  void setSSID(std::optional<std::string> ssid);
  void setPowered(bool on);
  void setPowerFails(bool fails);
  void setNetworkProfiles(std::optional<std::vector<platform::WiFiNetworkProfile>> profiles);
  int setPowerCalls() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> name_;
  std::optional<std::string> ssid_;
  bool poweredOn_;
  bool powerFails_ = false;
  int setPowerCalls_ = 0;
  std::optional<std::vector<platform::WiFiNetworkProfile>> profiles_;
};

// No Wi-Fi hardware until a test adds an interface; the first one added becomes the default.
class HeadlessWiFiClient final : public platform::WiFiClient {
 public:
  std::shared_ptr<platform::WiFiInterface> defaultInterface() const override;
  std::optional<std::vector<std::shared_ptr<platform::WiFiInterface>>> interfaces() const override;

  // Test side.
  std::shared_ptr<HeadlessWiFiInterface> addInterface(std::optional<std::string> name, bool poweredOn = true);
  // Null leaves the listed interfaces but no default one.
  void setDefaultInterface(std::shared_ptr<HeadlessWiFiInterface> interface);
  void removeInterfaces();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<HeadlessWiFiInterface>> interfaces_;
  std::shared_ptr<HeadlessWiFiInterface> default_;
};

// Network services and dynamic-store values that tests arrange. Starts with no
// services and a reachable, empty store.
class HeadlessNetworkConfiguration final : public platform::NetworkConfiguration {
 public:
  std::optional<std::vector<platform::NetworkService>> currentServices(const std::string& clientName) const override;
  std::unique_ptr<platform::DynamicStore> openDynamicStore(const std::string& clientName) const override;

  // Test side. Absent services stand for unreadable preferences.
  void setServices(std::optional<std::vector<platform::NetworkService>> services);
  void addService(platform::NetworkService service);
  // An enabled Ethernet service on `bsdName`.
  void addEthernet(const std::string& bsdName, const std::string& displayName = "Ethernet");
  void setStoreAvailable(bool available);
  void setStoreValue(const std::string& key, std::optional<nlohmann::json> value);
  // Writes the link dictionary {"Active": active} of an interface.
  void setLinkActive(const std::string& bsdName, bool active);

 private:
  class Store;
  std::optional<nlohmann::json> storeValue(const std::string& key) const;

  mutable std::mutex mutex_;
  std::optional<std::vector<platform::NetworkService>> services_{std::vector<platform::NetworkService>{}};
  bool storeAvailable_ = true;
  std::map<std::string, nlohmann::json> store_;
};

// Location permission: tests choose the status and count the requests. The
// managers share the state, so one kept beyond the platform stays harmless.
class HeadlessLocation final : public platform::Location {
 public:
  HeadlessLocation();
  std::shared_ptr<platform::LocationManager> makeManager() override;

  // Test side.
  void setStatus(platform::LocationAuthorization status);
  int managersMade() const;
  int requests() const;

 private:
  struct State;
  class Manager;
  std::shared_ptr<State> state_;
};

}  // namespace headless
