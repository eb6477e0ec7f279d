// The network preferences and the dynamic store (SystemConfiguration).
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>
#include <SystemConfiguration/SystemConfiguration.h>

namespace cocoa {
namespace {

// A property-list value as JSON: dictionaries, arrays, strings, numbers, booleans.
nlohmann::json jsonOfPropertyList(id value) {
  if ([value isKindOfClass:[NSDictionary class]]) {
    nlohmann::json object = nlohmann::json::object();
    NSDictionary* dictionary = value;
    for (id key in dictionary)
      if ([key isKindOfClass:[NSString class]]) object[fromNS(key)] = jsonOfPropertyList(dictionary[key]);
    return object;
  }
  if ([value isKindOfClass:[NSArray class]]) {
    nlohmann::json array = nlohmann::json::array();
    for (id item in static_cast<NSArray*>(value)) array.push_back(jsonOfPropertyList(item));
    return array;
  }
  if ([value isKindOfClass:[NSString class]]) return fromNS(value);
  if ([value isKindOfClass:[NSNumber class]]) {
    NSNumber* number = value;
    // Booleans are their own type in a property list.
    if (number == (__bridge NSNumber*)kCFBooleanTrue) return true;
    if (number == (__bridge NSNumber*)kCFBooleanFalse) return false;
    const char* type = number.objCType;
    if (type && (*type == 'f' || *type == 'd')) return number.doubleValue;
    return number.longLongValue;
  }
  if ([value isKindOfClass:[NSData class]]) return nlohmann::json();  // no use to us; kept as null
  return nlohmann::json();
}

std::optional<std::string> optionalStringOfCF(CFStringRef text) {
  if (!text) return std::nullopt;
  return fromNS((__bridge NSString*)text);
}

class SCStore final : public platform::DynamicStore {
 public:
  explicit SCStore(SCDynamicStoreRef store) : store_(store) {}
  ~SCStore() override { CFRelease(store_); }
  SCStore(const SCStore&) = delete;
  SCStore& operator=(const SCStore&) = delete;

  std::optional<nlohmann::json> value(const std::string& key) const override {
    id value = CFBridgingRelease(SCDynamicStoreCopyValue(store_, (__bridge CFStringRef)toNS(key)));
    if (!value) return std::nullopt;
    return jsonOfPropertyList(value);
  }

 private:
  SCDynamicStoreRef store_;
};

class SCConfiguration final : public platform::NetworkConfiguration {
 public:
  std::optional<std::vector<platform::NetworkService>> currentServices(const std::string& clientName) const override {
    SCPreferencesRef preferences =
        SCPreferencesCreate(kCFAllocatorDefault, (__bridge CFStringRef)toNS(clientName), nullptr);
    if (!preferences) return std::nullopt;
    std::optional<std::vector<platform::NetworkService>> result;
    if (SCNetworkSetRef set = SCNetworkSetCopyCurrent(preferences)) {
      NSArray* services = CFBridgingRelease(SCNetworkSetCopyServices(set));
      NSArray* order = (__bridge NSArray*)SCNetworkSetGetServiceOrder(set);
      if (services) result = ordered(services, order);
      CFRelease(set);
    }
    CFRelease(preferences);
    return result;
  }

  std::unique_ptr<platform::DynamicStore> openDynamicStore(const std::string& clientName) const override {
    SCDynamicStoreRef store =
        SCDynamicStoreCreate(kCFAllocatorDefault, (__bridge CFStringRef)toNS(clientName), nullptr, nullptr);
    if (!store) return nullptr;
    return std::make_unique<SCStore>(store);
  }

 private:
  static platform::NetworkService serviceOf(SCNetworkServiceRef service) {
    platform::NetworkService value;
    value.enabled = SCNetworkServiceGetEnabled(service);
    if (SCNetworkInterfaceRef interface = SCNetworkServiceGetInterface(service)) {
      platform::NetworkInterface described;
      described.type = optionalStringOfCF(SCNetworkInterfaceGetInterfaceType(interface));
      described.bsdName = optionalStringOfCF(SCNetworkInterfaceGetBSDName(interface));
      described.localizedDisplayName = optionalStringOfCF(SCNetworkInterfaceGetLocalizedDisplayName(interface));
      value.interface = described;
    }
    return value;
  }

  // In the set's service order (System Settings' order); services it does not name come last.
  static std::vector<platform::NetworkService> ordered(NSArray* services, NSArray* order) {
    std::vector<platform::NetworkService> result;
    NSMutableArray* rest = [services mutableCopy];
    for (id identifier in order) {
      for (NSUInteger i = 0; i < rest.count; ++i) {
        SCNetworkServiceRef service = (__bridge SCNetworkServiceRef)rest[i];
        NSString* serviceID = (__bridge NSString*)SCNetworkServiceGetServiceID(service);
        if ([serviceID isEqual:identifier]) {
          result.push_back(serviceOf(service));
          [rest removeObjectAtIndex:i];
          break;
        }
      }
    }
    for (id service in rest) result.push_back(serviceOf((__bridge SCNetworkServiceRef)service));
    return result;
  }
};

}  // namespace

std::unique_ptr<platform::NetworkConfiguration> makeNetworkConfiguration() {
  return std::make_unique<SCConfiguration>();
}

}  // namespace cocoa
