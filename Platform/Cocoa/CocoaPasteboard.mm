// The general pasteboard, plain text.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <AppKit/AppKit.h>

#include "Platform/ThreadRule.h"

namespace cocoa {
namespace {

class GeneralPasteboard final : public platform::Pasteboard {
 public:
  void setString(const std::string& text) override {
    platform::requireMainThread("Pasteboard");
    NSPasteboard* pasteboard = NSPasteboard.generalPasteboard;
    [pasteboard clearContents];
    [pasteboard setString:toNS(text) forType:NSPasteboardTypeString];
  }
  std::optional<std::string> string() const override {
    platform::requireMainThread("Pasteboard");
    return optionalFromNS([NSPasteboard.generalPasteboard stringForType:NSPasteboardTypeString]);
  }
};

}  // namespace

std::unique_ptr<platform::Pasteboard> makePasteboard() { return std::make_unique<GeneralPasteboard>(); }

}  // namespace cocoa
