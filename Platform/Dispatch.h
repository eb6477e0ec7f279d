#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Service.h"

namespace platform {

using Work = std::function<void()>;

// Quality of service of the global concurrent queues.
enum class QoS { userInteractive, userInitiated, defaultQoS, utility, background };

class Queue {
 public:
  virtual ~Queue() = default;
  virtual void async(Work work) = 0;
  virtual const std::string& label() const = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  // Stops the timer for good; safe to call more than once and from its own block.
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
};

// The main queue, the global queues, serial queues, delayed work and timers.
// The main queue and timers belong to the backend's run loop; the other
// queues run on real threads in every backend. Any thread.
class Dispatch : public Service<Dispatch> {
 public:
  virtual ~Dispatch() = default;

  virtual Queue& main() = 0;
  virtual Queue& global(QoS qos) = 0;
  virtual std::shared_ptr<Queue> makeSerialQueue(const std::string& label) = 0;

  // Runs work on the main queue `seconds` after now.
  virtual void asyncAfterOnMain(double seconds, Work work) = 0;

  // A timer on the main run loop; the first tick comes one interval after scheduling.
  virtual std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> block) = 0;

  virtual bool isMainThread() const = 0;
};

// Inside a catch block: what the caught exception says.
std::string describeCurrentException();

// Runs work; an exception it lets escape is written to the log with `where`
// instead of ending the process.
void runGuarded(const Work& work, const std::string& where);

// The label of the queue whose work the calling thread is running; null on the
// main thread and on threads outside any queue.
const char* currentQueueLabel();

// A counting semaphore whose waits take real time (it waits for real threads
// and child processes).
class Semaphore {
 public:
  explicit Semaphore(long initial = 0) : count_(initial) {}
  void signal();
  void wait();
  // True when signalled within `seconds`.
  bool wait(double seconds);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long count_;
};

// Tracks a set of work items; waits take real time.
class Group {
 public:
  void enter();
  void leave();
  // True when every entered item has left within `seconds`.
  bool wait(double seconds);
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long outstanding_ = 0;
};

// Global concurrent queues and serial queues on a pool of real threads that
// grows when every worker is busy, as the platform's own pool does, so that
// work which blocks on other queued work never deadlocks.
class ThreadedDispatch : public Dispatch {
 public:
  ThreadedDispatch();
  ~ThreadedDispatch() override;

  Queue& global(QoS qos) override;
  std::shared_ptr<Queue> makeSerialQueue(const std::string& label) override;

  // Blocks until every queued and running background item has finished.
  void drainBackground();

 protected:
  class Pool;
  std::shared_ptr<Pool> pool_;

 private:
  class GlobalQueue;
  std::unique_ptr<GlobalQueue> globals_[5];
};

}  // namespace platform
