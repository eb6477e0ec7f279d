#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Platform/Sim/MacState.h"

namespace sim {

// Watches the inbox of a sim root and hands each new event to the handlers of
// its "event" name. Only events posted after construction count. Handlers run
// on the watcher thread (or on the thread calling poll()).
class Inbox {
 public:
  using Handler = std::function<void(const nlohmann::json& event)>;
  using Token = std::uint64_t;

  explicit Inbox(const MacState& state, double interval = 0.1);
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  Token subscribe(const std::string& event, Handler handler);
  void unsubscribe(Token token);

  // Starts the watcher thread (once); stop() and the destructor end it for good.
  void start();
  void stop();
  // Delivers the events that arrived since the last look; returns how many.
  std::size_t poll();

 private:
  void watch();

  MacState state_;
  double interval_;
  std::mutex pollLock_;  // one reader of the inbox at a time
  std::uint64_t offset_ = 0;
  std::mutex handlersLock_;
  std::map<Token, std::pair<std::string, Handler>> handlers_;
  Token nextToken_ = 1;
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace sim
