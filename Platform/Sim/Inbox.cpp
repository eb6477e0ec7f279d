#include "Platform/Sim/Inbox.h"

#include <sys/stat.h>

#include <chrono>

namespace sim {

Inbox::Inbox(const MacState& state, double interval) : state_(state), interval_(interval) {
  struct stat st {};
  if (::stat(state_.inboxPath().c_str(), &st) == 0) offset_ = static_cast<std::uint64_t>(st.st_size);
}

Inbox::~Inbox() { stop(); }

void Inbox::stop() {
  {
    std::lock_guard lock(stopLock_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

Inbox::Token Inbox::subscribe(const std::string& event, Handler handler) {
  std::lock_guard lock(handlersLock_);
  Token token = nextToken_++;
  handlers_.emplace(token, std::make_pair(event, std::move(handler)));
  return token;
}

void Inbox::unsubscribe(Token token) {
  std::lock_guard lock(handlersLock_);
  handlers_.erase(token);
}

void Inbox::start() {
  std::lock_guard lock(stopLock_);
  if (!watcher_.joinable() && !stopping_) watcher_ = std::thread([this] { watch(); });
}

std::size_t Inbox::poll() {
  std::vector<nlohmann::json> events;
  {
    std::lock_guard lock(pollLock_);
    events = state_.eventsSince(offset_);
  }
  for (const auto& event : events) {
    std::string name = event.value("event", "");
    std::vector<Handler> matching;
    {
      std::lock_guard lock(handlersLock_);
      for (const auto& [token, entry] : handlers_)
        if (entry.first == name) matching.push_back(entry.second);
    }
    for (const auto& handler : matching) handler(event);
  }
  return events.size();
}

void Inbox::watch() {
  std::unique_lock lock(stopLock_);
  while (!stopping_) {
    lock.unlock();
    poll();
    lock.lock();
    stopSignal_.wait_for(lock, std::chrono::duration<double>(interval_), [this] { return stopping_; });
  }
}

}  // namespace sim
