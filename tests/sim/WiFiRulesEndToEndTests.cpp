// Wi-Fi rules on a current Mac, where the tools no longer name the network:
// the controller's auto switch on the simulated Mac, with the location
// permission asked for, granted or refused through kivora-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppDelegate.h"
#include "Config.h"
#include "LicenseText.h"
#include "sim/SimAppFixture.h"

namespace {

class WiFiRulesEndToEnd : public simtest::SimAppTest {
 protected:
  WiFiRulesEndToEnd() {
    Localization::current = Localization::Lang::en;
    platform.bundle.identifier = "com.kivora.app";
    platform.bundle.info["NSLocationUsageDescription"] = "Kivora matches profiles to your Wi-Fi network.";
    std::filesystem::create_directories(Paths::profilesDir());
    std::ofstream(Paths::profilesDir() + "/At home.json") << R"({"profile": "At home", "positions": {}})";
    std::ofstream(Paths::configPath()) << R"({"auto_switch_enabled": true,
        "auto_switch_rules": [{"type": "wifi", "value": "Home", "profile": "At home"}]})";
  }
  ~WiFiRulesEndToEnd() override {
    if (app) app->applicationWillTerminate();
    platform.settle();
    app.reset();
  }

  void launch() {
    app = std::make_shared<AppDelegate>();
    app->switches->pipeline.restore = [this](const RestoreJob& job) {
      restored.push_back(job.profile);
      return Profiles::RestoreResult{};
    };
    app->applicationDidFinishLaunching();
    platform.settle();
  }
  void tick() {
    platform.advance(60);
    platform.settle();
  }
  int explanations() {
    int count = 0;
    for (const auto& shown : mac().notifications) count += shown.subtitle == "Wi-Fi name unavailable";
    return count;
  }

  std::shared_ptr<AppDelegate> app;
  std::vector<std::string> restored;
};

TEST_F(WiFiRulesEndToEnd, ARuleAsksForTheLocationPermissionMatchesWithItAndExplainsItsRefusalOnce) {
  sim({"wifi", "location", "unasked"});
  launch();
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  EXPECT_TRUE(restored.empty()) << "the tools do not name the network on a current Mac";

  sim({"wifi", "location", "off"});
  tick();
  tick();
  EXPECT_EQ(explanations(), 1);
  EXPECT_TRUE(restored.empty());

  sim({"wifi", "location", "on"});
  tick();
  EXPECT_EQ(restored, std::vector<std::string>{"At home"});
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  EXPECT_EQ(explanations(), 1);
}

}  // namespace
