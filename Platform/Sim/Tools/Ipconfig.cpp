// ipconfig getsummary: the key-value summary of an interface, with the joined
// network's SSID for Wi-Fi and the link state for both kinds.
#include <functional>

#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

// A stable made-up access point address for a network name.
std::string bssidFor(const std::string& ssid) {
  std::size_t hash = std::hash<std::string>{}(ssid);
  char text[18];
  std::snprintf(text, sizeof text, "%02zx:%02zx:%02zx:%02zx:%02zx:%02zx", (hash >> 40) & 0xfe, (hash >> 32) & 0xff,
                (hash >> 24) & 0xff, (hash >> 16) & 0xff, (hash >> 8) & 0xff, hash & 0xff);
  return text;
}

std::string ipv4Block(const std::string& address) {
  return "  IPv4 : <array> {\n    0 : <dictionary> {\n      Addresses : <array> {\n        0 : " + address +
         "\n      }\n      ConfigMethod : DHCP\n      SubnetMasks : <array> {\n        0 : 255.255.255.0\n      }\n"
         "    }\n  }\n";
}

int summary(const Mac& mac, const std::string& device) {
  if (const WiFiInterface* wifi = mac.wifiInterface(device)) {
    std::string ssid = mac.joinedSSID(device);
    std::string text = "<dictionary> {\n";
    const bool redacted = mac.ipconfigHidesNetwork();
    if (!ssid.empty()) text += "  BSSID : " + (redacted ? std::string("<redacted>") : bssidFor(ssid)) + "\n";
    text += "  Hashed-BSSID : " + (ssid.empty() ? std::string("00:00:00:00:00:00") : bssidFor(ssid + "#")) + "\n";
    if (!ssid.empty()) text += ipv4Block("192.168.1.23");
    text += "  InterfaceType : WiFi\n";
    text += std::string("  LinkStatusActive : ") + (!ssid.empty() ? "TRUE" : "FALSE") + "\n";
    if (!ssid.empty()) {
      text += "  NetworkID : " + bssidFor(ssid + "/id") + "\n";
      text += "  SSID : " + (redacted ? std::string("<redacted>") : ssid) + "\n";
      text += "  Security : WPA2_PSK\n";
    }
    text += std::string("  PowerStatus : ") + (wifi->power ? "TRUE" : "FALSE") + "\n}\n";
    out(text);
    return 0;
  }
  if (const NetworkService* service = mac.service(device)) {
    std::string text = "<dictionary> {\n";
    if (service->link) text += ipv4Block("10.0.0.42");
    text += "  InterfaceType : Ethernet\n";
    text += std::string("  LinkStatusActive : ") + (service->link ? "TRUE" : "FALSE") + "\n}\n";
    out(text);
    return 0;
  }
  return 1;  // an unknown interface gives no summary
}

int ipconfigTool(Invocation& call) {
  const auto& args = call.args;
  if (args.size() == 2 && args[0] == "getsummary") return summary(call.state.read(), args[1]);
  if (args.size() == 1 && args[0] == "getiflist") {
    Mac mac = call.state.read();
    std::string list;
    for (const auto& s : mac.network.services) list += (list.empty() ? "" : " ") + s.device;
    out(list + "\n");
    return 0;
  }
  err("usage: ipconfig <command> <args>\nwhere <command> is one of waitall, getifaddr, ifcount, getoption, "
      "getiflist, getsummary, getpacket, getv6packet, getra, set, setverbose\n");
  return 1;
}

}  // namespace
}  // namespace sim::tools

int ipconfigMain(int argc, char** argv) { return sim::tools::run("ipconfig", argc, argv, sim::tools::ipconfigTool); }
