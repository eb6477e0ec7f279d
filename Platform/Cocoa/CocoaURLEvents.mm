// kivora:// URLs from Launch Services: the get-URL Apple event, its direct
// object the URL. Launch Services starts the app for a URL when it does not
// run, and that event arrives before launching finishes; so the handler is
// installed then (by the application's delegate), and URLs that arrive before
// the app sets its own handler wait, in order, until it does.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>
#include <CoreServices/CoreServices.h>

namespace cocoa {
class AppleEventURLs;
}

@interface KivoraGetURLHandler : NSObject {
 @public
  cocoa::AppleEventURLs* owner;
}
- (void)handleGetURL:(NSAppleEventDescriptor*)event withReplyEvent:(NSAppleEventDescriptor*)reply;
@end

namespace cocoa {

class AppleEventURLs final : public CocoaURLEvents {
 public:
  ~AppleEventURLs() override {
    if (handler_) {
      [NSAppleEventManager.sharedAppleEventManager removeEventHandlerForEventClass:kInternetEventClass
                                                                        andEventID:kAEGetURL];
      handler_->owner = nullptr;
    }
  }

  void installGetURLHandler() override {
    if (handler_) return;
    handler_ = [[KivoraGetURLHandler alloc] init];
    handler_->owner = this;
    [NSAppleEventManager.sharedAppleEventManager setEventHandler:handler_
                                                     andSelector:@selector(handleGetURL:withReplyEvent:)
                                                   forEventClass:kInternetEventClass
                                                      andEventID:kAEGetURL];
  }

  // Apple events are dispatched on the main thread; the base class keeps a URL
  // that comes before the app's handler until it is set.
  void received(const std::string& url) { deliver(url); }

 private:
  KivoraGetURLHandler* handler_ = nil;
};

}  // namespace cocoa

@implementation KivoraGetURLHandler
- (void)handleGetURL:(NSAppleEventDescriptor*)event withReplyEvent:(NSAppleEventDescriptor*)reply {
  (void)reply;
  NSString* url = [event paramDescriptorForKeyword:keyDirectObject].stringValue;
  if (owner && url.length > 0) owner->received(cocoa::fromNS(url));
}
@end

namespace cocoa {

std::unique_ptr<CocoaURLEvents> makeURLEvents() { return std::make_unique<AppleEventURLs>(); }

}  // namespace cocoa
