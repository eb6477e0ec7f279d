// The backend contract on the AppKit backend (built and run on macOS only):
// CocoaPlatform on the real system, the main queue drained by the
// application's own event loop and get-URL Apple events sent to itself.
#import <AppKit/AppKit.h>
#include <CoreServices/CoreServices.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Platform/Cocoa/CocoaPlatform.h"
#include "Platform/Cocoa/CocoaServices.h"
#include "contract/BackendContract.h"

namespace contract {
namespace {

// Made once for the process, as the app makes it: there is one NSApp.
cocoa::CocoaPlatform& cocoaPlatformForContract() {
  static platform::ProcessInfo* process = [] {
    auto* info = cocoa::makeProcessInfo({"kivora_cocoa_contract_tests"}).release();
    platform::ProcessInfo::install(info);
    return info;
  }();
  static cocoa::CocoaPlatform* made = [] {
    auto* platform = new cocoa::CocoaPlatform;
    [NSApp finishLaunching];
    return platform;
  }();
  (void)process;
  return *made;
}

class CocoaContractBackend final : public Backend {
 public:
  CocoaContractBackend() {
    cocoaPlatformForContract();
    std::string templ = std::string(NSTemporaryDirectory().UTF8String) + "kivora-contract-XXXXXX";
    scratch_ = ::mkdtemp(templ.data()) ? templ : std::string();
  }
  ~CocoaContractBackend() override {
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }

  bool runUntil(const std::function<bool()>& done, double seconds) override {
    NSDate* limit = [NSDate dateWithTimeIntervalSinceNow:seconds];
    while (!done()) {
      if ([limit timeIntervalSinceNow] <= 0) return false;
      spinOnce(0.01);
    }
    return true;
  }
  // A real Mac has no clock to move on: the time passes.
  void advance(double seconds) override {
    NSDate* limit = [NSDate dateWithTimeIntervalSinceNow:seconds];
    while ([limit timeIntervalSinceNow] > 0) spinOnce(std::min(0.01, [limit timeIntervalSinceNow]));
  }
  bool canChangeScreens() const override { return false; }
  void changeScreens(const std::vector<platform::Screen>&) override {}
  void openURL(const std::string& url) override {
    NSAppleEventDescriptor* event =
        [NSAppleEventDescriptor appleEventWithEventClass:kInternetEventClass
                                                 eventID:kAEGetURL
                                        targetDescriptor:[NSAppleEventDescriptor currentProcessDescriptor]
                                                returnID:kAutoGenerateReturnID
                                           transactionID:kAnyTransactionID];
    [event setParamDescriptor:[NSAppleEventDescriptor descriptorWithString:@(url.c_str())] forKeyword:keyDirectObject];
    NSError* error = nil;
    [event sendEventWithOptions:NSAppleEventSendNoReply timeout:5 error:&error];
  }
  std::string scratchFolder() const override { return scratch_; }

 private:
  static void spinOnce(double seconds) {
    NSEvent* event = [NSApp nextEventMatchingMask:NSEventMaskAny
                                        untilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]
                                           inMode:NSDefaultRunLoopMode
                                          dequeue:YES];
    if (event) [NSApp sendEvent:event];
  }

  std::string scratch_;
};

INSTANTIATE_TEST_SUITE_P(Cocoa, BackendContract,
                         testing::Values(BackendMaker{"Cocoa",
                                                      [] { return std::make_unique<CocoaContractBackend>(); }}),
                         backendName);

}  // namespace
}  // namespace contract
