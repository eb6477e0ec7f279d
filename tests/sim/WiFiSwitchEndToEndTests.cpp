// Wi-Fi switching for a profile on the simulated Mac: the cable watch's
// queries and the power switch run against the sim's services and the real
// networksetup stand-in, with the cable plugged and pulled by kivora-sim.
#include <gtest/gtest.h>

#include "Network.h"
#include "WiFi.h"
#include "sim/SimAppFixture.h"

using sim::Mac;
using WiFiOutcome = WiFiSwitch::Outcome;

namespace {

class WiFiSwitchEndToEndTest : public simtest::SimAppTest {
 protected:
  bool powered() { return mac().wifi.interfaces.at(0).power; }

  const JSON cableProfile{{"network_mode", "ethernet"}, {"network_switch_wifi", true}};
  const JSON wifiProfile{{"network_mode", "wifi"}, {"wifi_ssid", "Home"}, {"network_switch_wifi", true}};
};

TEST_F(WiFiSwitchEndToEndTest, ACableProfileTurnsWiFiOffAndPullingTheCableGivesItBack) {
  sim({"cable", "plug"});
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::wifiOff);
  EXPECT_FALSE(powered());
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, true), WiFiOutcome::unchanged);  // off already

  sim({"cable", "pull"});
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, true), WiFiOutcome::keptNoCable);
  EXPECT_TRUE(powered());
  EXPECT_EQ(WiFi::currentSSID(), "Home");
}

TEST_F(WiFiSwitchEndToEndTest, WiFiTheAppTookIsGivenBackByAnyOtherProfile) {
  sim({"cable", "plug"});
  ASSERT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::wifiOff);
  EXPECT_EQ(WiFiSwitch::apply(JSON::object(), true), WiFiOutcome::wifiOn);
  EXPECT_TRUE(powered());

  ASSERT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::wifiOff);
  EXPECT_EQ(WiFiSwitch::apply(wifiProfile, true), WiFiOutcome::wifiOn);
  EXPECT_TRUE(powered());
  EXPECT_EQ(WiFiSwitch::apply(JSON::object(), false), WiFiOutcome::unchanged);
}

TEST_F(WiFiSwitchEndToEndTest, ACableProfileWithoutACableLeavesWiFiOn) {
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::keptNoCable);
  EXPECT_TRUE(powered());
  sim({"cable", "plug", "en6"});  // a tethered phone is no cable
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::keptNoCable);
  EXPECT_TRUE(powered());
}

TEST_F(WiFiSwitchEndToEndTest, APowerFaultFailsTheSwitchBothWays) {
  sim({"cable", "plug"});
  sim({"fault", "wifi-power", "on"});
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::failed);
  EXPECT_TRUE(powered());

  sim({"wifi", "power", "off"});
  EXPECT_EQ(WiFiSwitch::apply(wifiProfile, true), WiFiOutcome::failed);
  EXPECT_FALSE(powered());
  sim({"fault", "wifi-power", "off"});
  EXPECT_EQ(WiFiSwitch::apply(wifiProfile, true), WiFiOutcome::wifiOn);
  EXPECT_TRUE(powered());
}

TEST_F(WiFiSwitchEndToEndTest, AMacWithoutWiFiIsLeftAlone) {
  change([](Mac& m) { m.wifi.interfaces.clear(); });
  sim({"cable", "plug"});
  EXPECT_EQ(WiFiSwitch::apply(cableProfile, false), WiFiOutcome::unchanged);
  EXPECT_EQ(WiFiSwitch::apply(wifiProfile, true), WiFiOutcome::unchanged);
}

}  // namespace
