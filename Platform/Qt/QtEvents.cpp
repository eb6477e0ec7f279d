#include "Platform/Qt/QtEvents.h"

#include <vector>

namespace qtbackend {

std::optional<platform::Events::MonitorToken> QtEvents::addGlobalKeyDownMonitor(
    std::function<void(const platform::KeyEvent&)> handler) {
  std::lock_guard lock(mutex_);
  monitors_[next_] = std::move(handler);
  return next_++;
}

void QtEvents::removeMonitor(MonitorToken token) {
  std::lock_guard lock(mutex_);
  monitors_.erase(token);
}

void QtEvents::deliver(platform::KeyEvent event) {
  dispatch_.main().async([this, event] {
    std::vector<std::function<void(const platform::KeyEvent&)>> handlers;
    {
      std::lock_guard lock(mutex_);
      for (auto& [token, handler] : monitors_) handlers.push_back(handler);
    }
    // A handler may add or remove monitors.
    for (auto& handler : handlers) handler(event);
  });
}

std::size_t QtEvents::monitorCount() const {
  std::lock_guard lock(mutex_);
  return monitors_.size();
}

}  // namespace qtbackend
