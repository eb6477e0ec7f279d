#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/Service.h"

namespace platform {

// Modifier flags of a key event, with the platform's bit values.
enum ModifierFlag : std::uint64_t {
  capsLockKey = 1ull << 16,
  shiftKey = 1ull << 17,
  controlKey = 1ull << 18,
  optionKey = 1ull << 19,
  commandKey = 1ull << 20,
  numericPadKey = 1ull << 21,
  functionKey = 1ull << 23,
};

struct KeyEvent {
  std::uint64_t modifierFlags = 0;
  std::uint16_t keyCode = 0;
};

// System-wide key presses sent to other applications. Main thread only.
class Events : public Service<Events> {
 public:
  using MonitorToken = std::uint64_t;
  virtual ~Events() = default;
  // The handler runs on the main thread; nothing when the platform refuses a monitor.
  virtual std::optional<MonitorToken> addGlobalKeyDownMonitor(std::function<void(const KeyEvent&)> handler) = 0;
  virtual void removeMonitor(MonitorToken token) = 0;
};

// Whether the user has trusted the app for accessibility. Any thread.
class Accessibility : public Service<Accessibility> {
 public:
  virtual ~Accessibility() = default;
  // With `prompt`, the system may offer its own prompt to grant the trust.
  virtual bool isProcessTrusted(bool prompt) = 0;
};

}  // namespace platform
