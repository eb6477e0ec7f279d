// The shared NSApplication: activation, termination, the character palette,
// and the windows on screen (CocoaViews.mm). Its delegate installs the get-URL
// handler before launching finishes and runs the will-terminate handler once,
// however the app ends (our own terminate, a logout, a quit from the Dock).
#include "Platform/Cocoa/CocoaServices.h"
#include "Platform/Cocoa/CocoaWindows.h"

#import <AppKit/AppKit.h>

#include "Platform/ThreadRule.h"

namespace cocoa {
class AppKitApplication;
}

@interface KivoraApplicationDelegate : NSObject <NSApplicationDelegate> {
 @public
  cocoa::AppKitApplication* owner;
}
@end

namespace cocoa {

class AppKitApplication final : public CocoaApplication {
 public:
  explicit AppKitApplication(CocoaURLEvents& urlEvents) : urlEvents_(urlEvents) {
    [NSApplication sharedApplication];
    delegate_ = [[KivoraApplicationDelegate alloc] init];
    delegate_->owner = this;
    NSApp.delegate = delegate_;
    // An agent app: no Dock icon and no main menu; dialogs switch to regular while open.
    [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
  }
  ~AppKitApplication() override { NSApp.delegate = nil; }

  void setActivationPolicy(platform::ActivationPolicy policy) override {
    platform::requireMainThread("Application");
    switch (policy) {
      case platform::ActivationPolicy::regular: [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular]; break;
      case platform::ActivationPolicy::accessory:
        [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
        break;
      case platform::ActivationPolicy::prohibited:
        [NSApp setActivationPolicy:NSApplicationActivationPolicyProhibited];
        break;
    }
  }

  platform::ActivationPolicy activationPolicy() const override {
    platform::requireMainThread("Application");
    switch (NSApp.activationPolicy) {
      case NSApplicationActivationPolicyRegular: return platform::ActivationPolicy::regular;
      case NSApplicationActivationPolicyAccessory: return platform::ActivationPolicy::accessory;
      default: return platform::ActivationPolicy::prohibited;
    }
  }

  void activate(bool ignoringOtherApps) override {
    platform::requireMainThread("Application");
    // From macOS 14 activation is cooperative: the request is honoured when the
    // user just acted in this app (a menu choice, a dialog), which is when we ask.
    if (@available(macOS 14.0, *)) {
      (void)ignoringOtherApps;
      [NSApp activate];
    } else {
      [NSApp activateIgnoringOtherApps:ignoringOtherApps];
    }
  }

  void setWillTerminateHandler(std::function<void()> handler) override {
    platform::requireMainThread("Application");
    willTerminate_ = std::move(handler);
  }

  // Ends [NSApp run] rather than exiting from inside it, so main() can close
  // the command channel and release the app in order.
  void terminate() override {
    platform::requireMainThread("Application");
    runWillTerminate();
    [NSApp stop:nil];
    // stop: takes effect after the next event; this one wakes the loop at once.
    NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                       location:NSZeroPoint
                                  modifierFlags:0
                                      timestamp:0
                                   windowNumber:0
                                        context:nil
                                        subtype:0
                                          data1:0
                                          data2:0];
    [NSApp postEvent:wake atStart:NO];
  }

  void orderFrontCharacterPalette() override {
    platform::requireMainThread("Application");
    [NSApp orderFrontCharacterPalette:nil];
  }

  // AppKit names keys in the system's language itself; nothing is ours to translate.
  void setInterfaceLanguage(const std::string& code) override { language_ = code; }

  void windowDidShow(platform::Window& window) override { sharedWindowMirrors().show(window); }
  void windowDidChange(platform::Window& window) override { sharedWindowMirrors().change(window); }
  void windowDidClose(platform::Window& window) override { sharedWindowMirrors().close(window); }

  int run() override {
    [NSApp run];
    return 0;
  }

  void willFinishLaunching() { urlEvents_.installGetURLHandler(); }

  void runWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    if (willTerminate_) willTerminate_();
  }

 private:
  CocoaURLEvents& urlEvents_;
  KivoraApplicationDelegate* delegate_ = nil;
  std::function<void()> willTerminate_;
  std::string language_;
  bool terminated_ = false;
};

}  // namespace cocoa

@implementation KivoraApplicationDelegate
- (void)applicationWillFinishLaunching:(NSNotification*)notification {
  (void)notification;
  if (owner) owner->willFinishLaunching();
}
- (void)applicationWillTerminate:(NSNotification*)notification {
  (void)notification;
  if (owner) owner->runWillTerminate();
}
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  (void)sender;
  return NO;  // the status item is the app
}
@end

namespace cocoa {

std::unique_ptr<CocoaApplication> makeApplication(CocoaURLEvents& urlEvents) {
  return std::make_unique<AppKitApplication>(urlEvents);
}

}  // namespace cocoa
