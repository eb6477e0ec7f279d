// Location authorisation (CoreLocation), which macOS requires before it tells
// an app the Wi-Fi network's name. A manager answers on the run loop of the
// thread that made it, so managers are made on the main thread.
#include "Platform/Cocoa/CocoaServices.h"

#import <CoreLocation/CoreLocation.h>
#import <Foundation/Foundation.h>

#include "Platform/ThreadRule.h"

@interface KivoraLocationDelegate : NSObject <CLLocationManagerDelegate>
@end

@implementation KivoraLocationDelegate
// The app reads the status when it needs it; the delegate only has to exist
// for the prompt's answer to be delivered.
- (void)locationManagerDidChangeAuthorization:(CLLocationManager*)manager {
  (void)manager;
}
@end

namespace cocoa {
namespace {

class CoreLocationManager final : public platform::LocationManager {
 public:
  CoreLocationManager() : manager_([[CLLocationManager alloc] init]), delegate_([[KivoraLocationDelegate alloc] init]) {
    manager_.delegate = delegate_;
  }
  ~CoreLocationManager() override { manager_.delegate = nil; }

  platform::LocationAuthorization authorizationStatus() const override {
    switch (manager_.authorizationStatus) {
      case kCLAuthorizationStatusNotDetermined: return platform::LocationAuthorization::notDetermined;
      case kCLAuthorizationStatusRestricted: return platform::LocationAuthorization::restricted;
      case kCLAuthorizationStatusDenied: return platform::LocationAuthorization::denied;
      case kCLAuthorizationStatusAuthorizedAlways: return platform::LocationAuthorization::authorizedAlways;
      default: return platform::LocationAuthorization::authorizedWhenInUse;
    }
  }

  void requestWhenInUseAuthorization() override { [manager_ requestWhenInUseAuthorization]; }

 private:
  CLLocationManager* manager_;
  KivoraLocationDelegate* delegate_;
};

class CoreLocationService final : public platform::Location {
 public:
  std::shared_ptr<platform::LocationManager> makeManager() override {
    platform::requireMainThread("Location");
    return std::make_shared<CoreLocationManager>();
  }
};

}  // namespace

std::unique_ptr<platform::Location> makeLocation() { return std::make_unique<CoreLocationService>(); }

}  // namespace cocoa
