#include <gtest/gtest.h>

#include "TimeLimits.h"

namespace {

TEST(TimeLimits, AFileCanOnlyShortenTheAppsOwnLimits) {
  const TimeLimits defaults;
  EXPECT_EQ(TimeLimits::fromJSON(JSON::object()), defaults);
  EXPECT_EQ(TimeLimits::fromJSON(JSON::array()), defaults);

  const TimeLimits read = TimeLimits::fromJSON(JSON::parse(R"({"browserQuit": 1, "iconRetryPause": 60,
      "appWindows": -1, "placementGap": "0", "wakeRestore": true, "pollInterval": 0, "unknown": 1})"));
  EXPECT_EQ(read.browserQuit, 1);
  EXPECT_EQ(read.iconRetryPause, defaults.iconRetryPause) << "never longer than the app's";
  EXPECT_EQ(read.appWindows, defaults.appWindows) << "negative";
  EXPECT_EQ(read.placementGap, defaults.placementGap) << "not a number";
  EXPECT_EQ(read.wakeRestore, defaults.wakeRestore) << "a boolean";
  EXPECT_EQ(read.pollInterval, defaults.pollInterval) << "a poll that never sleeps would spin";
}

TEST(TimeLimits, ScopedLimitsHoldWhileTheyLiveAndThenTheEarlierOnesAreBack) {
  TimeLimits shorter;
  shorter.browserQuit = 0.5;
  {
    ScopedTimeLimits scope(shorter);
    EXPECT_EQ(timeLimits().browserQuit, 0.5);
  }
  EXPECT_EQ(timeLimits(), TimeLimits{});
}

}  // namespace
