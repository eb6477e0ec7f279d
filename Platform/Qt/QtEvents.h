#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/HandlerRegistry.h"

namespace qtbackend {

// Linux gives an application no key presses meant for others; whoever can see
// them (the simulated Mac's inbox) hands them in through deliver().
class QtEvents final : public platform::Events {
 public:
  explicit QtEvents(platform::Dispatch& dispatch) : dispatch_(dispatch) {}

  std::optional<MonitorToken> addGlobalKeyDownMonitor(std::function<void(const platform::KeyEvent&)> handler) override;
  void removeMonitor(MonitorToken token) override;

  // Thread-safe: the monitors see the key press on the main thread, in order.
  void deliver(platform::KeyEvent event);
  std::size_t monitorCount() const;

 private:
  platform::Dispatch& dispatch_;
  platform::HandlerRegistry<std::function<void(const platform::KeyEvent&)>> monitors_;
};

class QtAccessibility final : public platform::Accessibility {
 public:
  bool isProcessTrusted(bool prompt) override {
    if (prompt) ++prompts;
    return trusted;
  }
  std::atomic<bool> trusted{true};
  std::atomic<int> prompts{0};
};

}  // namespace qtbackend
