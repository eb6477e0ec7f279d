// A switch to the profile the Mac already shows changes nothing: no browser
// is quit, no window or icon is moved, and the switch log says what it left.
#include <gtest/gtest.h>

#include <algorithm>

#include "SwitchLog.h"
#include "sim/EndToEnd.h"

using simtest::running;
using simtest::tabURLs;

namespace {

class UnchangedSwitchEndToEnd : public simtest::EndToEndTest {
 protected:
  // On this thread, so that its collector sees the steps.
  std::pair<Profiles::RestoreResult, std::vector<SwitchLog::Step>> restoreHere(const std::string& name) {
    SwitchLog::Collector collector;
    auto result = Profiles::restore(
        name, true, true, false, false, 0.1, false, [] { return false; }, Displays::getLayout());
    return {result, collector.steps()};
  }

  static std::int64_t counted(const std::vector<SwitchLog::Step>& steps, const std::string& key) {
    for (const auto& step : steps)
      for (const auto& [name, value] : step.counts)
        if (name == key) return value;
    return 0;
  }
};

TEST_F(UnchangedSwitchEndToEnd, ARestoreRightAfterARestoreQuitsMovesAndRelaunchesNothing) {
  ASSERT_EQ(save("Home", simtest::captureEverything()).error, std::nullopt);
  const sim::Mac saved = mac();
  // The README's changes: an icon moved, TextEdit quit, Safari's window moved.
  cli({"icon", "Notes.txt", "400", "300"});
  cli({"quit", "TextEdit"});
  box.quitsFinished();
  cli({"window", "Safari", "1", "100", "100", "800", "600"});
  const std::int32_t safariBefore = running(mac(), "Safari").pid;

  const auto [first, firstSteps] = restoreHere("Home");
  ASSERT_EQ(first.error, std::nullopt);
  EXPECT_EQ(first.failed, 0);
  const sim::Mac restored = mac();
  // Safari showed the profile's tabs already: only its window went back.
  EXPECT_EQ(running(restored, "Safari").pid, safariBefore);
  EXPECT_EQ(simtest::frames(running(restored, "Safari")), simtest::frames(running(saved, "Safari")));
  EXPECT_EQ(tabURLs(running(restored, "Safari")), tabURLs(running(saved, "Safari")));
  EXPECT_EQ(simtest::frames(running(restored, "TextEdit")), simtest::frames(running(saved, "TextEdit")));
  EXPECT_EQ(simtest::desktopSummary(restored, box.desktop), simtest::desktopSummary(saved, box.desktop));
  EXPECT_EQ(counted(firstSteps, "browsers_unchanged"), 1);

  const std::int64_t scriptsBefore = restored.statistics.scripts;
  const auto [second, secondSteps] = restoreHere("Home");
  ASSERT_EQ(second.error, std::nullopt);
  EXPECT_EQ(second.success, first.success);
  EXPECT_EQ(second.failed, 0);
  const sim::Mac after = mac();
  EXPECT_EQ(running(after, "Safari").pid, running(restored, "Safari").pid);
  EXPECT_EQ(running(after, "TextEdit").pid, running(restored, "TextEdit").pid);
  EXPECT_EQ(simtest::desktopSummary(after, box.desktop), simtest::desktopSummary(saved, box.desktop));
  const auto recent = after.statistics.recentScripts;
  const std::size_t ran = static_cast<std::size_t>(after.statistics.scripts - scriptsBefore);
  ASSERT_LE(ran, recent.size()) << "every script of the second restore is among the recent ones";
  // The first two lines of each: no quit, no window placing, no desktop refresh.
  for (std::size_t i = recent.size() - ran; i < recent.size(); ++i) {
    const std::string& script = recent[i].script;
    EXPECT_EQ(script.find(" to quit"), std::string::npos) << script;
    EXPECT_EQ(script.find("tell first process whose bundle identifier"), std::string::npos) << script;
    EXPECT_EQ(script.find("set desktopFolder to"), std::string::npos) << script;
  }
  EXPECT_EQ(counted(secondSteps, "browsers_unchanged"), 1);
  EXPECT_EQ(counted(secondSteps, "apps_in_place"), 1);
  EXPECT_EQ(counted(secondSteps, "icons_in_place"), first.success);
}

}  // namespace
