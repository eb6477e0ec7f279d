// The status item in the menu bar and its menu, rebuilt from the value tree
// on every change. Each NSMenuItem targets one small object holding the
// item's value, whose action the click runs.
#include "Platform/Cocoa/CocoaColors.h"
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <AppKit/AppKit.h>

#include <map>

#include "Platform/ThreadRule.h"

@interface KivoraMenuTarget : NSObject {
 @public
  platform::MenuItem item;
}
- (void)chosen:(id)sender;
@end

@implementation KivoraMenuTarget
- (void)chosen:(id)sender {
  (void)sender;
  if (!item.action) return;
  // A copy: the action may rebuild the menu, which releases this target.
  platform::MenuItem chosen = item;
  platform::runGuarded([&chosen] { chosen.action(chosen); }, "menu item");
}
@end

namespace cocoa {
namespace {

NSMenu* nativeMenu(const platform::Menu& menu, NSMutableArray* targets) {
  NSMenu* result = [[NSMenu alloc] initWithTitle:@""];
  result.autoenablesItems = menu.autoenablesItems;
  for (const platform::MenuItem& item : menu.items) {
    if (item.isSeparator) {
      [result addItem:[NSMenuItem separatorItem]];
      continue;
    }
    NSMenuItem* native = [[NSMenuItem alloc] initWithTitle:toNS(item.title) action:nil keyEquivalent:@""];
    // The action id, for UI scripting and tests; the title changes with the language.
    if (!item.identifier.empty()) native.identifier = toNS(item.identifier);
    if (item.titleColor != platform::SystemColor::none) {
      if (NSColor* color = nativeColor(item.titleColor, 1))
        native.attributedTitle = [[NSAttributedString alloc] initWithString:toNS(item.title)
                                                                 attributes:@{NSForegroundColorAttributeName : color}];
    }
    native.keyEquivalent = toNS(item.keyEquivalent);
    native.keyEquivalentModifierMask =
        item.commandModifier ? NSEventModifierFlagCommand : static_cast<NSEventModifierFlags>(0);
    native.state = item.checked ? NSControlStateValueOn : NSControlStateValueOff;
    if (item.submenu) {
      native.submenu = nativeMenu(*item.submenu, targets);
    } else if (item.action) {
      KivoraMenuTarget* target = [[KivoraMenuTarget alloc] init];
      target->item = item;
      [targets addObject:target];  // items hold their targets weakly
      native.target = target;
      native.action = @selector(chosen:);
    }
    native.enabled = item.enabled;
    [result addItem:native];
  }
  return result;
}

struct NativeItem {
  NSStatusItem* item = nil;
  NSMutableArray* targets = nil;
  NSTimer* busyTimer = nil;
};

class SystemStatusBar final : public platform::StatusBar {
 public:
  ~SystemStatusBar() override {
    for (auto& [model, native] : items_) {
      [native.busyTimer invalidate];
      [NSStatusBar.systemStatusBar removeStatusItem:native.item];
    }
    [messagePanel_ orderOut:nil];
  }

  std::shared_ptr<platform::StatusItem> statusItem(double length) override {
    platform::requireMainThread("StatusBar");
    auto model = std::make_shared<platform::StatusItem>(*this);
    NativeItem native;
    native.item = [NSStatusBar.systemStatusBar
        statusItemWithLength:length == variableLength ? NSVariableStatusItemLength : length];
    native.targets = [NSMutableArray array];
    items_.emplace(model.get(), native);
    order_.push_back(model.get());
    // When the app lets go of the item it leaves the menu bar.
    return std::shared_ptr<platform::StatusItem>(model.get(), [this, model](platform::StatusItem* item) mutable {
      release(item);
      model.reset();
    });
  }

  void itemDidChange(platform::StatusItem& item) override {
    platform::requireMainThread("StatusBar");
    auto found = items_.find(&item);
    if (found == items_.end()) return;
    NativeItem& native = found->second;
    NSStatusBarButton* button = native.item.button;
    if (item.image()) {
      NSImage* image = [[NSImage alloc] initWithContentsOfFile:toNS(item.image()->path)];
      image.size = NSMakeSize(18, 18);
      [image setTemplate:YES];  // drawn in the menu bar's colour, light or dark
      button.image = image;
    } else {
      button.image = nil;
    }
    button.title = toNS(item.title());
    button.toolTip = item.toolTip().empty() ? nil : toNS(item.toolTip());
    if (!item.autosaveName().empty()) native.item.autosaveName = toNS(item.autosaveName());
    [native.targets removeAllObjects];
    native.item.menu = item.menu() ? nativeMenu(*item.menu(), native.targets) : nil;
    setBusy(native, item.isBusy());
  }

  // A small panel below the status item for four seconds.
  void showMessage(const std::string& title, const std::string& body) override {
    platform::requireMainThread("StatusBar");
    if (order_.empty()) return;
    NSStatusBarButton* button = items_[order_.front()].item.button;
    NSWindow* bar = button.window;
    if (!bar) return;
    [messagePanel_ orderOut:nil];
    NSTextField* text = [NSTextField wrappingLabelWithString:toNS(body.empty() ? title : title + "\n" + body)];
    text.preferredMaxLayoutWidth = 280;
    NSSize size = text.fittingSize;
    const NSRect anchor = [bar convertRectToScreen:[button convertRect:button.bounds toView:nil]];
    const NSRect frame =
        NSMakeRect(NSMinX(anchor), NSMinY(anchor) - size.height - 24, size.width + 24, size.height + 16);
    NSPanel* panel =
        [[NSPanel alloc] initWithContentRect:frame
                                   styleMask:NSWindowStyleMaskBorderless | NSWindowStyleMaskNonactivatingPanel
                                     backing:NSBackingStoreBuffered
                                       defer:NO];
    panel.releasedWhenClosed = NO;
    panel.level = NSStatusWindowLevel;
    panel.hasShadow = YES;
    text.frame = NSMakeRect(12, 8, size.width, size.height);
    [panel.contentView addSubview:text];
    [panel orderFrontRegardless];
    messagePanel_ = panel;
    __weak NSPanel* weakPanel = panel;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(4 * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   ^{
                     [weakPanel orderOut:nil];
                   });
  }

 private:
  void release(platform::StatusItem* item) {
    auto found = items_.find(item);
    if (found == items_.end()) return;
    [found->second.busyTimer invalidate];
    [NSStatusBar.systemStatusBar removeStatusItem:found->second.item];
    items_.erase(found);
    std::erase(order_, item);
  }

  // Busy: the icon pulses, as far as a template image can show it.
  static void setBusy(NativeItem& native, bool busy) {
    NSStatusBarButton* button = native.item.button;
    if (!busy) {
      [native.busyTimer invalidate];
      native.busyTimer = nil;
      button.alphaValue = 1;
      return;
    }
    if (native.busyTimer) return;
    __weak NSStatusBarButton* weakButton = button;
    native.busyTimer = [NSTimer scheduledTimerWithTimeInterval:0.4
                                                       repeats:YES
                                                         block:^(NSTimer* timer) {
                                                           (void)timer;
                                                           NSStatusBarButton* strong = weakButton;
                                                           strong.alphaValue = strong.alphaValue < 1 ? 1 : 0.4;
                                                         }];
  }

  std::map<platform::StatusItem*, NativeItem> items_;
  std::vector<platform::StatusItem*> order_;
  NSPanel* messagePanel_ = nil;
};

}  // namespace

std::unique_ptr<platform::StatusBar> makeStatusBar() { return std::make_unique<SystemStatusBar>(); }

}  // namespace cocoa
