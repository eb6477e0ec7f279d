#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Qt/QtPlatform.h"

using namespace platform;

TEST(QtDispatch, MainQueueWorkFromAnyThreadRunsOnTheMainThreadInOrder) {
  qtbackend::QtPlatform qt;
  std::vector<int> order;
  std::atomic<bool> allOnMain{true};
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i)
      qt.dispatch.main().async([&, i] {
        if (!qt.dispatch.isMainThread()) allOnMain = false;
        order.push_back(i);
      });
  });
  poster.join();
  EXPECT_FALSE(qt.dispatch.isMainThread() && order.size() == 50);
  ASSERT_TRUE(qt.runUntil([&] { return order.size() == 50; }));
  EXPECT_TRUE(allOnMain);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(QtDispatch, BackgroundWorkHandsItsResultBackToTheMainQueue) {
  qtbackend::QtPlatform qt;
  std::optional<std::string> result;
  qt.dispatch.global(QoS::utility).async([&] {
    std::string computed = Dispatch::shared().isMainThread() ? "main" : "background";
    Dispatch::shared().main().async([&, computed] { result = computed; });
  });
  ASSERT_TRUE(qt.runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result, "background");
}

TEST(QtDispatch, TimersAndDelayedWorkFire) {
  qtbackend::QtPlatform qt;
  int ticks = 0;
  auto repeating = qt.dispatch.scheduleTimer(0.01, true, [&](Timer& timer) {
    if (++ticks == 3) timer.invalidate();
  });
  int once = 0;
  auto single = qt.dispatch.scheduleTimer(0.01, false, [&](Timer&) { ++once; });
  bool delayed = false;
  std::thread([&] { qt.dispatch.asyncAfterOnMain(0.02, [&] { delayed = qt.dispatch.isMainThread(); }); }).join();
  ASSERT_TRUE(qt.runUntil([&] { return ticks == 3 && once == 1 && delayed; }));
  EXPECT_FALSE(repeating->isValid());
  EXPECT_FALSE(single->isValid());
  // Nothing fires after its end.
  qt.runUntil([] { return false; }, 0.1);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(once, 1);
}

TEST(QtDispatch, ATimerDroppedByItsOwnerKeepsRunningUntilInvalidated) {
  qtbackend::QtPlatform qt;
  int ticks = 0;
  std::weak_ptr<Timer> weak = qt.dispatch.scheduleTimer(0.005, true, [&](Timer&) { ++ticks; });
  ASSERT_TRUE(qt.runUntil([&] { return ticks >= 2; }));
  auto timer = weak.lock();
  ASSERT_NE(timer, nullptr);
  timer->invalidate();
  int seen = ticks;
  qt.runUntil([] { return false; }, 0.05);
  EXPECT_EQ(ticks, seen);
}

TEST(QtEvents, DeliveredKeyPressesReachTheMonitorsOnTheMainThread) {
  qtbackend::QtPlatform qt;
  std::vector<KeyEvent> seen;
  bool onMain = true;
  auto token = Events::shared().addGlobalKeyDownMonitor([&](const KeyEvent& event) {
    onMain = onMain && qt.dispatch.isMainThread();
    seen.push_back(event);
  });
  ASSERT_TRUE(token);
  std::thread([&] { qt.events.deliver({commandKey | optionKey, 18}); }).join();
  ASSERT_TRUE(qt.runUntil([&] { return seen.size() == 1; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(seen[0].keyCode, 18);
  EXPECT_EQ(seen[0].modifierFlags, commandKey | optionKey);
  Events::shared().removeMonitor(*token);
  qt.events.deliver({commandKey, 19});
  qt.runUntil([] { return false; }, 0.05);
  EXPECT_EQ(seen.size(), 1u);
}

TEST(QtApplication, TerminateRunsTheHandlerOnceAndEndsTheLoop) {
  qtbackend::QtPlatform qt;
  int handled = 0;
  Application::shared().setWillTerminateHandler([&] { ++handled; });
  Dispatch::shared().main().async([] { Application::shared().terminate(); });
  EXPECT_EQ(qt.run(), 0);
  Application::shared().terminate();
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(qt.application.isTerminated());
}
