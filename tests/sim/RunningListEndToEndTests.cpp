// The workspace's running list follows the main run loop: work on a background
// queue sees it as the loop last took it. The app's waits there read the
// process table, so a main thread that is held up costs them nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "BrowserTabs.h"
#include "Platform/Dispatch.h"
#include "Platform/Workspace.h"
#include "Shell.h"
#include "sim/EndToEnd.h"

namespace {

using simtest::running;

class RunningListEndToEnd : public simtest::EndToEndTest {
 protected:
  // Runs `work` on a background queue while this, the main thread, waits:
  // its run loop does not turn meanwhile.
  template <class Work>
  auto withMainHeld(Work work) {
    std::optional<decltype(work())> result;
    platform::Semaphore done;
    platform.dispatch.global(platform::QoS::utility).async([&] {
      result.emplace(work());
      done.signal();
    });
    done.wait();
    return *result;
  }
  static bool lists(const std::vector<platform::RunningApplication>& apps, std::int32_t pid) {
    return std::any_of(apps.begin(), apps.end(), [&](const auto& app) { return app.processIdentifier == pid; });
  }
};

TEST_F(RunningListEndToEnd, ABackgroundThreadSeesTheLoopsLastTurnUnlessTheKinderMacIsOn) {
  auto& workspace = platform::Workspace::shared();
  for (bool kinder : {false, true}) {
    SCOPED_TRACE(kinder ? "kinder" : "strict");
    box.state.change([&](sim::Mac& m) { m.kinder.liveRunningList = kinder; });
    cli({"quit", "TextEdit", "--force"});
    std::int32_t textEdit = 0;
    const auto seen = withMainHeld([&] {
      workspace.runningApplications();  // the list as the loop last took it
      textEdit =
          box.state.change([](sim::Mac& m) { return m.launch(*m.installedByBundleID("com.apple.TextEdit")).pid; });
      return std::tuple{lists(workspace.runningApplications(), textEdit), workspace.isTerminated(textEdit),
                        workspace.hasEnded(textEdit), workspace.processesOf("com.apple.TextEdit")};
    });
    EXPECT_EQ(std::get<0>(seen), kinder);
    EXPECT_EQ(std::get<1>(seen), !kinder);
    // The process table is live either way.
    EXPECT_FALSE(std::get<2>(seen));
    EXPECT_EQ(std::get<3>(seen), std::vector<std::int32_t>{textEdit});

    // The next turn brings the list up to date for every thread.
    platform.runPending();
    EXPECT_TRUE(withMainHeld([&] { return lists(workspace.runningApplications(), textEdit); }));
  }
}

TEST_F(RunningListEndToEnd, TheFinderIsAwaitedAfterKillallThoughTheMainLoopStands) {
  box.state.change([](sim::Mac& m) { m.launchd.restartDelay = 0.5; });
  const std::int32_t before = running(mac(), "Finder").pid;
  ASSERT_TRUE(withMainHeld([] { return Shell::restartSystemProcess("Finder", "com.apple.finder", 5, 5); }));
  // Back, under a new pid, by the time the restart returns: the next script reaches it.
  const sim::Mac after = mac();
  EXPECT_FALSE(after.restarting("Finder"));
  ASSERT_NE(after.runningByBundleID("com.apple.finder"), nullptr);
  EXPECT_NE(after.runningByBundleID("com.apple.finder")->pid, before);
}

TEST_F(RunningListEndToEnd, ABrowserThatTakesItsTimeToQuitIsSeenEndingAndComesBackWithTheProfilesTabs) {
  cli({"app", "Safari", "quit-time", "0.5"});
  ASSERT_EQ(save("Web", simtest::captureOnly(false, false, false, false, true)).error, std::nullopt);
  const auto saved = simtest::tabURLs(running(mac(), "Safari"));
  cli({"tab", "Safari", "https://news.example/"});
  const std::int32_t before = running(mac(), "Safari").pid;

  const auto restored = restore("Web", false, false);
  EXPECT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(restored.warning, std::nullopt);
  const sim::Mac after = mac();
  const sim::RunningApp& safari = running(after, "Safari");
  EXPECT_NE(safari.pid, before);
  EXPECT_EQ(simtest::tabURLs(safari), saved);
}

TEST_F(RunningListEndToEnd, AnAppStartedBySwitchIsFoundAndPlacedWhileTheMainLoopStands) {
  cli({"window", "TextEdit", "1", "100", "120", "500", "400"});
  ASSERT_EQ(save("Writing", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  cli({"quit", "TextEdit", "--force"});

  const auto restored = restore("Writing", false, false);
  EXPECT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(simtest::frames(running(mac(), "TextEdit")), (std::vector<std::string>{"100,120,500,400"}));
}

}  // namespace
