#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Service.h"

namespace platform {

// The interface type the network configuration gives wired ports (and some tethered devices).
inline constexpr const char* networkInterfaceTypeEthernet = "Ethernet";

struct NetworkInterface {
  std::optional<std::string> type;
  std::optional<std::string> bsdName;
  std::optional<std::string> localizedDisplayName;
};

struct NetworkService {
  bool enabled = false;
  std::optional<NetworkInterface> interface;
};

// A connection to the dynamic store, open for one series of reads.
class DynamicStore {
 public:
  virtual ~DynamicStore() = default;
  // The property-list value under `key` as JSON-like data; absent when nothing is stored there.
  virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
};

// The system's network preferences and its dynamic store of live network state. Any thread.
class NetworkConfiguration : public Service<NetworkConfiguration> {
 public:
  virtual ~NetworkConfiguration() = default;
  // The services of the current network set in the set's order; absent when the
  // preferences cannot be opened or there is no current set or service list.
  virtual std::optional<std::vector<NetworkService>> currentServices(const std::string& clientName) const = 0;
  // Null when the store cannot be reached.
  virtual std::unique_ptr<DynamicStore> openDynamicStore(const std::string& clientName) const = 0;
};

}  // namespace platform
