#include "Platform/Qt/QtDispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>

namespace qtbackend {

namespace {
int milliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::min(std::ceil(seconds * 1000), 2147483647.0));
}
}  // namespace

// The work travels in a queue of our own and the posted event only says "run the
// next one": the hand-over then goes through a lock that ThreadSanitizer sees,
// rather than through Qt's event queue, whose locking it cannot see.
class QtDispatch::MainQueue final : public QObject, public platform::Queue {
 public:
  // Created on the main thread, so its events are delivered there.
  MainQueue() = default;
  // Posting an event is thread-safe; it is delivered in the receiver's (main) thread.
  void async(platform::Work work) override {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  const std::string& label() const override { return label_; }

 protected:
  // One event per item, so items run in order, interleaved with Qt's own events.
  void customEvent(QEvent*) override {
    platform::Work work;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) return;
      work = std::move(items_.front());
      items_.pop_front();
    }
    work();
  }

 private:
  std::mutex mutex_;
  std::deque<platform::Work> items_;
  std::string label_ = "com.apple.main-thread";
};

class QtDispatch::LoopTimer final : public platform::Timer, public std::enable_shared_from_this<LoopTimer> {
 public:
  LoopTimer(QtDispatch& dispatch, std::function<void(platform::Timer&)> block)
      : dispatch_(dispatch), block_(std::move(block)) {}

  // Main thread.
  void start(double interval, bool repeats) {
    if (!valid_) return finish();
    timer_ = new QTimer(dispatch_.context_.get());
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(!repeats);
    // The platform's timers use 0.1 ms for an interval of zero or less; Qt counts whole milliseconds.
    timer_->setInterval(std::max(1, milliseconds(interval)));
    QObject::connect(timer_, &QTimer::timeout, timer_, [this, repeats] { fire(repeats); });
    timer_->start();
  }

  void invalidate() override {
    if (!valid_.exchange(false)) return;
    std::weak_ptr<LoopTimer> weak = weak_from_this();
    dispatch_.onMain([weak] {
      if (auto self = weak.lock()) self->finish();
    });
  }
  bool isValid() const override { return valid_; }

 private:
  void fire(bool repeats) {
    if (!valid_) return;
    auto keepAlive = shared_from_this();
    if (!repeats) valid_ = false;
    block_(*this);
    if (!valid_) finish();
  }

  // Main thread: stops the Qt timer and lets the dispatch drop this one.
  void finish() {
    if (timer_) {
      timer_->stop();
      timer_->deleteLater();
      timer_ = nullptr;
    }
    dispatch_.timers_.erase(shared_from_this());
  }

  QtDispatch& dispatch_;
  std::function<void(platform::Timer&)> block_;
  std::atomic<bool> valid_{true};
  QTimer* timer_ = nullptr;
};

QtDispatch::QtDispatch()
    : mainThread_(std::this_thread::get_id()),
      context_(std::make_unique<QObject>()),
      main_(std::make_unique<MainQueue>()) {}

QtDispatch::~QtDispatch() {
  // Timers nobody invalidated end with the event loop they ran in.
  timers_.clear();
}

platform::Queue& QtDispatch::main() { return *main_; }

void QtDispatch::onMain(platform::Work work) {
  if (isMainThread()) work();
  else main_->async(std::move(work));
}

void QtDispatch::asyncAfterOnMain(double seconds, platform::Work work) {
  auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(std::max(seconds, 0.0)));
  onMain([this, due, work = std::move(work)] {
    // Counted from the call, not from when the main thread got to it.
    double left = std::chrono::duration<double>(due - std::chrono::steady_clock::now()).count();
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
      timer->deleteLater();
      work();
    });
    timer->start(milliseconds(left));
  });
}

std::shared_ptr<platform::Timer> QtDispatch::scheduleTimer(double interval, bool repeats,
                                                           std::function<void(platform::Timer&)> block) {
  auto timer = std::make_shared<LoopTimer>(*this, std::move(block));
  onMain([this, timer, interval, repeats] {
    timers_.insert(timer);
    timer->start(interval, repeats);
  });
  return timer;
}

}  // namespace qtbackend
