// networksetup: the hardware-port listing, the Wi-Fi network, power and
// preferred networks of an interface, and the service list.
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

int notWiFi(const std::string& device) {
  out(device + " is not a Wi-Fi interface.\n** Error: Error obtaining wireless information.\n");
  return 1;
}

int missingArgument(const std::string& command) {
  out("Missing argument(s) for " + command + ".\n");
  return 1;
}

int listHardwarePorts(const Mac& mac) {
  std::string text = "\n";
  for (const auto& s : mac.network.services)
    text += "Hardware Port: " + (s.hardwarePort.empty() ? s.name : s.hardwarePort) + "\nDevice: " + s.device +
            "\nEthernet Address: " + (s.address.empty() ? "N/A" : s.address) + "\n\n";
  text += "VLAN Configurations\n===================\n";
  out(text);
  return 0;
}

int listServices(const Mac& mac) {
  std::string text = "An asterisk (*) denotes that a network service is disabled.\n";
  for (const auto& s : mac.network.services) text += (s.enabled ? "" : "*") + s.name + "\n";
  out(text);
  return 0;
}

int airportNetwork(const Mac& mac, const std::string& device) {
  const WiFiInterface* interface = mac.wifiInterface(device);
  if (!interface) return notWiFi(device);
  if (!interface->power) {
    out("You are not associated with an AirPort network.\nWi-Fi power is currently off.\n");
    return 0;
  }
  std::string ssid = mac.networksetupHidesNetwork() ? std::string() : mac.joinedSSID(device);
  out(ssid.empty() ? std::string("You are not associated with an AirPort network.\n")
                   : "Current Wi-Fi Network: " + ssid + "\n");
  return 0;
}

int airportPower(const Mac& mac, const std::string& device) {
  const WiFiInterface* interface = mac.wifiInterface(device);
  if (!interface) return notWiFi(device);
  out("Wi-Fi Power (" + device + "): " + (interface->power ? "On" : "Off") + "\n");
  return 0;
}

int setAirportPower(Invocation& call, const std::string& device, const std::string& state) {
  std::string word = lowercase(state);
  if (word != "on" && word != "off") {
    out(state + " must be either 'on' or 'off'.\n");
    return 1;
  }
  enum class Outcome { done, notWiFi, failed };
  Outcome outcome = call.state.change([&](Mac& mac) {
    if (!mac.wifiInterface(device)) return Outcome::notWiFi;
    return mac.setWiFiPower(device, word == "on") ? Outcome::done : Outcome::failed;
  });
  if (outcome == Outcome::notWiFi) return notWiFi(device);
  if (outcome == Outcome::failed) {
    out("Error: -3925  Error turning Wi-Fi " + word + ".\n** Error: Error setting airport power.\n");
    return 1;
  }
  return 0;
}

int setAirportNetwork(Invocation& call, const std::string& device, const std::string& ssid) {
  bool joined = call.state.change([&](Mac& mac) {
    if (!mac.wifiInterface(device)) return false;
    mac.joinNetwork(device, ssid);
    return true;
  });
  return joined ? 0 : notWiFi(device);
}

int preferredNetworks(const Mac& mac, const std::string& device) {
  if (!mac.wifiInterface(device)) return notWiFi(device);
  std::string text = "Preferred networks on " + device + ":\n";
  for (const auto& ssid : mac.wifi.knownNetworks) text += "\t" + ssid + "\n";
  out(text);
  return 0;
}

int networksetupTool(Invocation& call) {
  const auto& args = call.args;
  if (args.empty()) {
    out("networksetup -help for a list of commands.\n");
    return 1;
  }
  const std::string& command = args[0];
  auto arg = [&](size_t i) -> const std::string& { return args[i]; };
  if (command == "-listallhardwareports") return listHardwarePorts(call.state.read());
  if (command == "-listallnetworkservices") return listServices(call.state.read());
  if (command == "-getairportnetwork")
    return args.size() < 2 ? missingArgument(command) : airportNetwork(call.state.read(), arg(1));
  if (command == "-getairportpower")
    return args.size() < 2 ? missingArgument(command) : airportPower(call.state.read(), arg(1));
  if (command == "-setairportpower")
    return args.size() < 3 ? missingArgument(command) : setAirportPower(call, arg(1), arg(2));
  if (command == "-setairportnetwork")
    return args.size() < 3 ? missingArgument(command) : setAirportNetwork(call, arg(1), arg(2));
  if (command == "-listpreferredwirelessnetworks")
    return args.size() < 2 ? missingArgument(command) : preferredNetworks(call.state.read(), arg(1));
  out(command + " is not a recognized command.\nnetworksetup -help for a list of commands.\n");
  return 1;
}

}  // namespace
}  // namespace sim::tools

int networksetupMain(int argc, char** argv) {
  return sim::tools::run("networksetup", argc, argv, sim::tools::networksetupTool);
}
