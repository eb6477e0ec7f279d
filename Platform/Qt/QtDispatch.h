#pragma once

#include <memory>
#include <set>
#include <thread>

#include "Platform/Dispatch.h"

class QObject;

namespace qtbackend {

// The main queue, delayed work and timers run in Qt's event loop; the global
// and serial queues on the shared thread pool.
class QtDispatch final : public platform::ThreadedDispatch {
 public:
  // On the thread that runs Qt's event loop, after the QApplication exists.
  QtDispatch();
  ~QtDispatch() override;

  platform::Queue& main() override;
  void asyncAfterOnMain(double seconds, platform::Work work) override;
  std::shared_ptr<platform::Timer> scheduleTimer(double interval, bool repeats,
                                                 std::function<void(platform::Timer&)> block) override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

 private:
  class MainQueue;
  class LoopTimer;
  // Runs `work` on the main thread: now when already there, else posted.
  void onMain(platform::Work work);

  std::thread::id mainThread_;
  // Receiver of everything posted to the main thread; what is still pending
  // when it goes is dropped with it.
  std::unique_ptr<QObject> context_;
  std::unique_ptr<MainQueue> main_;
  // Scheduled timers stay alive until they are invalidated, as the run loop keeps them.
  std::set<std::shared_ptr<LoopTimer>> timers_;
};

}  // namespace qtbackend
