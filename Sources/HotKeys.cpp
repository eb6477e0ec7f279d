#include "HotKeys.h"

#include "Platform/Dispatch.h"

namespace {

struct HotKeyModifier {
  const char* value;
  const char* symbol;
  std::uint64_t flags;
};

constexpr HotKeyModifier hotKeyModifierTable[] = {
    {"cmd_ctrl", "⌘⌃", platform::commandKey | platform::controlKey},
    {"ctrl", "⌃", platform::controlKey},
    {"opt_cmd", "⌥⌘", platform::optionKey | platform::commandKey},
    {"ctrl_shift", "⌃⇧", platform::controlKey | platform::shiftKey},
};

// Unknown values work as Command and Control.
const HotKeyModifier& hotKeyModifierFor(const std::string& value) {
  for (const auto& modifier : hotKeyModifierTable)
    if (value == modifier.value) return modifier;
  return hotKeyModifierTable[0];
}

}  // namespace

HotKeys::HotKeys(HotKeysDelegate& delegate, Config& config) : delegate_(delegate), config_(config) {}

HotKeys::~HotKeys() {
  if (hotkeyMonitor_)
    if (auto* events = platform::Events::installed()) events->removeMonitor(*hotkeyMonitor_);
}

const std::map<std::uint16_t, int>& HotKeys::digitKeycodes() {
  static const std::map<std::uint16_t, int> codes{{18, 0}, {19, 1}, {20, 2}, {21, 3}, {23, 4},
                                                  {22, 5}, {26, 6}, {28, 7}, {25, 8}};
  return codes;
}

std::string HotKeys::currentHotkeySymbol() const {
  return hotKeyModifierFor(config_.get(Settings::hotkeyModifier)).symbol;
}

bool HotKeys::isEnabled() const { return config_.get(Settings::hotkeysEnabled); }

void HotKeys::setEnabled(bool enabled) {
  config_.set(Settings::hotkeysEnabled, enabled);
  config_.save();
  stopHotkeys();
  if (enabled) startHotkeys();
}

void HotKeys::setModifier(const std::string& value) {
  config_.set(Settings::hotkeyModifier, value);
  config_.save();
  if (isEnabled()) startHotkeys();
}

void HotKeys::startHotkeys() {
  stopHotkeys();
  constexpr std::uint64_t relevant =
      platform::shiftKey | platform::controlKey | platform::optionKey | platform::commandKey;
  hotkeyMonitor_ = platform::Events::shared().addGlobalKeyDownMonitor([weak = weak_from_this()](
                                                                          const platform::KeyEvent& event) {
    auto self = weak.lock();
    if (!self) return;
    const HotKeyModifier& required = hotKeyModifierFor(self->config_.get(Settings::hotkeyModifier));
    if ((event.modifierFlags & relevant) != required.flags) return;
    auto code = digitKeycodes().find(event.keyCode);
    if (code == digitKeycodes().end()) return;
    // The numbers the menu shows, which a list with gaps does not have yet.
    auto profiles = self->delegate_.completeProfileList();
    if (!profiles) return;
    if (static_cast<std::size_t>(code->second) >= profiles->size()) return;
    platform::Dispatch::shared().main().async([weak, name = (*profiles)[static_cast<std::size_t>(code->second)].name] {
      if (auto hotKeys = weak.lock()) hotKeys->delegate_.startShortcutSwitch(name);
    });
  });
}

void HotKeys::stopHotkeys() {
  if (hotkeyMonitor_) platform::Events::shared().removeMonitor(*hotkeyMonitor_);
  hotkeyMonitor_.reset();
}
