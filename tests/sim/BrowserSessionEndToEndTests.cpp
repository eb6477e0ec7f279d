// A browser set to restore its last session brings back the windows it had
// when the switch quit it; after the switch the profile's tabs are what is
// shown, however often one switches.
#include <gtest/gtest.h>

#include "sim/EndToEnd.h"

using simtest::running;
using simtest::tabURLs;
using Strings = std::vector<std::string>;

namespace {

class BrowserSessionEndToEnd : public simtest::VirtualTimeEndToEndTest {};

TEST_F(BrowserSessionEndToEnd, ASessionRestoringBrowserEndsWithExactlyTheProfilesWindowAndTabs) {
  cli({"app", "Safari", "restores-session", "on"});
  cli({"app", "Safari", "quit-time", "1.5"});
  box.state.change([](sim::Mac& mac) {
    auto& windows = mac.runningByName("Safari")->windows;
    windows.resize(1);
    windows[0].tabs = {{"https://work.example/", "Work"}, {"https://mail.example/", "Mail"}};
    windows[0].activeTab = 1;
  });
  ASSERT_EQ(save("Web", simtest::captureOnly(false, false, false, false, true)).error, std::nullopt);
  const Strings profileTabs{"https://work.example/", "https://mail.example/"};

  // The person's own browsing since: two other windows.
  box.state.change([](sim::Mac& mac) {
    auto& windows = mac.runningByName("Safari")->windows;
    windows.resize(2);
    windows[0].tabs = {{"https://news.example/", "News"}};
    windows[1].tabs = {{"https://shop.example/", "Shop"}, {"https://video.example/", "Video"}};
  });

  // The first switch restores a foreign session, the second the profile's own.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const auto restored = restore("Web", false, false);
    ASSERT_EQ(restored.error, std::nullopt);
    EXPECT_EQ(restored.warning, std::nullopt);
    const sim::Mac after = mac();
    const sim::RunningApp& safari = running(after, "Safari");
    EXPECT_FALSE(safari.launching());
    EXPECT_EQ(safari.windows.size(), 1u);
    EXPECT_EQ(tabURLs(safari), profileTabs);
  }
}

}  // namespace
