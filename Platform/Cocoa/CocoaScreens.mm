// The screens with their identity: the display id (NSScreenNumber), the
// display's UUID, which stays the same across restarts and reconnections,
// and the name the system shows for it. A change of the arrangement arrives
// as the application's screen-parameters notification, on the main thread,
// often several in a row for one change: observers hear once it has settled.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <AppKit/AppKit.h>
#include <ApplicationServices/ApplicationServices.h>

#include <memory>

#include "Platform/ThreadRule.h"

namespace cocoa {
namespace {

platform::Rect rectOfNSRect(NSRect rect) { return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}; }

class AppKitScreens final : public platform::Screens {
 public:
  AppKitScreens() {
    observer_ =
        [NSNotificationCenter.defaultCenter addObserverForName:NSApplicationDidChangeScreenParametersNotification
                                                        object:nil
                                                         queue:NSOperationQueue.mainQueue
                                                    usingBlock:^(NSNotification* notification) {
                                                      (void)notification;
                                                      changedSoon();
                                                    }];
  }
  ~AppKitScreens() override { [NSNotificationCenter.defaultCenter removeObserver:observer_]; }

  // NSScreen.screens starts with the screen that has the menu bar.
  std::vector<platform::Screen> screens() const override {
    platform::requireMainThread("Screens");
    std::vector<platform::Screen> result;
    for (NSScreen* screen in NSScreen.screens) {
      platform::Screen value;
      value.frame = rectOfNSRect(screen.frame);
      value.visibleFrame = rectOfNSRect(screen.visibleFrame);
      id number = screen.deviceDescription[@"NSScreenNumber"];
      if ([number isKindOfClass:[NSNumber class]]) {
        value.displayID = [static_cast<NSNumber*>(number) unsignedIntValue];
        value.uuid = uuidOfDisplay(value.displayID);
      }
      value.name = fromNS(screen.localizedName);
      result.push_back(std::move(value));
    }
    return result;
  }

 private:
  static constexpr double settleSeconds = 0.5;

  void changedSoon() {
    const unsigned change = ++changes_;
    std::weak_ptr<bool> alive = alive_;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(settleSeconds * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), ^{
                     if (alive.expired() || change != changes_) return;  // a later one follows
                     screensDidChange();
                   });
  }

  id observer_ = nil;
  unsigned changes_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::string uuidOfDisplay(std::uint32_t display) {
  CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(display);
  if (!uuid) return {};
  NSString* text = CFBridgingRelease(CFUUIDCreateString(kCFAllocatorDefault, uuid));
  CFRelease(uuid);
  return fromNS(text);
}

std::unique_ptr<platform::Screens> makeScreens() { return std::make_unique<AppKitScreens>(); }

}  // namespace cocoa
