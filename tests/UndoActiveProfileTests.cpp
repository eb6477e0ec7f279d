// The profile an undone switch marks active must still exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ControllerFixture.h"

namespace {

class UndoneSwitch : public ControllerFixture {
 protected:
  void finish() {
    ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  }
};

TEST_F(UndoneSwitch, MarksTheEarlierProfileActiveOnlyWhileItExists) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted meanwhile" : "still there");
    writeProfile("Home");
    writeProfile("Work");
    if (!app) launch();
    ASSERT_TRUE(click({"restore=Home"}));
    finish();
    ASSERT_TRUE(click({"restore=Work"}));
    finish();
    ASSERT_EQ(app->activeProfile, "Work");
    if (deleted) std::filesystem::remove(Paths::profilesDir() + "/Home.json");
    ASSERT_EQ(title({"undo"}), "↩︎ Undo switch to 'Work'");
    ASSERT_TRUE(click({"undo"}));
    finish();
    if (deleted) EXPECT_EQ(app->activeProfile, std::nullopt) << "a deleted profile is never marked active";
    else EXPECT_EQ(app->activeProfile, "Home");
  }
}

}  // namespace
