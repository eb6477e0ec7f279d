#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Service.h"

namespace platform {

// One network the interface's configuration remembers.
struct WiFiNetworkProfile {
  std::optional<std::string> ssid;
};

// A live Wi-Fi interface: reads reflect its state at the time of the call.
class WiFiInterface {
 public:
  virtual ~WiFiInterface() = default;
  // The BSD name ("en0"), when the platform reports one.
  virtual std::optional<std::string> interfaceName() const = 0;
  // Empty or absent without location permission or when not joined.
  virtual std::optional<std::string> ssid() const = 0;
  virtual bool powerOn() const = 0;
  // Absent on success, else the platform's error description.
  virtual std::optional<std::string> setPower(bool on) = 0;
  // The remembered networks in the configuration's order; absent without a configuration.
  virtual std::optional<std::vector<WiFiNetworkProfile>> networkProfiles() const = 0;
};

// The shared client of the wireless framework. Any thread.
class WiFiClient : public Service<WiFiClient> {
 public:
  virtual ~WiFiClient() = default;
  // Null when the machine has no default Wi-Fi interface.
  virtual std::shared_ptr<WiFiInterface> defaultInterface() const = 0;
  // Every Wi-Fi interface in the platform's order; absent when the platform lists none.
  virtual std::optional<std::vector<std::shared_ptr<WiFiInterface>>> interfaces() const = 0;
};

}  // namespace platform
