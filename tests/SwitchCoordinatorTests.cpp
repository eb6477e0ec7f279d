// The switch coordinator on its own: what it tells its owner, and only
// through the delegate, while a switch starts, runs and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "SwitchCoordinator.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"

namespace {

// Writes down each call, in order, as one short line.
class RecordingSwitchDelegate : public SwitchDelegate {
 public:
  std::optional<std::string> active;
  std::vector<std::string> calls;

  std::optional<std::string> activeProfileName() const override { return active; }
  void markActiveProfile(std::optional<std::string> name) override {
    active = name;
    calls.push_back("active " + name.value_or("(none)"));
  }
  void switchStateChanged() override { calls.push_back("changed"); }
  void showBusy(const std::string& toolTip) override { calls.push_back("busy " + toolTip); }
  void wifiSwitchStarting() override { calls.push_back("wifi starting"); }
  std::optional<std::string> wifiSwitched(WiFiSwitch::Outcome) override {
    calls.push_back("wifi switched");
    return std::nullopt;
  }
  void permissionsMayHaveChanged() override { calls.push_back("permissions"); }
};

class SwitchCoordinatorTest : public ::testing::Test {
 protected:
  SwitchCoordinatorTest() {
    Localization::current = Localization::Lang::en;
    switches->pipeline.restore = [this](const RestoreJob& job) {
      std::unique_lock lock(mutex_);
      jobs_.push_back(job);
      const bool wait = hold;
      lock.unlock();
      if (wait) released.wait();
      return nextRestore;
    };
    switches->pipeline.switchWiFi = [](const JSON&, bool) { return WiFiSwitch::Outcome::unchanged; };
    switches->pipeline.captureUndo = [this](const Profiles::UndoRequest& request) {
      std::lock_guard lock(mutex_);
      captures_.push_back(request);
      return Profiles::UndoCapture{true, {}, std::nullopt};
    };
    switches->pipeline.recordSwitchLaunches = [] {};
  }
  ~SwitchCoordinatorTest() override {
    mac.settle();
    switches.reset();
    Localization::current = Localization::Lang::de;
  }

  void finish() {
    ASSERT_TRUE(mac.runUntil([&] { return !switches->isSwitchActive(); }));
  }
  std::vector<RestoreJob> jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
  }
  std::vector<Profiles::UndoRequest> captures() {
    std::lock_guard lock(mutex_);
    return captures_;
  }
  std::string lastBusyLine() const {
    for (auto call = delegate.calls.rbegin(); call != delegate.calls.rend(); ++call)
      if (call->rfind("busy ", 0) == 0) return call->substr(5);
    return "(none)";
  }
  std::size_t notificationCount() {
    mac.settle();
    std::size_t count = 0;
    for (const auto& script : runner.scripts()) count += script.rfind("display notification", 0) == 0 ? 1 : 0;
    return count;
  }

  headless::HeadlessPlatform mac;
  TemporaryHome home;
  RecordingRunner runner;
  Config config;
  RecordingSwitchDelegate delegate;
  std::shared_ptr<SwitchCoordinator> switches = std::make_shared<SwitchCoordinator>(config, delegate);
  Profiles::RestoreResult nextRestore{3, 0, std::nullopt, std::nullopt};
  bool hold = false;
  platform::Semaphore released;

 private:
  std::mutex mutex_;
  std::vector<RestoreJob> jobs_;
  std::vector<Profiles::UndoRequest> captures_;
};

TEST_F(SwitchCoordinatorTest, ASwitchTellsItsOwnerEachStepInOrder) {
  delegate.active = "Work";
  std::optional<OperationReport> report;
  ASSERT_TRUE(switches->start({.profile = "Home", .trigger = RestoreTrigger::manual},
                              [&](const OperationReport& ended) { report = ended; }));
  EXPECT_EQ(switches->switchingProfile(), "Home");
  finish();
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"busy Switching to 'Home' …", "wifi starting", "changed", "busy ",
                                                      "wifi switched", "permissions", "active Home", "changed"}));
  ASSERT_TRUE(report);
  EXPECT_FALSE(report->failed);
  EXPECT_EQ(report->title, "Profile 'Home'");
  // The snapshot keeps the profile that was active before, as the owner told it.
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_EQ(captures()[0].activeProfile, "Work");
  ASSERT_TRUE(switches->undoableSwitch());
  EXPECT_EQ(switches->undoableSwitch()->switchedTo, "Home");
  EXPECT_EQ(switches->undoableSwitch()->activeBefore, "Work");
  EXPECT_EQ(switches->switchingProfile(), std::nullopt);
}

// What a request asks for decides what is marked active and told; the
// settings and the trigger decide what the job carries.
TEST_F(SwitchCoordinatorTest, TheRequestDecidesMarkingAndTellingAndTheSettingsTheJob) {
  config.set(Settings::hideOtherApps, true);
  config.set(Settings::appLaunchDelay, 0.5);
  struct Case {
    const char* what;
    RestoreTrigger trigger;
    bool unattended;
    std::optional<std::string> error;
    bool marked;
    std::size_t told;
    bool failed;
    bool hides;
  };
  const Case cases[] = {
      {"by hand", RestoreTrigger::manual, false, std::nullopt, true, 1, false, true},
      {"by a rule", RestoreTrigger::autoSwitch, false, std::nullopt, true, 1, false, true},
      {"by the timer", RestoreTrigger::timer, true, std::nullopt, false, 0, false, false},
      {"failed by hand", RestoreTrigger::manual, false, "Profile 'Home' not found.", false, 1, true, true},
      {"failed at login", RestoreTrigger::login, true, "Profile 'Home' not found.", false, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SwitchRequest request = c.unattended ? SwitchRequest::unattended("Home", c.trigger, false)
                                               : SwitchRequest{.profile = "Home", .trigger = c.trigger};
    delegate.calls.clear();
    nextRestore = {3, 0, c.error, std::nullopt};
    const std::size_t toldBefore = notificationCount();
    std::optional<OperationReport> report;
    ASSERT_TRUE(switches->start(request, [&](const OperationReport& ended) { report = ended; }));
    finish();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->failed, c.failed);
    EXPECT_EQ(std::count(delegate.calls.begin(), delegate.calls.end(), "active Home"), c.marked ? 1 : 0);
    EXPECT_EQ(notificationCount() - toldBefore, c.told);
    const RestoreJob job = jobs().back();
    EXPECT_EQ(job.profile, "Home");
    EXPECT_EQ(job.restore.hideOthers, c.hides);
    EXPECT_DOUBLE_EQ(job.launchDelay, 0.5);
    EXPECT_EQ(job.displayLayout, (std::vector<Displays::Frame>{{0, 0, 1440, 900}}));
  }
}

TEST_F(SwitchCoordinatorTest, AfterDetachASwitchUnderWayStillReleasesTheGateAndCallsNoOne) {
  hold = true;
  bool finished = false;
  ASSERT_TRUE(switches->start({.profile = "Home"}, [&](const OperationReport&) { finished = true; }));
  switches->detach();
  delegate.calls.clear();
  released.signal();
  finish();
  mac.settle();
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(finished);
  EXPECT_EQ(switches->switchingProfile(), std::nullopt);
  EXPECT_FALSE(switches->start({.profile = "Home"})) << "nothing starts for an owner that is gone";
}

TEST_F(SwitchCoordinatorTest, SavesShareTheBusyLineWithTheSwitchAndEndOneAtATime) {
  switches->beginSaving("Home");
  switches->beginSaving("Home");
  hold = true;
  ASSERT_TRUE(switches->start({.profile = "Work"}));
  EXPECT_EQ(lastBusyLine(), "Switching to 'Work' …\nSaving 'Home' …\nSaving 'Home' …");
  switches->endSaving("Home");
  EXPECT_EQ(lastBusyLine(), "Switching to 'Work' …\nSaving 'Home' …") << "one of the two saves ended";
  switches->endSaving("Elsewhere");
  EXPECT_EQ(switches->savingProfiles(), std::vector<std::string>{"Home"});
  released.signal();
  finish();
  EXPECT_EQ(lastBusyLine(), "Saving 'Home' …");
  switches->endSaving("Home");
  EXPECT_EQ(lastBusyLine(), "");
}

}  // namespace
