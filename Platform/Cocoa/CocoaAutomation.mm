// The Automation preflight: whether this app may send Apple events to an
// application (AEDeterminePermissionToAutomateTarget), asked before a switch
// so the system's prompt never interrupts one.
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>
#include <CoreServices/CoreServices.h>

namespace cocoa {
namespace {

class AppleEventConsent final : public platform::AutomationConsent {
 public:
  platform::AutomationPermission determine(const std::string& bundleIdentifier, bool askIfNeeded) override {
    // With the prompt up the call waits for the user: never on the main thread.
    if ([NSThread isMainThread]) askIfNeeded = false;
    AEAddressDesc target{};
    if (AECreateDesc(typeApplicationBundleID, bundleIdentifier.data(), static_cast<Size>(bundleIdentifier.size()),
                     &target) != noErr)
      return platform::AutomationPermission::refused;
    const OSStatus status = AEDeterminePermissionToAutomateTarget(&target, typeWildCard, typeWildCard, askIfNeeded);
    AEDisposeDesc(&target);
    switch (status) {
      case noErr: return platform::AutomationPermission::allowed;
      case errAEEventWouldRequireUserConsent: return platform::AutomationPermission::wouldAsk;
      case procNotFound: return platform::AutomationPermission::notRunning;
      default: return platform::AutomationPermission::refused;  // errAEEventNotPermitted and the rest
    }
  }
};

}  // namespace

std::unique_ptr<platform::AutomationConsent> makeAutomationConsent() { return std::make_unique<AppleEventConsent>(); }

}  // namespace cocoa
