// Shortcuts as registered hot keys (RegisterEventHotKey): unlike a global
// key monitor they need no Accessibility permission, and the key press goes
// to us alone instead of also reaching the front app. A hot key names its key
// and modifiers in advance, so the monitor registers the keys the app's
// shortcuts can use (the digits 1 to 9 with each modifier combination the app
// offers) while any monitor is installed, and hands each press on as the key
// event a monitor would have seen.
#include "Platform/Cocoa/CocoaServices.h"

#import <AppKit/AppKit.h>
#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>

#include <vector>

#include "Platform/HandlerRegistry.h"
#include "Platform/ThreadRule.h"

namespace cocoa {
namespace {

struct HotKeyChoice {
  std::uint16_t keyCode;
  std::uint64_t flags;  // platform::ModifierFlag bits
};

// The keys of "1" to "9" on the ANSI layout (kVK_ANSI_1 ... kVK_ANSI_9).
constexpr std::uint16_t digitKeyCodes[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::uint64_t modifierChoices[] = {
    platform::commandKey | platform::controlKey,
    platform::controlKey,
    platform::optionKey | platform::commandKey,
    platform::controlKey | platform::shiftKey,
};

UInt32 carbonModifiers(std::uint64_t flags) {
  UInt32 result = 0;
  if (flags & platform::commandKey) result |= cmdKey;
  if (flags & platform::shiftKey) result |= shiftKey;
  if (flags & platform::optionKey) result |= optionKey;
  if (flags & platform::controlKey) result |= controlKey;
  return result;
}

// The app's signature in hot-key ids: 'Kivo'.
constexpr OSType hotKeySignature = 0x4B69766Fu;

class HotKeyEvents final : public platform::Events {
 public:
  ~HotKeyEvents() override { unregisterAll(); }

  std::optional<MonitorToken> addGlobalKeyDownMonitor(std::function<void(const platform::KeyEvent&)> handler) override {
    platform::requireMainThread("Events (key monitor)");
    if (!registerAll()) return std::nullopt;
    return monitors_.add(std::move(handler));
  }

  void removeMonitor(MonitorToken token) override {
    platform::requireMainThread("Events (key monitor)");
    monitors_.remove(token);
    if (monitors_.size() == 0) unregisterAll();
  }

  // Carbon events arrive on the main thread.
  void pressed(UInt32 identifier) {
    if (identifier >= choices_.size()) return;
    platform::KeyEvent event;
    event.keyCode = choices_[identifier].keyCode;
    event.modifierFlags = choices_[identifier].flags;
    for (auto& monitor : monitors_.handlers()) platform::runGuarded([&] { monitor(event); }, "key monitor");
  }

 private:
  static OSStatus handle(EventHandlerCallRef call, EventRef event, void* context) {
    (void)call;
    EventHotKeyID identifier{};
    if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof identifier, nullptr,
                          &identifier) != noErr ||
        identifier.signature != hotKeySignature)
      return eventNotHandledErr;
    static_cast<HotKeyEvents*>(context)->pressed(identifier.id);
    return noErr;
  }

  // True when the handler is in place; a key another app holds is left out.
  bool registerAll() {
    if (handler_) return true;
    const EventTypeSpec pressedType{kEventClassKeyboard, kEventHotKeyPressed};
    if (InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(&HotKeyEvents::handle), 1, &pressedType,
                            this, &handler_) != noErr) {
      handler_ = nullptr;
      return false;
    }
    choices_.clear();
    for (std::uint64_t flags : modifierChoices)
      for (std::uint16_t code : digitKeyCodes) choices_.push_back({code, flags});
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      EventHotKeyRef key = nullptr;
      const EventHotKeyID identifier{hotKeySignature, static_cast<UInt32>(i)};
      if (RegisterEventHotKey(choices_[i].keyCode, carbonModifiers(choices_[i].flags), identifier,
                              GetApplicationEventTarget(), 0, &key) == noErr)
        keys_.push_back(key);
    }
    return true;
  }

  void unregisterAll() {
    for (EventHotKeyRef key : keys_) UnregisterEventHotKey(key);
    keys_.clear();
    if (handler_) RemoveEventHandler(handler_);
    handler_ = nullptr;
  }

  platform::HandlerRegistry<std::function<void(const platform::KeyEvent&)>> monitors_;
  std::vector<HotKeyChoice> choices_;
  std::vector<EventHotKeyRef> keys_;
  EventHandlerRef handler_ = nullptr;
};

// The trust the user grants in Privacy & Security > Accessibility, which
// System Events needs to move other apps' windows for us.
class TrustedAccessibility final : public platform::Accessibility {
 public:
  bool isProcessTrusted(bool prompt) override {
    NSDictionary* options = @{(__bridge NSString*)kAXTrustedCheckOptionPrompt : @(prompt)};
    return AXIsProcessTrustedWithOptions((__bridge CFDictionaryRef)options);
  }
};

}  // namespace

std::unique_ptr<platform::Events> makeEvents() { return std::make_unique<HotKeyEvents>(); }
std::unique_ptr<platform::Accessibility> makeAccessibility() { return std::make_unique<TrustedAccessibility>(); }

}  // namespace cocoa
