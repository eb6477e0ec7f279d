// The Wi-Fi, network configuration and location services of the simulated
// Mac: what the app's frameworks would report, read afresh from mac.json.
#include <gtest/gtest.h>

#include "Platform/FileSystem.h"
#include "Platform/Sim/SimNetwork.h"
#include "sim/SimAppFixture.h"

using platform::LocationAuthorization;
using sim::Mac;

namespace {

class SimNetworkTest : public simtest::SimAppTest {
 protected:
  std::shared_ptr<platform::WiFiInterface> wifi() { return platform::WiFiClient::shared().defaultInterface(); }

  std::vector<std::string> profileNames() {
    std::vector<std::string> names;
    auto profiles = wifi()->networkProfiles();
    if (!profiles) return {"<no configuration>"};
    for (const auto& profile : *profiles) names.push_back(profile.ssid.value_or("<none>"));
    return names;
  }

  std::optional<bool> linkActive(const std::string& device) {
    auto store = platform::NetworkConfiguration::shared().openDynamicStore("Kivora");
    auto link = store->value("State:/Network/Interface/" + device + "/Link");
    if (!link) return std::nullopt;
    return link->at("Active").get<bool>();
  }
};

TEST_F(SimNetworkTest, TheServicesAreInstalled) {
  EXPECT_EQ(&platform::WiFiClient::shared(), &services.wifi);
  EXPECT_EQ(&platform::NetworkConfiguration::shared(), &services.network);
  EXPECT_EQ(&platform::Location::shared(), &services.location);
  EXPECT_EQ(&platform::Events::shared(), &services.events);
  EXPECT_EQ(&platform::Accessibility::shared(), &services.accessibility);
}

TEST_F(SimNetworkTest, TheFirstInterfaceIsTheDefaultAndEveryOneIsListed) {
  change([](Mac& m) { m.wifi.interfaces.push_back(sim::WiFiInterface{"en1", false, ""}); });
  EXPECT_EQ(wifi()->interfaceName(), "en0");
  auto all = platform::WiFiClient::shared().interfaces();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1]->interfaceName(), "en1");
  EXPECT_FALSE((*all)[1]->powerOn());

  change([](Mac& m) { m.wifi.interfaces.clear(); });
  EXPECT_EQ(wifi(), nullptr);
  EXPECT_EQ(platform::WiFiClient::shared().interfaces(), std::nullopt);
}

TEST_F(SimNetworkTest, TheSSIDFollowsTheMacAsKivoraSimChangesIt) {
  auto interface = wifi();  // kept, as a live interface object is
  EXPECT_EQ(interface->ssid(), "Home");
  sim({"wifi", "join", "Office"});
  EXPECT_EQ(interface->ssid(), "Office");
  sim({"wifi", "power", "off"});
  EXPECT_FALSE(interface->powerOn());
  EXPECT_EQ(interface->ssid(), std::nullopt);
  sim({"wifi", "power", "on"});
  EXPECT_EQ(interface->ssid(), "Office");  // rejoins
  sim({"wifi", "leave"});
  EXPECT_EQ(interface->ssid(), std::nullopt);
}

TEST_F(SimNetworkTest, NetworkNamesNeedTheLocationPermission) {
  const std::pair<const char*, bool> cases[] = {
      {"authorizedWhenInUse", true}, {"authorizedAlways", true}, {"notDetermined", false}, {"denied", false},
      {"restricted", false},         {"something else", false},
  };
  for (const auto& [status, visible] : cases) {
    SCOPED_TRACE(status);
    change([name = status](Mac& m) { m.wifi.location = name; });
    EXPECT_EQ(wifi()->ssid(), visible ? std::optional<std::string>("Home") : std::nullopt);
    EXPECT_EQ(profileNames(), visible ? (std::vector<std::string>{"Home", "Office", "Café Lumen"})
                                      : (std::vector<std::string>{"<none>", "<none>", "<none>"}));
    EXPECT_TRUE(wifi()->powerOn());  // power is no secret
  }
}

TEST_F(SimNetworkTest, SetPowerChangesTheMacUnlessThePowerFaultIsSet) {
  auto interface = wifi();
  EXPECT_EQ(interface->setPower(false), std::nullopt);
  EXPECT_FALSE(mac().wifi.interfaces[0].power);
  EXPECT_EQ(interface->setPower(true), std::nullopt);
  EXPECT_TRUE(mac().wifi.interfaces[0].power);

  sim({"fault", "wifi-power", "on"});
  auto error = interface->setPower(false);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("couldn\u2019t be completed"), std::string::npos);
  EXPECT_TRUE(mac().wifi.interfaces[0].power);
}

TEST_F(SimNetworkTest, AnInterfaceThatIsGoneReadsAsOffAndRefusesPower) {
  auto interface = wifi();
  change([](Mac& m) { m.wifi.interfaces.clear(); });
  EXPECT_EQ(interface->interfaceName(), "en0");
  EXPECT_FALSE(interface->powerOn());
  EXPECT_EQ(interface->ssid(), std::nullopt);
  EXPECT_TRUE(interface->setPower(true));
  EXPECT_EQ(interface->networkProfiles(), std::nullopt);
}

TEST_F(SimNetworkTest, ServicesCarryTheirInterfaces) {
  change([](Mac& m) {
    m.network.services[1].hardwarePort = "Thunderbolt Ethernet Slot 1";
    m.network.services[2].enabled = false;
  });
  auto listed = platform::NetworkConfiguration::shared().currentServices("Kivora");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 3u);
  struct Expected {
    bool enabled;
    std::string type, bsdName, displayName;
  };
  const Expected expected[] = {
      {true, "IEEE80211", "en0", "Wi-Fi"},
      {true, "Ethernet", "en5", "Thunderbolt Ethernet Slot 1"},  // the port's name, not the service's
      {false, "Ethernet", "en6", "iPhone USB"},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& service = (*listed)[i];
    EXPECT_EQ(service.enabled, expected[i].enabled);
    ASSERT_TRUE(service.interface);
    EXPECT_EQ(service.interface->type, expected[i].type);
    EXPECT_EQ(service.interface->bsdName, expected[i].bsdName);
    EXPECT_EQ(service.interface->localizedDisplayName, expected[i].displayName);
  }
  EXPECT_EQ(std::string(platform::networkInterfaceTypeEthernet), expected[1].type);

  change([](Mac& m) { m.network.services[1].device.clear(); });
  EXPECT_EQ(platform::NetworkConfiguration::shared().currentServices("Kivora")->at(1).interface->bsdName, std::nullopt);
}

TEST_F(SimNetworkTest, TheLinkFollowsTheCableAndTheJoinedNetwork) {
  EXPECT_EQ(linkActive("en5"), false);
  sim({"cable", "plug"});
  EXPECT_EQ(linkActive("en5"), true);
  sim({"cable", "pull"});
  EXPECT_EQ(linkActive("en5"), false);

  EXPECT_EQ(linkActive("en0"), true);
  sim({"wifi", "power", "off"});
  EXPECT_EQ(linkActive("en0"), false);

  EXPECT_EQ(linkActive("en9"), std::nullopt);
  auto store = platform::NetworkConfiguration::shared().openDynamicStore("Kivora");
  for (const char* key : {"State:/Network/Interface/en5", "State:/Network/Interface/en5/Link/x",
                          "State:/Network/Global/IPv4", "Setup:/Network/Interface/en5/Link"})
    EXPECT_EQ(store->value(key), std::nullopt) << key;
}

TEST_F(SimNetworkTest, ABrokenMacHasNoPreferencesAndNoNetwork) {
  auto store = platform::NetworkConfiguration::shared().openDynamicStore("Kivora");
  auto interface = wifi();
  platform::FileSystem().atomicWrite(box.state.statePath(), "[1, 2");
  EXPECT_EQ(platform::NetworkConfiguration::shared().currentServices("Kivora"), std::nullopt);
  EXPECT_EQ(store->value("State:/Network/Interface/en5/Link"), std::nullopt);
  EXPECT_EQ(wifi(), nullptr);
  EXPECT_FALSE(interface->powerOn());
  EXPECT_TRUE(interface->setPower(false));
}

TEST_F(SimNetworkTest, LocationStatusAndRequests) {
  const std::pair<const char*, LocationAuthorization> statuses[] = {
      {"notDetermined", LocationAuthorization::notDetermined},
      {"restricted", LocationAuthorization::restricted},
      {"denied", LocationAuthorization::denied},
      {"authorizedAlways", LocationAuthorization::authorizedAlways},
      {"authorizedWhenInUse", LocationAuthorization::authorizedWhenInUse},
      {"", LocationAuthorization::notDetermined},
  };
  auto manager = platform::Location::shared().makeManager();
  for (const auto& [name, status] : statuses) {
    change([stored = name](Mac& m) { m.wifi.location = stored; });
    EXPECT_EQ(manager->authorizationStatus(), status) << name;
  }

  // Only an undecided permission raises the dialog; the user answers with kivora-sim.
  sim({"wifi", "location", "unasked"});
  EXPECT_EQ(manager->authorizationStatus(), LocationAuthorization::notDetermined);
  manager->requestWhenInUseAuthorization();
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  sim({"wifi", "location", "on"});
  EXPECT_EQ(manager->authorizationStatus(), LocationAuthorization::authorizedWhenInUse);
  manager->requestWhenInUseAuthorization();
  EXPECT_EQ(mac().wifi.locationRequests, 1);
  sim({"wifi", "location", "off"});
  EXPECT_EQ(manager->authorizationStatus(), LocationAuthorization::denied);
}

}  // namespace
