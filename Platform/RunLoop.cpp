#include "Platform/RunLoop.h"

#include <atomic>
#include <chrono>

namespace platform {

class RunLoop::LoopTimer final : public Timer, public std::enable_shared_from_this<LoopTimer> {
 public:
  LoopTimer(RunLoop& loop, double interval, bool repeats, std::function<void(Timer&)> block)
      : loop_(loop), interval_(interval), repeats_(repeats), block_(std::move(block)) {}

  void invalidate() override { valid_ = false; }
  bool isValid() const override { return valid_; }

  void arm(double due) {
    loop_.postAt(due, [self = shared_from_this(), due] { self->fire(due); });
  }

 private:
  void fire(double due) {
    if (!valid_) return;
    if (!repeats_) valid_ = false;
    block_(*this);
    // Repeats keep their schedule from the first fire date, as the platform's timers do.
    if (repeats_ && valid_) arm(due + interval_);
  }

  RunLoop& loop_;
  double interval_;
  bool repeats_;
  std::function<void(Timer&)> block_;
  std::atomic<bool> valid_{true};
};

RunLoop::RunLoop(Clock& clock, bool realTime) : clock_(clock), realTime_(realTime) {}

RunLoop::~RunLoop() = default;

void RunLoop::postAt(double due, Work work) {
  {
    std::lock_guard lock(mutex_);
    items_.emplace(std::make_pair(due, sequence_++), std::move(work));
  }
  cv_.notify_all();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> block) {
  // The platform's timers use 0.1 ms for an interval of zero or less.
  if (!(interval > 0)) interval = 0.0001;
  auto timer = std::make_shared<LoopTimer>(*this, interval, repeats, std::move(block));
  timer->arm(clock_.now() + interval);
  return timer;
}

bool RunLoop::popDue(double limit, Work& work, double& due) {
  std::lock_guard lock(mutex_);
  if (items_.empty() || items_.begin()->first.first > limit) return false;
  auto it = items_.begin();
  due = it->first.first;
  work = std::move(it->second);
  items_.erase(it);
  return true;
}

std::size_t RunLoop::runPending() {
  std::size_t count = 0;
  Work work;
  double due = 0;
  while (popDue(clock_.now(), work, due)) {
    work();
    work = nullptr;
    ++count;
  }
  return count;
}

void RunLoop::advance(double seconds) {
  double target = clock_.now() + (seconds > 0 ? seconds : 0);
  Work work;
  double due = 0;
  while (popDue(target, work, due)) {
    if (auto* settable = dynamic_cast<SettableClock*>(&clock_); settable && due > clock_.now()) settable->set(due);
    work();
    work = nullptr;
  }
  if (auto* settable = dynamic_cast<SettableClock*>(&clock_); settable && target > clock_.now()) settable->set(target);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(realTimeout));
  for (;;) {
    runPending();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    auto wakeAt = deadline;
    if (!items_.empty()) {
      double wait = items_.begin()->first.first - clock_.now();
      if (wait <= 0) continue;
      // A virtual clock can also be moved by another thread's sleep, which
      // posts nothing, so look again soon rather than at the deadline.
      auto next =
          std::chrono::steady_clock::now() +
          (realTime_
               ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait))
               : std::chrono::steady_clock::duration(std::chrono::milliseconds(10)));
      if (next < wakeAt) wakeAt = next;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      runPending();
      return done();
    }
    std::size_t before = items_.size();
    std::uint64_t sequence = sequence_;
    cv_.wait_until(lock, wakeAt, [&] { return items_.size() != before || sequence_ != sequence; });
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  runUntil(
      [this] {
        std::lock_guard lock(mutex_);
        return stopped_;
      },
      // About three years: far enough to mean "until stopped" without overflowing the clock.
      1e8);
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ++sequence_;
  }
  cv_.notify_all();
}

std::optional<double> RunLoop::nextDue() const {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  return items_.begin()->first.first - clock_.now();
}

std::size_t RunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace platform
