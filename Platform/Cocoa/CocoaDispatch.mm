// Dispatch on libdispatch: the main queue is drained by the run loop that
// [NSApp run] drives, the global queues are the system's own pool (it grows
// when work blocks, as ThreadedDispatch does elsewhere), timers are dispatch
// sources on the main queue.
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace cocoa {
namespace {

dispatch_time_t dispatchTimeAfter(double seconds) {
  if (!(seconds > 0)) return DISPATCH_TIME_NOW;
  return dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(std::llround(seconds * 1e9)));
}

class LibdispatchQueue final : public platform::Queue {
 public:
  LibdispatchQueue(dispatch_queue_t queue, std::string label) : queue_(queue), label_(std::move(label)) {}

  void async(platform::Work work) override {
    // The label is copied into the block: a serial queue may go before its work has run.
    std::string where = label_;
    dispatch_async(queue_, ^{
      platform::runGuarded(work, where);
    });
  }
  const std::string& label() const override { return label_; }

 private:
  dispatch_queue_t queue_;
  std::string label_;
};

// A timer keeps itself alive while it is scheduled, as a run loop keeps its timers.
class SourceTimer final : public platform::Timer, public std::enable_shared_from_this<SourceTimer> {
 public:
  SourceTimer(double interval, bool repeats, std::function<void(platform::Timer&)> block)
      : interval_(interval > 0 ? interval : 0), repeats_(repeats), block_(std::move(block)) {}

  void start() {
    source_ = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    const uint64_t nanoseconds = static_cast<uint64_t>(std::llround(interval_ * 1e9));
    // A tenth of the interval of leeway, at most a second: lets the system group wake-ups.
    const uint64_t leeway = std::min<uint64_t>(nanoseconds / 10, NSEC_PER_SEC);
    dispatch_source_set_timer(source_, dispatchTimeAfter(interval_),
                              repeats_ ? (nanoseconds > 0 ? nanoseconds : 1) : DISPATCH_TIME_FOREVER, leeway);
    self_ = shared_from_this();
    std::weak_ptr<SourceTimer> weak = self_;
    dispatch_source_set_event_handler(source_, ^{
      if (auto timer = weak.lock()) timer->fire();
    });
    dispatch_resume(source_);
  }

  void invalidate() override {
    if (!valid_.exchange(false)) return;
    dispatch_source_cancel(source_);
    self_.reset();
  }
  bool isValid() const override { return valid_.load(); }

 private:
  void fire() {
    if (!valid_.load()) return;
    auto keepAlive = shared_from_this();
    platform::runGuarded([&] { block_(*this); }, "timer");
    if (!repeats_) invalidate();
  }

  double interval_;
  bool repeats_;
  std::function<void(platform::Timer&)> block_;
  dispatch_source_t source_ = nullptr;
  std::atomic<bool> valid_{true};
  std::shared_ptr<SourceTimer> self_;
};

dispatch_qos_class_t qosClass(platform::QoS qos) {
  switch (qos) {
    case platform::QoS::userInteractive: return QOS_CLASS_USER_INTERACTIVE;
    case platform::QoS::userInitiated: return QOS_CLASS_USER_INITIATED;
    case platform::QoS::defaultQoS: return QOS_CLASS_DEFAULT;
    case platform::QoS::utility: return QOS_CLASS_UTILITY;
    case platform::QoS::background: return QOS_CLASS_BACKGROUND;
  }
  return QOS_CLASS_DEFAULT;
}

class LibdispatchDispatch final : public platform::Dispatch {
 public:
  LibdispatchDispatch()
      : main_(dispatch_get_main_queue(), "com.apple.main-thread"),
        globals_{{dispatch_get_global_queue(qosClass(platform::QoS::userInteractive), 0), "global.userInteractive"},
                 {dispatch_get_global_queue(qosClass(platform::QoS::userInitiated), 0), "global.userInitiated"},
                 {dispatch_get_global_queue(qosClass(platform::QoS::defaultQoS), 0), "global.default"},
                 {dispatch_get_global_queue(qosClass(platform::QoS::utility), 0), "global.utility"},
                 {dispatch_get_global_queue(qosClass(platform::QoS::background), 0), "global.background"}} {}

  platform::Queue& main() override { return main_; }
  platform::Queue& global(platform::QoS qos) override { return globals_[static_cast<int>(qos)]; }

  std::shared_ptr<platform::Queue> makeSerialQueue(const std::string& label) override {
    dispatch_queue_attr_t attributes =
        dispatch_queue_attr_make_with_qos_class(DISPATCH_QUEUE_SERIAL, QOS_CLASS_USER_INITIATED, 0);
    dispatch_queue_t queue = dispatch_queue_create(label.c_str(), attributes);
    return std::make_shared<LibdispatchQueue>(queue, label);
  }

  void asyncAfterOnMain(double seconds, platform::Work work) override {
    dispatch_after(dispatchTimeAfter(seconds), dispatch_get_main_queue(), ^{
      platform::runGuarded(work, "main queue (delayed)");
    });
  }

  std::shared_ptr<platform::Timer> scheduleTimer(double interval, bool repeats,
                                                 std::function<void(platform::Timer&)> block) override {
    auto timer = std::make_shared<SourceTimer>(interval, repeats, std::move(block));
    timer->start();
    return timer;
  }

  bool isMainThread() const override { return [NSThread isMainThread]; }

 private:
  LibdispatchQueue main_;
  LibdispatchQueue globals_[5];
};

}  // namespace

std::unique_ptr<platform::Dispatch> makeDispatch() { return std::make_unique<LibdispatchDispatch>(); }

}  // namespace cocoa
