// The global key monitor and the accessibility trust of the simulated Mac.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "Platform/Sim/SimInput.h"
#include "sim/SimAppFixture.h"

using sim::Mac;

namespace {

class SimInputTest : public simtest::SimAppTest {
 protected:
  // Installs a monitor that records every press and whether it came on the main thread.
  platform::Events::MonitorToken monitor() {
    auto token = platform::Events::shared().addGlobalKeyDownMonitor([this](const platform::KeyEvent& key) {
      std::lock_guard lock(mutex);
      presses.push_back(key);
      allOnMain = allOnMain && platform::Dispatch::shared().isMainThread();
    });
    EXPECT_TRUE(token);
    return token.value_or(0);
  }
  std::size_t pressCount() {
    std::lock_guard lock(mutex);
    return presses.size();
  }
  // Pumps the main queue until `count` presses arrived through the watcher.
  bool waitFor(std::size_t count) {
    return platform.runUntil([&] { return pressCount() >= count; }, 10);
  }
  // Without the watcher: reads the inbox on this thread and runs what that queued,
  // so a press that must not arrive has had its chance.
  void deliverNow() {
    services.inbox.stop();
    services.inbox.poll();
    platform.runPending();
  }

  std::mutex mutex;
  std::vector<platform::KeyEvent> presses;
  bool allOnMain = true;
};

TEST_F(SimInputTest, KeyPressesSentWithKivoraSimReachTheMonitorOnTheMainThread) {
  monitor();
  sim({"send", "key", "cmd+ctrl", "18"});
  sim({"send", "key", "393216", "25"});  // shift + control as flags
  ASSERT_TRUE(waitFor(2));
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].modifierFlags, platform::commandKey | platform::controlKey);
  EXPECT_EQ(presses[0].keyCode, 18);
  EXPECT_EQ(presses[1].modifierFlags, platform::shiftKey | platform::controlKey);
  EXPECT_EQ(presses[1].keyCode, 25);
  EXPECT_TRUE(allOnMain);
}

TEST_F(SimInputTest, EveryMonitorGetsThePressUntilItIsRemoved) {
  std::atomic<int> second{0};
  monitor();
  auto other = platform::Events::shared().addGlobalKeyDownMonitor([&](const platform::KeyEvent&) { ++second; });
  ASSERT_TRUE(other);
  sim({"send", "key", "cmd", "19"});
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(second.load(), 1);

  platform::Events::shared().removeMonitor(*other);
  sim({"send", "key", "cmd", "20"});
  deliverNow();
  EXPECT_EQ(pressCount(), 2u);
  EXPECT_EQ(second.load(), 1);
}

TEST_F(SimInputTest, AMonitorRemovedBeforeItsQueuedPressRunsGetsNothing) {
  auto token = monitor();
  services.inbox.stop();
  box.state.post({{"event", "key"}, {"modifierFlags", 0}, {"keyCode", 18}});
  ASSERT_EQ(services.inbox.poll(), 1u);  // queued on the main queue, not run yet
  platform::Events::shared().removeMonitor(token);
  platform.runPending();
  EXPECT_EQ(pressCount(), 0u);
}

TEST_F(SimInputTest, WithoutAccessibilityTrustTheMonitorIsNotFed) {
  monitor();
  sim({"accessibility", "off"});
  sim({"send", "key", "cmd+ctrl", "18"});
  deliverNow();
  EXPECT_EQ(pressCount(), 0u);
  sim({"accessibility", "on"});
  sim({"send", "key", "cmd+ctrl", "18"});
  deliverNow();
  EXPECT_EQ(pressCount(), 1u);
}

TEST_F(SimInputTest, MalformedKeyEventsAreDropped) {
  const nlohmann::json events[] = {
      {{"event", "key"}, {"keyCode", 18}},
      {{"event", "key"}, {"modifierFlags", 0}},
      {{"event", "key"}, {"modifierFlags", "cmd"}, {"keyCode", 18}},
      {{"event", "key"}, {"modifierFlags", 0}, {"keyCode", 65536}},
      {{"event", "key"}, {"modifierFlags", 0}, {"keyCode", -1}},
      {{"event", "key"}, {"modifierFlags", -5}, {"keyCode", 18}},
      {{"event", "key"}, {"modifierFlags", 0}, {"keyCode", 18.5}},
  };
  for (const auto& event : events) EXPECT_EQ(sim::keyEventFrom(event), std::nullopt) << event.dump();
  auto edge = sim::keyEventFrom({{"event", "key"}, {"modifierFlags", 1ull << 23}, {"keyCode", 65535}});
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->modifierFlags, platform::functionKey);
  EXPECT_EQ(edge->keyCode, 65535);

  monitor();
  for (const auto& event : events) box.state.post(event);
  box.state.post({{"event", "key"}, {"modifierFlags", 0}, {"keyCode", 21}});
  deliverNow();
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].keyCode, 21);
}

TEST_F(SimInputTest, TrustComesFromTheMacAndAPromptIsCountedOnlyWhenOffered) {
  auto& accessibility = platform::Accessibility::shared();
  EXPECT_TRUE(accessibility.isProcessTrusted(true));
  EXPECT_EQ(mac().accessibility.prompts, 0);

  sim({"accessibility", "off"});
  EXPECT_FALSE(accessibility.isProcessTrusted(false));
  EXPECT_EQ(mac().accessibility.prompts, 0);
  EXPECT_FALSE(accessibility.isProcessTrusted(true));
  EXPECT_FALSE(accessibility.isProcessTrusted(true));
  EXPECT_EQ(mac().accessibility.prompts, 2);

  // A Mac written before the member existed is trusted.
  change([](Mac& m) { m = Mac{}; });
  EXPECT_TRUE(accessibility.isProcessTrusted(false));
}

}  // namespace
