#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Clock.h"
#include "Platform/Dispatch.h"

namespace platform {

// The main run loop: work and timers ordered by due time on a Clock. With a
// virtual clock nothing becomes due by waiting; time moves only by advance()
// (and by sleeps of background threads). With a real clock run() waits for
// the next due item. Runs on the main thread; work may be added from any thread.
class RunLoop {
 public:
  RunLoop(Clock& clock, bool realTime);
  ~RunLoop();

  // Thread-safe.
  void post(Work work) { postAt(clock_.now(), std::move(work)); }
  void postAfter(double seconds, Work work) { postAt(clock_.now() + (seconds > 0 ? seconds : 0), std::move(work)); }
  std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> block);

  // Main thread only. Runs every item due by the clock's now, including ones they post.
  std::size_t runPending();
  // Virtual clock: moves time forward by `seconds`, running items in time order.
  void advance(double seconds);
  // Runs due items, waiting in real time for other threads to post, until `done`
  // holds or `realTimeout` passes. Returns whether `done` held.
  bool runUntil(const std::function<bool()>& done, double realTimeout = 30.0);
  // Real-time loop until stop().
  void run();
  void stop();

  // Seconds from now to the earliest item, if any.
  std::optional<double> nextDue() const;
  std::size_t pendingCount() const;

  Clock& clock() { return clock_; }

 private:
  class LoopTimer;
  void postAt(double due, Work work);
  bool popDue(double limit, Work& work, double& due);

  Clock& clock_;
  bool realTime_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<std::pair<double, std::uint64_t>, Work> items_;
  std::uint64_t sequence_ = 0;
  bool stopped_ = false;
};

}  // namespace platform
