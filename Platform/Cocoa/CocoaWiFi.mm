// Wi-Fi through CoreWLAN. The network's name (ssid) reads as absent unless
// the user allowed this app Location Services: macOS treats it as a location.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <CoreWLAN/CoreWLAN.h>
#import <Foundation/Foundation.h>

namespace cocoa {
namespace {

class WLANInterface final : public platform::WiFiInterface {
 public:
  explicit WLANInterface(CWInterface* interface) : interface_(interface) {}

  std::optional<std::string> interfaceName() const override { return optionalFromNS(interface_.interfaceName); }
  std::optional<std::string> ssid() const override { return optionalFromNS(interface_.ssid); }
  bool powerOn() const override { return interface_.powerOn; }
  std::optional<std::string> setPower(bool on) override {
    NSError* error = nil;
    if ([interface_ setPower:on error:&error]) return std::nullopt;
    return error ? fromNS(error.localizedDescription) : std::string("Wi-Fi power could not be changed");
  }
  std::optional<std::vector<platform::WiFiNetworkProfile>> networkProfiles() const override {
    CWConfiguration* configuration = interface_.configuration;
    if (!configuration) return std::nullopt;
    std::vector<platform::WiFiNetworkProfile> result;
    for (CWNetworkProfile* profile in configuration.networkProfiles)
      result.push_back(platform::WiFiNetworkProfile{optionalFromNS(profile.ssid)});
    return result;
  }

 private:
  CWInterface* interface_;
};

class WLANClient final : public platform::WiFiClient {
 public:
  std::shared_ptr<platform::WiFiInterface> defaultInterface() const override {
    CWInterface* interface = CWWiFiClient.sharedWiFiClient.interface;
    if (!interface) return nullptr;
    return std::make_shared<WLANInterface>(interface);
  }
  std::optional<std::vector<std::shared_ptr<platform::WiFiInterface>>> interfaces() const override {
    NSArray<CWInterface*>* all = CWWiFiClient.sharedWiFiClient.interfaces;
    if (!all) return std::nullopt;
    std::vector<std::shared_ptr<platform::WiFiInterface>> result;
    for (CWInterface* interface in all) result.push_back(std::make_shared<WLANInterface>(interface));
    return result;
  }
};

}  // namespace

std::unique_ptr<platform::WiFiClient> makeWiFiClient() { return std::make_unique<WLANClient>(); }

}  // namespace cocoa
