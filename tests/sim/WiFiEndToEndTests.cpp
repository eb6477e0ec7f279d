// The app's Wi-Fi and cable queries on the simulated Mac: the sim's framework
// services first, the real networksetup and ipconfig stand-ins as child
// processes where those give nothing, and Wi-Fi power switched both ways.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Network.h"
#include "WiFi.h"
#include "sim/SimAppFixture.h"

using sim::Mac;

namespace {

class WiFiEndToEndTest : public simtest::SimAppTest {
 protected:
  void removeTool(const std::string& name) {
    ASSERT_EQ(::unlink(simtest::linkPath(box.root, name).c_str()), 0) << name;
  }
  void removeNetworkTools() {
    removeTool("networksetup");
    removeTool("ipconfig");
  }
  bool powered() { return mac().wifi.interfaces.at(0).power; }
};

TEST_F(WiFiEndToEndTest, TheJoinedNetworkComesFromTheFrameworkElseFromTheToolsOfAnOlderMac) {
  struct Case {
    const char* name;
    std::string macOS;
    std::string location;
    bool tools;
    std::string ssid;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"framework", "26.0", "authorizedWhenInUse", false, "Home", "Home"},
      {"networksetup on 14 without permission", "14.7", "denied", true, "Home:Guest", "Home:Guest"},
      {"ipconfig on 15.5 where networksetup hides it", "15.5", "notDetermined", true, "Error Lounge", "Error Lounge"},
      {"a current Mac hides it from both tools", "26.0", "denied", true, "Home", std::nullopt},
      {"nothing without permission or tools", "14.7", "denied", false, "Home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box.linkTools();
    if (!c.tools) removeNetworkTools();
    change([&](Mac& m) {
      m.macOS = c.macOS;
      m.wifi.location = c.location;
      m.joinNetwork("en0", c.ssid);
    });
    EXPECT_EQ(WiFi::currentSSID(), c.expected);
  }
}

TEST_F(WiFiEndToEndTest, NoNetworkWhileWiFiIsOffOrNotJoined) {
  sim({"macos", "14.7"});
  sim({"wifi", "location", "off"});  // so that the tools are asked too
  sim({"wifi", "power", "off"});
  EXPECT_EQ(WiFi::currentSSID(), std::nullopt);
  sim({"wifi", "power", "on"});
  EXPECT_EQ(WiFi::currentSSID(), "Home");
  sim({"wifi", "leave"});
  EXPECT_EQ(WiFi::currentSSID(), std::nullopt);
}

TEST_F(WiFiEndToEndTest, KnownNetworksComeFromTheFrameworkElseFromNetworksetup) {
  change([](Mac& m) { m.wifi.knownNetworks = {"Home", "Office", "Home", " Café Lumen\t"}; });
  const std::vector<std::string> expected{"Home", "Office", "Café Lumen"};
  EXPECT_EQ(WiFi::knownNetworks(), expected);

  sim({"wifi", "location", "off"});
  EXPECT_EQ(WiFi::knownNetworks(), expected);  // through -listpreferredwirelessnetworks
  removeTool("networksetup");
  EXPECT_TRUE(WiFi::knownNetworks().empty());
  sim({"wifi", "location", "on"});
  EXPECT_EQ(WiFi::knownNetworks(), expected);
}

TEST_F(WiFiEndToEndTest, InterfaceNamesAreTheMacsWiFiInterfaces) {
  EXPECT_EQ(WiFi::interfaceNames(), (std::vector<std::string>{"en0"}));
  change([](Mac& m) { m.wifi.interfaces.clear(); });
  EXPECT_TRUE(WiFi::interfaceNames().empty());
  EXPECT_FALSE(WiFi::setPower(true));
}

TEST_F(WiFiEndToEndTest, SetPowerSwitchesTheMacUnlessThePowerFaultIsSet) {
  EXPECT_TRUE(WiFi::setPower(false));
  EXPECT_FALSE(powered());
  EXPECT_EQ(WiFi::currentSSID(), std::nullopt);
  EXPECT_TRUE(WiFi::setPower(true));
  EXPECT_TRUE(powered());
  EXPECT_EQ(WiFi::currentSSID(), "Home");

  // The framework refuses, then networksetup refuses too.
  sim({"fault", "wifi-power", "on"});
  EXPECT_FALSE(WiFi::setPower(false));
  EXPECT_TRUE(powered());
  EXPECT_TRUE(WiFi::setPower(true));  // already so
  sim({"wifi", "power", "off"});
  EXPECT_FALSE(WiFi::setPower(true));
  EXPECT_FALSE(powered());
}

TEST_F(WiFiEndToEndTest, TheCableIsAnEnabledEthernetPortWithLink) {
  EXPECT_EQ(Ethernet::serviceInterfaces(), (std::vector<std::string>{"en5"}));  // not the iPhone
  EXPECT_FALSE(Ethernet::isConnected());
  sim({"cable", "plug"});
  EXPECT_TRUE(Ethernet::isConnected());
  sim({"cable", "pull"});
  EXPECT_FALSE(Ethernet::isConnected());

  sim({"cable", "plug", "en6"});  // a tethered phone is no cable
  EXPECT_FALSE(Ethernet::isConnected());
  change([](Mac& m) {
    m.service("en5")->link = true;
    m.service("en5")->enabled = false;
  });
  EXPECT_FALSE(Ethernet::isConnected());
  EXPECT_TRUE(Ethernet::serviceInterfaces().empty());
}

// What a cable profile does: Wi-Fi off while the cable is plugged in, and on
// again once it is pulled, each decided from the app's own queries.
TEST_F(WiFiEndToEndTest, WiFiGoesOffForTheCableAndComesBackWhenItIsPulled) {
  auto interface = platform::WiFiClient::shared().defaultInterface();
  ASSERT_TRUE(interface);
  sim({"cable", "plug"});
  ASSERT_TRUE(Ethernet::isConnected());
  ASSERT_TRUE(interface->powerOn());
  EXPECT_TRUE(WiFi::setPower(false));
  EXPECT_FALSE(powered());
  EXPECT_EQ(WiFi::currentSSID(), std::nullopt);

  sim({"cable", "pull"});
  EXPECT_FALSE(Ethernet::isConnected());
  EXPECT_FALSE(interface->powerOn());
  EXPECT_TRUE(WiFi::setPower(true));
  EXPECT_TRUE(powered());
  EXPECT_EQ(WiFi::currentSSID(), "Home");  // rejoined
}

TEST_F(WiFiEndToEndTest, TheLocationRequestRaisesTheDialogOnceTheUserHasNotDecided) {
  sim({"wifi", "location", "unasked"});
  LocationPermission outsideABundle;
  outsideABundle.requestIfNeeded();
  EXPECT_EQ(mac().wifi.locationRequests, 0);

  platform.bundle.identifier = "com.kivora.app";
  platform.bundle.info["NSLocationUsageDescription"] = "Kivora matches profiles to your Wi-Fi network.";
  LocationPermission permission;
  permission.requestIfNeeded();
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  ASSERT_TRUE(permission.manager);
  EXPECT_EQ(platform::WiFiClient::shared().defaultInterface()->ssid(), std::nullopt);

  sim({"wifi", "location", "on"});  // the user allows it
  permission.requestIfNeeded();
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  EXPECT_EQ(platform::WiFiClient::shared().defaultInterface()->ssid(), "Home");
}

}  // namespace
