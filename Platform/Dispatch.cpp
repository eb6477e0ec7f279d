#include "Platform/Dispatch.h"

#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "Platform/Log.h"

namespace platform {

namespace {
thread_local const char* runningQueueLabel = nullptr;

// Names the queue for the length of one item, for the thread-rule checks' messages.
class QueueLabelScope {
 public:
  // `label` must outlive the scope.
  explicit QueueLabelScope(const char* label) : previous_(std::exchange(runningQueueLabel, label)) {}
  ~QueueLabelScope() { runningQueueLabel = previous_; }
  QueueLabelScope(const QueueLabelScope&) = delete;
  QueueLabelScope& operator=(const QueueLabelScope&) = delete;

 private:
  const char* previous_;
};

std::chrono::steady_clock::duration toDuration(double seconds) {
  if (seconds < 0) seconds = 0;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

const char* currentQueueLabel() { return runningQueueLabel; }

// Notified under the lock: once the lock is free, a woken waiter may destroy the semaphore.
void Semaphore::signal() {
  std::lock_guard lock(mutex_);
  ++count_;
  cv_.notify_one();
}

void Semaphore::wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return count_ > 0; });
  --count_;
}

bool Semaphore::wait(double seconds) {
  std::unique_lock lock(mutex_);
  if (!cv_.wait_for(lock, toDuration(seconds), [&] { return count_ > 0; })) return false;
  --count_;
  return true;
}

void Group::enter() {
  std::lock_guard lock(mutex_);
  ++outstanding_;
}

void Group::leave() {
  std::lock_guard lock(mutex_);
  --outstanding_;
  cv_.notify_all();
}

bool Group::wait(double seconds) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, toDuration(seconds), [&] { return outstanding_ <= 0; });
}

void Group::wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return outstanding_ <= 0; });
}

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

void runGuarded(const Work& work, const std::string& where) {
  try {
    work();
  } catch (...) {
    std::string line = "Kivora: " + where + ": " + describeCurrentException();
    if (Log* log = Log::installed()) log->write(line);
    else StderrLog().write(line);
  }
}

// Workers are detached so that a process can exit while a worker is blocked
// in a system call; the pool itself is shared with them and outlives them.
class ThreadedDispatch::Pool : public std::enable_shared_from_this<Pool> {
 public:
  static constexpr size_t maxWorkers = 64;

  void submit(Work work) {
    bool spawn = false;
    {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(work));
      ++pending_;
      if (idle_ == 0 && workers_ < maxWorkers) {
        ++workers_;
        spawn = true;
      }
    }
    if (spawn) {
      std::thread([self = shared_from_this()] { self->workerLoop(); }).detach();
    } else {
      cv_.notify_one();
    }
  }

  void drain() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return pending_ == 0; });
  }

  // Lets idle workers end once the queue is empty; work still queued runs first.
  void shutdown() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
  }

 private:
  void workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [&] { return !work_.empty() || stopping_; });
      --idle_;
      if (work_.empty()) {
        --workers_;
        return;
      }
      Work work = std::move(work_.front());
      work_.pop_front();
      lock.unlock();
      runGuarded(work, "background work ended with an exception");
      work = nullptr;
      lock.lock();
      if (--pending_ == 0) drained_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable drained_;
  std::deque<Work> work_;
  size_t workers_ = 0;
  size_t idle_ = 0;
  size_t pending_ = 0;
  bool stopping_ = false;
};

class ThreadedDispatch::GlobalQueue : public Queue {
 public:
  // `label` is a literal: work may outlive the queue.
  GlobalQueue(std::shared_ptr<Pool> pool, const char* label) : pool_(std::move(pool)), name_(label), label_(label) {}
  void async(Work work) override {
    pool_->submit([name = name_, work = std::move(work)] {
      QueueLabelScope scope(name);
      work();
    });
  }
  const std::string& label() const override { return label_; }

 private:
  std::shared_ptr<Pool> pool_;
  const char* name_;
  std::string label_;
};

namespace {

// Runs its items one at a time, in order, borrowing a pool worker while it has work.
class SerialQueue : public Queue, public std::enable_shared_from_this<SerialQueue> {
 public:
  SerialQueue(std::function<void(Work)> submit, std::string label)
      : submit_(std::move(submit)), label_(std::move(label)) {}

  void async(Work work) override {
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(work));
      if (!running_) {
        running_ = true;
        start = true;
      }
    }
    if (start) submit_([self = shared_from_this()] { self->drain(); });
  }

  const std::string& label() const override { return label_; }

 private:
  void drain() {
    for (;;) {
      Work work;
      {
        std::lock_guard lock(mutex_);
        if (items_.empty()) {
          running_ = false;
          return;
        }
        work = std::move(items_.front());
        items_.pop_front();
      }
      QueueLabelScope scope(label_.c_str());
      runGuarded(work, label_ + " ended with an exception");
    }
  }

  std::function<void(Work)> submit_;
  std::string label_;
  std::mutex mutex_;
  std::deque<Work> items_;
  bool running_ = false;
};

}  // namespace

ThreadedDispatch::ThreadedDispatch() : pool_(std::make_shared<Pool>()) {
  static const char* const labels[] = {"com.apple.root.user-interactive-qos", "com.apple.root.user-initiated-qos",
                                       "com.apple.root.default-qos", "com.apple.root.utility-qos",
                                       "com.apple.root.background-qos"};
  for (int i = 0; i < 5; ++i) globals_[i] = std::make_unique<GlobalQueue>(pool_, labels[i]);
}

ThreadedDispatch::~ThreadedDispatch() { pool_->shutdown(); }

Queue& ThreadedDispatch::global(QoS qos) { return *globals_[static_cast<int>(qos)]; }

std::shared_ptr<Queue> ThreadedDispatch::makeSerialQueue(const std::string& label) {
  std::weak_ptr<Pool> pool = pool_;
  return std::make_shared<SerialQueue>(
      [pool](Work work) {
        if (auto p = pool.lock()) p->submit(std::move(work));
      },
      label);
}

void ThreadedDispatch::drainBackground() { pool_->drain(); }

}  // namespace platform
