#include "Platform/Qt/QtEvents.h"

#include <vector>

namespace qtbackend {

std::optional<platform::Events::MonitorToken> QtEvents::addGlobalKeyDownMonitor(
    std::function<void(const platform::KeyEvent&)> handler) {
  return monitors_.add(std::move(handler));
}

void QtEvents::removeMonitor(MonitorToken token) { monitors_.remove(token); }

void QtEvents::deliver(platform::KeyEvent event) {
  dispatch_.main().async([this, event] {
    // A handler may add or remove monitors.
    for (auto& handler : monitors_.handlers()) handler(event);
  });
}

std::size_t QtEvents::monitorCount() const { return monitors_.size(); }

}  // namespace qtbackend
