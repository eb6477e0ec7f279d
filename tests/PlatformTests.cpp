#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Screens.h"
#include "Platform/ThreadRule.h"

using platform::Dispatch;
using platform::QoS;

TEST(RunLoop, AdvanceFiresTimersAndDelayedWorkInTimeOrder) {
  headless::HeadlessPlatform mac;
  std::vector<std::string> fired;
  auto every60 = Dispatch::shared().scheduleTimer(60, true, [&](platform::Timer&) {
    fired.push_back("tick@" + std::to_string(static_cast<int>(mac.clock.now() - mac.defaultStart)));
  });
  Dispatch::shared().asyncAfterOnMain(90, [&] { fired.push_back("after90"); });
  Dispatch::shared().asyncAfterOnMain(0.5, [&] { fired.push_back("after0.5"); });
  mac.advance(0.4);
  EXPECT_TRUE(fired.empty());
  mac.advance(180);
  EXPECT_EQ(fired, (std::vector<std::string>{"after0.5", "tick@60", "after90", "tick@120", "tick@180"}));
  every60->invalidate();
  mac.advance(600);
  EXPECT_EQ(fired.size(), 5u);
}

TEST(RunLoop, TimerInvalidatedFromItsOwnBlockStops) {
  headless::HeadlessPlatform mac;
  int ticks = 0;
  auto timer = Dispatch::shared().scheduleTimer(3, true, [&](platform::Timer& t) {
    if (++ticks == 4) t.invalidate();
  });
  mac.advance(60);
  EXPECT_EQ(ticks, 4);
  EXPECT_FALSE(timer->isValid());
}

TEST(RunLoop, OneShotTimerFiresOnce) {
  headless::HeadlessPlatform mac;
  int ticks = 0;
  auto timer = Dispatch::shared().scheduleTimer(0.5, false, [&](platform::Timer&) { ++ticks; });
  mac.advance(10);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST(Dispatch, BackgroundWorkHandsResultsBackToTheMainQueue) {
  headless::HeadlessPlatform mac;
  std::atomic<bool> ranOnMain{false};
  bool done = false;
  Dispatch::shared().global(QoS::utility).async([&] {
    bool background = !Dispatch::shared().isMainThread();
    Dispatch::shared().main().async([&, background] {
      ranOnMain = Dispatch::shared().isMainThread() && background;
      done = true;
    });
  });
  ASSERT_TRUE(mac.runUntil([&] { return done; }));
  EXPECT_TRUE(ranOnMain);
}

#ifndef NDEBUG
// Reads the screens from `queue` and waits for it: the backend must stop the process there.
void readScreensOn(const char* queueLabel) {
  headless::HeadlessPlatform mac;
  std::shared_ptr<platform::Queue> serial = Dispatch::shared().makeSerialQueue(queueLabel);
  platform::Semaphore done;
  serial->async([&] {
    platform::Screens::shared().screens();
    done.signal();
  });
  done.wait(10.0);
}

TEST(ThreadRule, AMainThreadServiceUsedFromAQueueStopsTheProcessNamingBoth) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(readScreensOn("com.kivora.restore"),
               "Screens may only be used on the main thread; called on queue com.kivora.restore");
}

TEST(ThreadRule, TheMainThreadPasses) {
  headless::HeadlessPlatform mac;
  EXPECT_FALSE(platform::Screens::shared().screens().empty());
  platform::requireMainThread("Screens");
}
#endif

TEST(Dispatch, SerialQueueRunsItemsOneAtATimeInOrder) {
  headless::HeadlessPlatform mac;
  auto queue = Dispatch::shared().makeSerialQueue("com.kivora.restore");
  EXPECT_EQ(queue->label(), "com.kivora.restore");
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 50; ++i) {
    queue->async([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      order.push_back(i);
      running.fetch_sub(1);
    });
  }
  mac.settle();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_FALSE(overlapped);
}

TEST(Dispatch, GlobalQueueGrowsSoBlockedWorkCannotDeadlock) {
  headless::HeadlessPlatform mac;
  // Each item waits for a later one, as a process run waits for its output readers.
  constexpr int depth = 20;
  std::vector<std::unique_ptr<platform::Semaphore>> gates;
  for (int i = 0; i <= depth; ++i) gates.push_back(std::make_unique<platform::Semaphore>());
  for (int i = 0; i < depth; ++i) {
    Dispatch::shared().global(QoS::defaultQoS).async([&, i] {
      gates[static_cast<size_t>(i) + 1]->wait();
      gates[static_cast<size_t>(i)]->signal();
    });
  }
  gates[depth]->signal();
  EXPECT_TRUE(gates[0]->wait(10.0));
}

TEST(Sync, SemaphoreAndGroupWaitsTimeOut) {
  platform::Semaphore semaphore;
  EXPECT_FALSE(semaphore.wait(0.01));
  semaphore.signal();
  EXPECT_TRUE(semaphore.wait(0.01));
  platform::Group group;
  group.enter();
  EXPECT_FALSE(group.wait(0.01));
  group.leave();
  EXPECT_TRUE(group.wait(0.01));
}

TEST(Sync, AWaiterMayDestroyTheSemaphoreOrGroupAsSoonAsItsWaitReturns) {
  // The other thread may still be inside signal() or leave() when the wait returns;
  // under ThreadSanitizer a notification after the unlock shows up here.
  for (int i = 0; i < 100; ++i) {
    auto semaphore = std::make_unique<platform::Semaphore>();
    std::thread signaller([s = semaphore.get()] { s->signal(); });
    semaphore->wait();
    semaphore.reset();
    signaller.join();

    auto group = std::make_unique<platform::Group>();
    group->enter();
    std::thread leaver([g = group.get()] { g->leave(); });
    group->wait();
    group.reset();
    leaver.join();
  }
}

TEST(Dispatch, AnExceptionEscapingQueuedWorkIsLoggedAndTheQueuesGoOn) {
  headless::HeadlessPlatform mac;
  auto serial = Dispatch::shared().makeSerialQueue("com.kivora.restore");
  std::atomic<int> ran{0};
  Dispatch::shared().global(QoS::utility).async([] { throw std::runtime_error("disk on fire"); });
  serial->async([] { throw 42; });
  serial->async([&] { ++ran; });
  Dispatch::shared().global(QoS::utility).async([&] { ++ran; });
  mac.settle();
  EXPECT_EQ(ran, 2);
  auto lines = mac.log.lines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Kivora: background work ended with an exception: disk on fire",
                       "Kivora: com.kivora.restore ended with an exception: an exception of unknown type"}));
}

TEST(VirtualClock, SleepMovesTimeWithoutWaiting) {
  headless::HeadlessPlatform mac;
  double before = platform::Clock::shared().now();
  platform::Clock::shared().sleep(15);
  EXPECT_DOUBLE_EQ(platform::Clock::shared().now() - before, 15);
}

TEST(ProcessInfo, PreferredLanguagesFromTheLocaleEnvironment) {
  using L = platform::LinuxProcessInfo;
  using V = std::vector<std::string>;
  EXPECT_EQ(L::languagesFromEnvironment(nullptr, nullptr, nullptr, "de_CH.UTF-8"), V{"de-CH"});
  EXPECT_EQ(L::languagesFromEnvironment("en_DE:de", nullptr, nullptr, "de_DE.UTF-8"), (V{"en-DE", "de"}));
  EXPECT_EQ(L::languagesFromEnvironment(nullptr, "fr_FR", nullptr, "de_DE"), V{"fr-FR"});
  EXPECT_EQ(L::languagesFromEnvironment(nullptr, nullptr, nullptr, "C.UTF-8"), V{});
  // LANGUAGE is ignored under the C locale.
  EXPECT_EQ(L::languagesFromEnvironment("de", nullptr, nullptr, "C"), V{});
  EXPECT_EQ(L::languagesFromEnvironment(nullptr, nullptr, nullptr, nullptr), V{});
}

TEST(FileSystem, AtomicWritesAndNoReplaceMoves) {
  headless::HeadlessPlatform mac;
  auto& files = platform::FileSystem::shared();
  char templ[] = "/tmp/kivora-fs-XXXXXX";
  std::string dir = mkdtemp(templ);
  std::string a = dir + "/a.json", b = dir + "/b.json";
  EXPECT_FALSE(files.atomicWrite(a, "one"));
  EXPECT_FALSE(files.atomicWrite(a, "two"));
  EXPECT_EQ(files.read(a), "two");
  EXPECT_FALSE(files.atomicWriteNoReplace(b, "first"));
  EXPECT_TRUE(files.atomicWriteNoReplace(b, "second"));
  EXPECT_EQ(files.read(b), "first");
  EXPECT_TRUE(files.moveNoReplace(a, b));
  EXPECT_EQ(files.read(a), "two");
  auto names = files.list(dir);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 2u) << "no temporary file is left behind";
  EXPECT_TRUE(files.atomicWrite(dir + "/missing/c.json", "x"));
  std::filesystem::remove_all(dir);
}

TEST(FileSystem, ReadsRegularFilesUpToTheLimitAndNeverOpensAnythingElse) {
  headless::HeadlessPlatform mac;
  auto& files = platform::FileSystem::shared();
  char templ[] = "/tmp/kivora-fs-XXXXXX";
  std::string dir = mkdtemp(templ);
  ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir + "/zero.json");
  std::filesystem::create_symlink(dir + "/fifo.json", dir + "/to-fifo.json");
  ASSERT_FALSE(files.atomicWrite(dir + "/ten.json", "0123456789"));
  std::filesystem::create_symlink(dir + "/ten.json", dir + "/to-ten.json");

  // A FIFO nobody writes to would block a plain open for ever; /dev/zero never ends.
  for (const char* name : {"fifo.json", "zero.json", "to-fifo.json", "missing.json", ""})
    EXPECT_EQ(files.read(dir + "/" + name), std::nullopt) << name;
  EXPECT_EQ(files.read(dir + "/ten.json", 10), "0123456789");
  EXPECT_EQ(files.read(dir + "/to-ten.json", 10), "0123456789");
  EXPECT_EQ(files.read(dir + "/ten.json", 9), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(FileSystem, RemovesOnlyItsOwnTemporaryFilesOnceTheyAreOld) {
  headless::HeadlessPlatform mac;
  auto& files = platform::FileSystem::shared();
  char templ[] = "/tmp/kivora-fs-XXXXXX";
  std::string dir = mkdtemp(templ);
  namespace fs = std::filesystem;
  const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  struct Case {
    std::string name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {".kivora-a1B2c3", true, true},     {".Home.json.Xy12Z9", true, true}, {"._config.json.000000", true, true},
      {".kivora-a1B2c3", false, false},   {".kivora-a1B2c", true, false},    {".kivora-a1B2c3.json", true, false},
      {"Home.json", true, false},         {".json.abcdef", true, false},     {".Home.json.abc-ef", true, false},
      {".rename-0F1E.json", true, false}, {".DS_Store", true, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // The young ones in a folder of their own, so the names may repeat.
    const std::string path = dir + (c.old ? "/" : "/sub/") + c.name;
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_FALSE(files.atomicWrite(path, "x"));
    if (c.old) fs::last_write_time(path, twoHoursAgo);
    if (c.old && !c.removed) expected.push_back(c.name);
  }
  // A link in our pattern is not a file of ours, whatever it points to.
  fs::create_symlink(dir + "/Home.json", dir + "/.kivora-zzzzzz");
  expected.push_back(".kivora-zzzzzz");
  expected.push_back("sub");

  EXPECT_EQ(files.removeStaleTemporaries(dir, 3600), 3);
  EXPECT_EQ(files.removeStaleTemporaries(dir + "/sub", 3600), 0) << "too young";
  auto names = *files.list(dir);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(fs::exists(dir + "/Home.json"));
  std::filesystem::remove_all(dir);
}

TEST(HeadlessScreens, ObserversHearOfEveryChangeAndOnlyOfChanges) {
  headless::HeadlessPlatform mac;
  int changes = 0;
  auto token = platform::Screens::shared().addDidChangeObserver([&] { ++changes; });
  const platform::Screen second{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};
  auto screens = mac.screens.screens();
  screens.push_back(second);
  mac.screens.setScreens(screens);
  mac.screens.setScreens(screens);  // the same arrangement again
  EXPECT_EQ(changes, 1);
  mac.screens.setScreens({screens.front()});
  EXPECT_EQ(changes, 2);
  platform::Screens::shared().removeObserver(token);
  mac.screens.setScreens(screens);
  EXPECT_EQ(changes, 2);
}
