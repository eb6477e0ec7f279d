#pragma once

// Input of the simulated Mac: key presses in other applications arrive through
// the inbox (`kivora-sim send key`), and the accessibility trust is mac.json's.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/Events.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/Inbox.h"

namespace sim {

// The global key-down monitor: each inbox event {"event": "key", "modifierFlags": N,
// "keyCode": K} reaches the monitors on the main queue, but only while the app is
// trusted for accessibility, as the platform feeds global monitors only then.
// Events with a missing or out-of-range field are dropped.
class SimEvents final : public platform::Events {
 public:
  SimEvents(const MacState& state, Inbox& inbox);
  ~SimEvents() override;
  SimEvents(const SimEvents&) = delete;
  SimEvents& operator=(const SimEvents&) = delete;

  std::optional<MonitorToken> addGlobalKeyDownMonitor(std::function<void(const platform::KeyEvent&)> handler) override;
  void removeMonitor(MonitorToken token) override;

 private:
  struct Monitors;
  void deliver(const nlohmann::json& event);

  MacState state_;
  Inbox& inbox_;
  Inbox::Token subscription_;
  // Shared with the work queued on the main queue, which may outlive this object.
  std::shared_ptr<Monitors> monitors_;
};

// "accessibility.trusted" of mac.json; a check with the prompt option while not
// trusted counts a system prompt in "accessibility.prompts".
class SimAccessibility final : public platform::Accessibility {
 public:
  explicit SimAccessibility(const MacState& state) : state_(state) {}
  bool isProcessTrusted(bool prompt) override;

 private:
  MacState state_;
};

// A key event as the inbox carries it; nothing when a field is missing or out of range.
std::optional<platform::KeyEvent> keyEventFrom(const nlohmann::json& event);

}  // namespace sim
