// Screens of the simulated Mac carry their identity, and the app tells two
// monitors of the same size apart by it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"
#include "Wallpaper.h"
#include "sim/SimTestSupport.h"

namespace {

TEST(SimScreenIdentity, TheDemoMacsScreensAreTwoDistinctDisplays) {
  simtest::SimSandbox box;
  box.state.write(sim::demoMac(box.root));
  headless::HeadlessPlatform platform;
  sim::SimServices services{box.root};
  const auto screens = services.screens.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].name, "Built-in Retina Display");
  std::set<std::uint32_t> ids;
  std::set<std::string> uuids;
  for (const auto& screen : screens) {
    EXPECT_NE(screen.displayID, 0u);
    EXPECT_EQ(screen.uuid.size(), 36u) << screen.uuid;
    EXPECT_FALSE(screen.name.empty());
    ids.insert(screen.displayID);
    uuids.insert(screen.uuid);
  }
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(uuids.size(), 2u);
}

TEST(SimScreenIdentity, AnOldMacJsonWithoutIdentitiesStillReads) {
  simtest::SimSandbox box;
  std::filesystem::create_directories(box.root);
  std::ofstream(box.state.statePath()) << R"({"screens": [{"frame": {"x": 0, "y": 0, "w": 1440, "h": 900},
                          "visibleFrame": {"x": 0, "y": 0, "w": 1440, "h": 875}}]})";
  const sim::Mac mac = box.state.read();
  ASSERT_EQ(mac.screens.size(), 1u);
  EXPECT_EQ(mac.screens[0].displayID, 0u);
  EXPECT_TRUE(mac.screens[0].uuid.empty());
  EXPECT_EQ(mac.screens[0].frame.w, 1440);
}

TEST(SimScreenIdentity, AMonitorPluggedInAgainKeepsItsIdentityAndANewOneGetsItsOwn) {
  sim::Mac mac = sim::demoMac("/tmp/unused-root");
  const sim::Screen external = mac.screens[1];
  ASSERT_TRUE(mac.removeScreen(1));
  mac.addScreen({1440, 0, 1920, 1080});
  EXPECT_EQ(mac.screens[1].uuid, external.uuid);
  EXPECT_EQ(mac.screens[1].displayID, external.displayID);
  EXPECT_EQ(mac.screens[1].name, external.name);
  mac.addScreen({3360, 0, 1920, 1080});  // a second monitor of the same size
  EXPECT_NE(mac.screens[2].uuid, external.uuid);
  EXPECT_FALSE(mac.screens[2].uuid.empty());
  EXPECT_NE(mac.screens[2].displayID, external.displayID);
  EXPECT_NE(mac.screens[2].displayID, mac.screens[0].displayID);
}

TEST(SimScreenIdentity, ALayoutSavedWithOneMonitorDoesNotFitAnotherOfTheSameSize) {
  simtest::SimSandbox box;
  box.state.write(sim::demoMac(box.root));
  headless::HeadlessPlatform platform;
  sim::SimServices services{box.root};
  const auto saved = Displays::getLayout();
  box.state.change([](sim::Mac& mac) {
    mac.removeScreen(1);
    mac.unpluggedScreens.clear();  // that monitor is gone for good
    mac.addScreen({1440, 0, 1920, 1080});
  });
  const auto now = Displays::getLayout();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1].w, saved[1].w);
  EXPECT_FALSE(Displays::layoutsMatch(saved, now));
  const JSON stored = Displays::layoutJSON(now);
  EXPECT_TRUE(Displays::layoutsMatch(Displays::storedLayout(&stored), now));
}

}  // namespace
