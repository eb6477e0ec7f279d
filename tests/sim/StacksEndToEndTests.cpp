// Stacks on the desktop: the Finder groups the icons, takes every move and
// changes nothing, so a restore says why the icons stayed instead of counting
// each one as failed.
#include <gtest/gtest.h>

#include "DesktopIcons.h"
#include "sim/EndToEnd.h"

namespace {

class StacksEndToEnd : public simtest::VirtualTimeEndToEndTest {
 protected:
  void useStacks(const char* groupBy) {
    box.state.change([&](sim::Mac& m) {
      m.setPreference("com.apple.finder", "DesktopViewSettings", nlohmann::json{{"GroupBy", groupBy}});
    });
  }
};

TEST_F(StacksEndToEnd, WithStacksOnTheRestoreNamesTheReasonInsteadOfFailingEveryIcon) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(true, false, false, false, false)).error, std::nullopt);
  cli({"icon", "Notes.txt", "400", "300"});
  useStacks("Kind");
  const auto restored = restore("Desk", false, false);
  EXPECT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(restored.failed, 0);
  EXPECT_EQ(restored.success, 0);
  EXPECT_EQ(restored.warning, "Icon positions were not restored: the desktop uses Stacks (Finder: View › Use Stacks).");
  EXPECT_EQ(mac().finder.icons.at("Notes.txt"), (sim::IconPosition{400, 300}));

  // Stacks off again (grouping None): the icons go back.
  useStacks("None");
  const auto again = restore("Desk", false, false);
  EXPECT_EQ(again.warning, std::nullopt);
  EXPECT_GT(again.success, 0);
  EXPECT_EQ(again.failed, 0);
}

TEST(DesktopStacksSetting, GroupingOtherThanNoneMakesStacks) {
  EXPECT_TRUE(DesktopIcons::groupsIntoStacks("{\n    GroupBy = Kind;\n    IconViewSettings = {\n    };\n}"));
  EXPECT_TRUE(DesktopIcons::groupsIntoStacks("{\n    GroupBy = \"Date Added\";\n}"));
  EXPECT_FALSE(DesktopIcons::groupsIntoStacks("{\n    GroupBy = None;\n}"));
  EXPECT_FALSE(DesktopIcons::groupsIntoStacks("{\n    IconViewSettings = {\n    };\n}"));
  EXPECT_FALSE(DesktopIcons::groupsIntoStacks(""));
}

}  // namespace
