// Do Not Disturb on the simulated Mac: notifications go to the Notification
// Center's list without a banner, so the app's results must also be found at
// the status item.
#include <gtest/gtest.h>

#include "Notifier.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "sim/SimAppFixture.h"

namespace {

class FocusEndToEndTest : public simtest::SimAppTest {
 protected:
  FocusEndToEndTest() {
    platform.bundle.path = "/Applications/Kivora.app";
    platform.bundle.identifier = "com.kivora.app";
  }
};

TEST_F(FocusEndToEndTest, UnderDoNotDisturbANotificationIsListedWithoutABannerAndShownAtTheStatusItem) {
  auto item = platform.statusBar.statusItem(platform::StatusBar::variableLength);
  sim({"dnd", "on"});
  Notifier::notify("Error", "Profile 'Home' not found");
  platform.settle();
  const sim::Mac after = mac();
  ASSERT_FALSE(after.notifications.empty());
  EXPECT_TRUE(after.notifications.back().silenced);
  EXPECT_EQ(after.notifications.back().banner, "");
  EXPECT_EQ(after.notifications.back().body, "Profile 'Home' not found");
  EXPECT_FALSE(services.notifications.showsNotifications());
  using Message = std::pair<std::string, std::string>;
  EXPECT_EQ(platform.statusBar.messages, (std::vector<Message>{{"Error", "Profile 'Home' not found"}}));
  ASSERT_TRUE(Notifier::lastNotice());
  EXPECT_EQ(Notifier::lastNotice()->message, "Profile 'Home' not found");

  sim({"dnd", "off"});
  Notifier::notify("Profile 'Home'", "3 icons restored");
  platform.settle();
  EXPECT_FALSE(mac().notifications.back().silenced);
  EXPECT_EQ(mac().notifications.back().banner, "3 icons restored");
}

}  // namespace
