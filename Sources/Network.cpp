#include "Network.h"

#include <algorithm>

#include "Platform/NetworkConfiguration.h"

// ---------------------------------------------------------------------------
// Wired connection
// ---------------------------------------------------------------------------

namespace Ethernet {

namespace {

constexpr const char* clientName = "Kivora";

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool isTetheredDevice(const std::string& displayName) {
  std::string lower = lowercased(displayName);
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
