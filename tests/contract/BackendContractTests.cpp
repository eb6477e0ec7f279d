// The backend contract: what every backend does alike (see BackendContract.h).
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CommandChannel.h"
#include "Platform/Dispatch.h"
#include "Platform/FileSystem.h"
#include "Platform/Screens.h"
#include "Platform/URLEvents.h"
#include "Shell.h"
#include "contract/BackendContract.h"

namespace contract {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Dispatch: the main queue keeps the order work was queued in, from any
// thread, and background work hands its result back to it.
TEST_P(BackendContract, MainQueueRunsInOrderAndBackgroundResultsComeBackToIt) {
  auto& dispatch = platform::Dispatch::shared();
  ASSERT_TRUE(dispatch.isMainThread());
  Strings order;
  std::atomic<bool> backgroundOffMain{false};
  bool resultOnMain = false;
  dispatch.main().async([&] { order.push_back("a"); });
  dispatch.main().async([&] { order.push_back("b"); });
  dispatch.global(platform::QoS::userInitiated).async([&] {
    backgroundOffMain = !dispatch.isMainThread();
    dispatch.main().async([&] {
      resultOnMain = dispatch.isMainThread();
      order.push_back("result");
    });
  });
  dispatch.main().async([&] { order.push_back("c"); });
  ASSERT_TRUE(backend->runUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(Strings(order.begin(), order.begin() + 2), (Strings{"a", "b"}));
  EXPECT_NE(std::find(order.begin(), order.end(), "c"), order.end());
  EXPECT_TRUE(backgroundOffMain);
  EXPECT_TRUE(resultOnMain);

  auto serial = dispatch.makeSerialQueue("com.kivora.contract");
  std::vector<int> seen;
  std::atomic<int> running{0}, overlapped{0};
  for (int i = 0; i < 20; ++i)
    serial->async([&, i] {
      if (++running > 1) ++overlapped;
      seen.push_back(i);
      --running;
    });
  std::atomic<bool> drained{false};
  serial->async([&] {
    drained = true;
    dispatch.main().async([] {});  // wakes the main thread waiting for it
  });
  ASSERT_TRUE(backend->runUntil([&] { return drained.load(); }));
  EXPECT_EQ(overlapped.load(), 0);
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(seen, expected);
}

// Timers and delayed work: on the main thread, in time order, never early;
// an invalidated timer stops.
TEST_P(BackendContract, TimersFireOnTheMainThreadInTimeOrderAndStopWhenInvalidated) {
  auto& dispatch = platform::Dispatch::shared();
  Strings fired;
  bool allOnMain = true;
  auto note = [&](const std::string& what) {
    allOnMain = allOnMain && dispatch.isMainThread();
    fired.push_back(what);
  };
  int ticks = 0;
  auto repeating = dispatch.scheduleTimer(0.1, true, [&](platform::Timer& timer) {
    note("tick");
    if (++ticks == 3) timer.invalidate();
  });
  dispatch.asyncAfterOnMain(0.25, [&] { note("after"); });
  auto once = dispatch.scheduleTimer(0.05, false, [&](platform::Timer&) { note("once"); });
  backend->advance(0.04);
  EXPECT_TRUE(fired.empty()) << "nothing fires before its time";
  backend->advance(0.5);
  ASSERT_TRUE(backend->runUntil([&] { return fired.size() == 5; }, 5));
  EXPECT_EQ(fired, (Strings{"once", "tick", "tick", "after", "tick"}));
  EXPECT_TRUE(allOnMain);
  EXPECT_FALSE(repeating->isValid());
  EXPECT_FALSE(once->isValid());
  backend->advance(1);
  backend->runUntil([] { return false; }, 0.05);
  EXPECT_EQ(fired.size(), 5u);
}

// The runner: exit codes and signals, the time limit, the bound on the error
// output, and a grandchild that keeps running after its parent ended.
TEST_P(BackendContract, TheRunnerReportsHowChildrenEndedAndStopsThemAtTheLimit) {
  struct Case {
    std::string script;
    std::int32_t code;
    std::string output;
  };
  for (const Case& c : {Case{"echo out; exit 0", 0, "out"}, Case{"exit 7", 7, ""}, Case{"kill -9 $$", 9, ""}}) {
    const Shell::Result result = Shell::run("/bin/sh", {"-c", c.script}, 5);
    EXPECT_EQ(result.code, c.code) << c.script;
    EXPECT_EQ(result.output, c.output) << c.script;
    EXPECT_FALSE(result.timedOut) << c.script;
  }
  const auto start = std::chrono::steady_clock::now();
  const Shell::Result stopped = Shell::run("/bin/sh", {"-c", "echo begun; exec tail -f /dev/null"}, 0.3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(stopped.timedOut);
  EXPECT_EQ(stopped.code, -1);
  EXPECT_EQ(stopped.output, "begun") << "what it wrote before the limit is kept";

  const Shell::Result chatty = Shell::run("/bin/sh", {"-c", "yes e | head -c 100000 >&2; exit 1"}, 5);
  EXPECT_EQ(chatty.code, 1);
  EXPECT_EQ(chatty.errorOutput.size(), Shell::errorOutputLimit);

  // The grandchild gets its own descriptors, so its parent's end is the call's end.
  const std::string marker = backend->scratchFolder() + "/grandchild";
  const Shell::Result parent = Shell::run(
      "/bin/sh", {"-c", "(sleep 0.3; echo done > '" + marker + "') </dev/null >/dev/null 2>&1 & echo parent"}, 5);
  EXPECT_EQ(parent.code, 0);
  EXPECT_EQ(parent.output, "parent");
  EXPECT_FALSE(fs::exists(marker)) << "the call did not wait for the grandchild";
  for (int i = 0; i < 300 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker)) << "the grandchild ran on";

  EXPECT_EQ(Shell::run("/nonexistent/program", {}, 5).code, -1);
}

// Files: atomic writes replace whole, no-replace writes and moves never
// replace, and nothing temporary is left behind.
TEST_P(BackendContract, AtomicAndNoReplaceWritesKeepWhatIsThere) {
  auto& files = platform::FileSystem::shared();
  const std::string dir = backend->scratchFolder();
  const std::string a = dir + "/a.json", b = dir + "/b.json";
  EXPECT_FALSE(files.atomicWrite(a, "one"));
  EXPECT_FALSE(files.atomicWrite(a, "two"));
  EXPECT_EQ(files.read(a), "two");
  EXPECT_FALSE(files.atomicWriteNoReplace(b, "first"));
  EXPECT_TRUE(files.atomicWriteNoReplace(b, "second"));
  EXPECT_EQ(files.read(b), "first");
  EXPECT_TRUE(files.moveNoReplace(a, b));
  EXPECT_EQ(files.read(a), "two");
  EXPECT_FALSE(files.moveNoReplace(a, dir + "/c.json"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(files.read(dir + "/c.json"), "two");
  auto names = files.list(dir);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 2u) << "no temporary file is left behind";
}

// The hidden attribute belongs to an item that exists.
TEST_P(BackendContract, TheHiddenAttributeIsSetAndReadOnItemsThatExist) {
  auto& files = platform::FileSystem::shared();
  const std::string dir = backend->scratchFolder();
  const std::string item = dir + "/Notes.txt", folder = dir + "/Folder";
  std::ofstream(item) << "x";
  fs::create_directory(folder);
  EXPECT_EQ(files.isHidden(item), false);
  EXPECT_FALSE(files.setHidden(item, true));
  EXPECT_FALSE(files.setHidden(folder, true));
  EXPECT_EQ(files.isHidden(item), true);
  EXPECT_EQ(files.isHidden(folder), true);
  EXPECT_FALSE(files.setHidden(item, false));
  EXPECT_EQ(files.isHidden(item), false);
  EXPECT_EQ(files.isHidden(folder), true);
  EXPECT_EQ(files.isHidden(dir + "/missing"), std::nullopt);
  EXPECT_TRUE(files.setHidden(dir + "/missing", true)) << "an error for an item that is not there";
}

// The hidden flag is the file's (UF_HIDDEN on a Mac), not its name's: it goes
// with a rename or a move, made through the file layer or not, survives a
// rewrite in place, and a new file at the old name has not got it.
TEST_P(BackendContract, TheHiddenFlagMovesWithTheFileAndStaysOffANewFileAtTheOldName) {
  auto& files = platform::FileSystem::shared();
  const std::string dir = backend->scratchFolder();
  const std::string item = dir + "/Notes.txt", renamed = dir + "/Renamed.txt", moved = dir + "/Folder/Renamed.txt";
  std::ofstream(item) << "x";
  fs::create_directory(dir + "/Folder");
  ASSERT_FALSE(files.setHidden(item, true));

  ASSERT_FALSE(files.move(item, renamed));
  std::ofstream(item) << "a new file";
  EXPECT_EQ(files.isHidden(renamed), true) << "renamed through the file layer";
  EXPECT_EQ(files.isHidden(item), false) << "a new file at the old name";

  fs::rename(renamed, moved);
  EXPECT_EQ(files.isHidden(moved), true) << "moved by someone else";
  std::ofstream(moved, std::ios::trunc) << "rewritten";
  EXPECT_EQ(files.hiddenFlags(dir + "/Folder", {"Renamed.txt"}), (std::vector<std::optional<bool>>{true}));
  EXPECT_EQ(files.hiddenFlags(dir, {"Notes.txt"}), (std::vector<std::optional<bool>>{false}));

  // Each file keeps its own flag from here on.
  ASSERT_FALSE(files.setHidden(item, true));
  ASSERT_FALSE(files.setHidden(moved, false));
  EXPECT_EQ(files.isHidden(item), true);
  EXPECT_EQ(files.isHidden(moved), false);
  fs::rename(moved, dir + "/Back.txt");
  EXPECT_EQ(files.isHidden(dir + "/Back.txt"), false) << "a flag taken off stays off after another move";
}

// Screens: what the system has, with identity; observers on the main thread
// hear each change.
TEST_P(BackendContract, ScreensChangeWithTheirIdentityAndObserversHearItOnTheMainThread) {
  auto& screens = platform::Screens::shared();
  if (!backend->canChangeScreens()) {
    // What is attached: each screen with its own identity.
    const auto attached = screens.screens();
    ASSERT_FALSE(attached.empty());
    std::set<std::string> uuids;
    for (const auto& screen : attached) {
      EXPECT_NE(screen.displayID, 0u);
      EXPECT_FALSE(screen.uuid.empty());
      uuids.insert(screen.uuid);
    }
    EXPECT_EQ(uuids.size(), attached.size());
    GTEST_SKIP() << "the screens are the machine's own";
  }
  int heard = 0;
  bool onMain = true;
  auto token = screens.addDidChangeObserver([&] {
    onMain = onMain && platform::Dispatch::shared().isMainThread();
    ++heard;
  });
  const std::vector<platform::Screen> twoOfOneSize{
      {platform::Rect{0, 0, 1920, 1080}, platform::Rect{0, 0, 1920, 1055}, 1, "AAAAAAAA-0000-4000-8000-000000000001",
       "Left"},
      {platform::Rect{1920, 0, 1920, 1080}, platform::Rect{1920, 0, 1920, 1080}, 2,
       "AAAAAAAA-0000-4000-8000-000000000002", "Right"},
  };
  backend->changeScreens(twoOfOneSize);
  ASSERT_TRUE(backend->runUntil([&] { return heard > 0; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(screens.screens(), twoOfOneSize);

  std::vector<platform::Screen> swapped{twoOfOneSize[0], twoOfOneSize[1]};
  std::swap(swapped[0].uuid, swapped[1].uuid);  // the same sizes, the monitors swapped
  const int before = heard;
  backend->changeScreens(swapped);
  ASSERT_TRUE(backend->runUntil([&] { return heard > before; }));
  EXPECT_EQ(screens.screens(), swapped);
  screens.removeObserver(token);
  const int removed = heard;
  backend->changeScreens({twoOfOneSize[0]});
  backend->runUntil([] { return false; }, 0.2);
  EXPECT_EQ(heard, removed) << "a removed observer hears nothing";
  EXPECT_EQ(screens.screens().size(), 1u);
}

// The command channel and the instance lock: one holder, requests on the
// main thread, the answer back to the client.
TEST_P(BackendContract, TheInstanceLockAdmitsOneAndTheChannelAnswersOnTheMainThread) {
  const std::string dir = backend->scratchFolder();
  const platform::ChannelPaths paths = platform::channelPaths(dir + "/home", dir);
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder));
  std::unique_ptr<platform::InstanceLock> first, second;
  std::string error;
  ASSERT_EQ(platform::InstanceLock::tryAcquire(paths.lock, first, error), platform::InstanceLock::Outcome::acquired)
      << error;
  EXPECT_EQ(platform::InstanceLock::tryAcquire(paths.lock, second, error),
            platform::InstanceLock::Outcome::heldElsewhere);
  auto server = platform::CommandServer::listen(paths.socket, error);
  ASSERT_TRUE(server) << error;
  std::atomic<bool> onMain{false};
  server->start(
      [&](const std::string& request, platform::CommandServer::Reply reply) {
        onMain = platform::Dispatch::shared().isMainThread();
        reply("answer to " + request);
      },
      [](platform::CommandServer::Rejection) { return std::string("refused"); });
  platform::CommandAnswer answer;
  std::atomic<bool> answered{false};
  std::thread client([&] {
    answer = platform::sendCommand(paths.socket, "{\"command\":\"list\"}");
    answered = true;
    platform::Dispatch::shared().main().async([] {});
  });
  EXPECT_TRUE(backend->runUntil([&] { return answered.load(); }));
  client.join();
  EXPECT_EQ(answer.status, platform::CommandAnswer::Status::answered) << answer.error;
  EXPECT_EQ(answer.text, "answer to {\"command\":\"list\"}");
  EXPECT_TRUE(onMain);
  server.reset();
  first.reset();
  EXPECT_EQ(platform::InstanceLock::tryAcquire(paths.lock, second, error), platform::InstanceLock::Outcome::acquired)
      << "the lock goes with its holder";
}

// URL events: what arrives before the handler is kept in order and handed
// over when it is set; later ones come at once; all on the main thread.
TEST_P(BackendContract, URLsBeforeTheHandlerAreKeptInOrderAndLaterOnesComeAtOnce) {
  auto& events = platform::URLEvents::shared();
  backend->openURL("kivora://restore/First");
  backend->openURL("kivora://restore/Second");
  backend->runUntil([] { return false; }, 0.2);  // long enough for a backend to lose them
  Strings received;
  bool onMain = true;
  events.setHandler([&](const std::string& url) {
    onMain = onMain && platform::Dispatch::shared().isMainThread();
    received.push_back(url);
  });
  ASSERT_TRUE(backend->runUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received, (Strings{"kivora://restore/First", "kivora://restore/Second"}));
  backend->openURL("kivora://restore/Third");
  ASSERT_TRUE(backend->runUntil([&] { return received.size() == 3; }));
  EXPECT_EQ(received.back(), "kivora://restore/Third");
  EXPECT_TRUE(onMain);
  events.setHandler({});
  backend->openURL("kivora://restore/Kept");
  backend->runUntil([] { return false; }, 0.2);
  events.setHandler([&](const std::string& url) { received.push_back(url); });
  EXPECT_EQ(received.back(), "kivora://restore/Kept") << "a handler taken away keeps what comes meanwhile";
}

}  // namespace
}  // namespace contract
