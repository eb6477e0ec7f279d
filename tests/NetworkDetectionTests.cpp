#include <gtest/gtest.h>

#include "Network.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "WiFi.h"
#include "support/RecordingRunner.h"

namespace {

using Strings = std::vector<std::string>;
using platform::LocationAuthorization;
using platform::NetworkInterface;
using platform::NetworkService;

const std::string networksetup = "/usr/sbin/networksetup";
const std::string ipconfig = "/usr/sbin/ipconfig";

class NetworkDetectionTest : public ::testing::Test {
 protected:
  // Program and arguments of every run, in order.
  std::vector<Strings> commands() const {
    std::vector<Strings> result;
    for (const auto& run : runner_.runs()) {
      Strings command{run.executable};
      command.insert(command.end(), run.arguments.begin(), run.arguments.end());
      result.push_back(command);
    }
    return result;
  }

  headless::HeadlessPlatform mac_;
  RecordingRunner runner_;
};

// ---- Parsers ------------------------------------------------------------------

TEST(WiFiParsers, ValidSSIDTrimsAndRejectsThePlaceholder) {
  struct Case {
    const char* value;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Home", "Home"},
      {"  Home \n", "Home"},
      {"\t Home:Guest\r\n", "Home:Guest"},
      {"\xC2\xA0"
       "Caf\xC3\xA9\xE2\x80\xA8",
       "Caf\xC3\xA9"},  // no-break space, line separator
      {"My  Net", "My  Net"},
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"<redacted>", std::nullopt},
      {" <REDACTED> ", std::nullopt},
      {"<redacted>x", "<redacted>x"},
  };
  for (const auto& c : cases) EXPECT_EQ(WiFi::validSSID(c.value), c.expected) << c.value;
}

TEST(WiFiParsers, HardwarePortsYieldWiFiAndAirPortDevices) {
  const std::string listing =
      "\nHardware Port: Ethernet\nDevice: en0\nEthernet Address: 3c:22:fb:00:00:01\n\n"
      "Hardware Port: Wi-Fi\nDevice: en1\nEthernet Address: 3c:22:fb:00:00:02\n\n"
      "Hardware Port: Thunderbolt Bridge\nDevice: bridge0\nEthernet Address: N/A\n\n"
      "Hardware Port: AirPort\n\t Device:\t en2 \nEthernet Address: 3c:22:fb:00:00:03\n\n"
      "VLAN Configurations\n===================";
  EXPECT_EQ(WiFi::parseWiFiDevices(listing), (Strings{"en1", "en2"}));
  EXPECT_EQ(WiFi::parseWiFiDevices("Hardware Port: Ethernet\nDevice: en0\n"), Strings{});
  EXPECT_EQ(WiFi::parseWiFiDevices("Hardware Port: wi-fi\nDevice: en0\n"), Strings{});  // the name is case-sensitive
  EXPECT_EQ(WiFi::parseWiFiDevices(""), Strings{});
}

TEST(WiFiParsers, AirportNetworkOutput) {
  struct Case {
    const char* output;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Current Wi-Fi Network: Home", "Home"},
      {"Current Wi-Fi Network: Home:Guest", "Home:Guest"},
      {"Current AirPort Network: Caf\xC3\xA9 ", "Caf\xC3\xA9"},
      {"You are not associated with an AirPort network.", std::nullopt},
      {"Wi-Fi power is off: You are NOT ASSOCIATED with a network", std::nullopt},
      {"en5 is not a Wi-Fi interface.\n** Error: Error obtaining wireless information.", std::nullopt},
      {"Current Wi-Fi Network: Terror Lab", std::nullopt},
      {"Current Wi-Fi Network: <redacted>", std::nullopt},
      {"Current Wi-Fi Network:   ", std::nullopt},
      {"Home", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WiFi::parseAirportNetwork(c.output), c.expected) << c.output;
}

TEST(WiFiParsers, IpconfigSummaryTakesTheSSIDLine) {
  const std::string summary =
      "<dictionary> {\n"
      "  BSSID : 9c:3d:cf:00:00:01\n"
      "  IPv4 : <array> {\n    0 : <dictionary> {\n      Addresses : <array> {\n        0 : 192.168.1.20\n"
      "      }\n    }\n  }\n"
      "  InterfaceType : WiFi\n"
      "  SSID : Home:Guest \n"
      "  Security : WPA2_PSK\n"
      "}";
  EXPECT_EQ(WiFi::parseIpconfigSummary(summary), "Home:Guest");
  EXPECT_EQ(WiFi::parseIpconfigSummary("  BSSID : 9c:3d:cf:00:00:01\n  SSID : <redacted>\n"), std::nullopt);
  EXPECT_EQ(WiFi::parseIpconfigSummary("\tSSID:Office"), "Office");
  EXPECT_EQ(WiFi::parseIpconfigSummary("  SSID : <redacted>\n  SSID : Office\n"), "Office");
  EXPECT_EQ(WiFi::parseIpconfigSummary("  BSSID : 9c:3d:cf:00:00:01"), std::nullopt);
  EXPECT_EQ(WiFi::parseIpconfigSummary("  SSID_STR : Home\n  ssid : Home"), std::nullopt);
  EXPECT_EQ(WiFi::parseIpconfigSummary(""), std::nullopt);
}

TEST(WiFiParsers, PreferredNetworksAreTheTabIndentedLines) {
  EXPECT_EQ(WiFi::parsePreferredNetworks("Preferred networks on en0:\n\tHome\n\tOffice\n\tHome"),
            (Strings{"Home", "Office", "Home"}));
  EXPECT_EQ(WiFi::parsePreferredNetworks("Preferred networks on en0:\n  Spaces\n\t<redacted>\n\t \n\t Caf\xC3\xA9 \n"),
            Strings{"Caf\xC3\xA9"});
  EXPECT_EQ(WiFi::parsePreferredNetworks("Error: en9 is not a Wi-Fi interface."), Strings{});
}

// ---- Framework and tool fallbacks -------------------------------------------

TEST_F(NetworkDetectionTest, CurrentSSIDFromTheFrameworkRunsNoTool) {
  mac_.wifi.addInterface("en0")->setSSID(" Home ");
  EXPECT_EQ(WiFi::currentSSID(), "Home");
  EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(NetworkDetectionTest, CurrentSSIDAsksTheToolsPerInterfaceWhenTheFrameworkHidesTheName) {
  mac_.wifi.addInterface("en0")->setSSID("<redacted>");
  mac_.wifi.addInterface("en1");
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-getairportnetwork", "en1"}),
             Shell::Result{"Current Wi-Fi Network: Error Lab", 0});
  runner_.on(RecordingRunner::argumentsAre(ipconfig, {"getsummary", "en1"}), Shell::Result{"  SSID : Error Lab", 0});
  EXPECT_EQ(WiFi::currentSSID(), "Error Lab");
  EXPECT_EQ(commands(), (std::vector<Strings>{{networksetup, "-getairportnetwork", "en0"},
                                              {ipconfig, "getsummary", "en0"},
                                              {networksetup, "-getairportnetwork", "en1"},
                                              {ipconfig, "getsummary", "en1"}}));
  for (const auto& run : runner_.runs()) EXPECT_EQ(run.timeout, 5);
}

TEST_F(NetworkDetectionTest, CurrentSSIDStopsAtTheFirstAnswer) {
  mac_.wifi.addInterface("en0");
  mac_.wifi.addInterface("en1");
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-getairportnetwork", "en0"}),
             Shell::Result{"Current Wi-Fi Network: Office", 0});
  EXPECT_EQ(WiFi::currentSSID(), "Office");
  EXPECT_EQ(runner_.runs().size(), 1u);
}

TEST_F(NetworkDetectionTest, WithoutWiFiHardwareTheHardwarePortListingNamesTheDevices) {
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-listallhardwareports"}),
             Shell::Result{"Hardware Port: AirPort\nDevice: en3\nEthernet Address: 00:00:00:00:00:03", 0});
  runner_.on(RecordingRunner::argumentsAre(ipconfig, {"getsummary", "en3"}), Shell::Result{"SSID : Cabin", 0});
  EXPECT_TRUE(WiFi::interfaceNames().empty());
  EXPECT_EQ(WiFi::currentSSID(), "Cabin");
  EXPECT_EQ(commands(), (std::vector<Strings>{{networksetup, "-listallhardwareports"},
                                              {networksetup, "-getairportnetwork", "en3"},
                                              {ipconfig, "getsummary", "en3"}}));
}

TEST_F(NetworkDetectionTest, WithNothingListedTheFixedInterfacesAreAskedFiveToolsInAll) {
  EXPECT_EQ(WiFi::currentSSID(), std::nullopt);
  EXPECT_EQ(commands(), (std::vector<Strings>{{networksetup, "-listallhardwareports"},
                                              {networksetup, "-getairportnetwork", "en0"},
                                              {ipconfig, "getsummary", "en0"},
                                              {networksetup, "-getairportnetwork", "en1"},
                                              {ipconfig, "getsummary", "en1"}}));
  for (const auto& run : runner_.runs()) EXPECT_EQ(run.timeout, 5);
}

TEST_F(NetworkDetectionTest, InterfaceNamesSkipInterfacesWithoutAName) {
  mac_.wifi.addInterface("en0");
  mac_.wifi.addInterface(std::nullopt);
  mac_.wifi.addInterface("en2");
  EXPECT_EQ(WiFi::interfaceNames(), (Strings{"en0", "en2"}));
}

TEST_F(NetworkDetectionTest, KnownNetworksFromTheFrameworkRunNoTool) {
  mac_.wifi.addInterface("en0")->setNetworkProfiles(
      std::vector<platform::WiFiNetworkProfile>{{" Home"}, {std::nullopt}, {"<redacted>"}, {"Office"}, {"Home "}});
  EXPECT_EQ(WiFi::knownNetworks(), (Strings{"Home", "Office"}));
  EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(NetworkDetectionTest, KnownNetworksFallBackToThePreferredListPerInterface) {
  mac_.wifi.addInterface("en0")->setNetworkProfiles(std::vector<platform::WiFiNetworkProfile>{{"<redacted>"}});
  mac_.wifi.addInterface("en1");
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-listpreferredwirelessnetworks", "en0"}),
             Shell::Result{"Preferred networks on en0:\n\tHome\n\tOffice\n\tHome", 0});
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-listpreferredwirelessnetworks", "en1"}),
             Shell::Result{"Preferred networks on en1:\n\tCabin\n\tOffice", 0});
  EXPECT_EQ(WiFi::knownNetworks(), (Strings{"Home", "Office", "Cabin"}));
  ASSERT_EQ(runner_.runs().size(), 2u);
  EXPECT_EQ(runner_.runs()[0].timeout, 5);
}

TEST_F(NetworkDetectionTest, KnownNetworksWithoutInterfacesAreEmptyAndRunNothing) {
  EXPECT_TRUE(WiFi::knownNetworks().empty());
  EXPECT_TRUE(runner_.runs().empty());
}

// ---- Power --------------------------------------------------------------------

TEST_F(NetworkDetectionTest, SetPowerWithoutADefaultInterfaceFailsAtOnce) {
  mac_.wifi.addInterface("en0");
  mac_.wifi.setDefaultInterface(nullptr);
  EXPECT_FALSE(WiFi::setPower(true));
  EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(NetworkDetectionTest, SetPowerThroughTheFramework) {
  auto en0 = mac_.wifi.addInterface("en0", true);
  EXPECT_TRUE(WiFi::setPower(false));
  EXPECT_FALSE(en0->powerOn());
  EXPECT_TRUE(runner_.runs().empty());
}

TEST_F(NetworkDetectionTest, SetPowerFallsBackToTheToolWhenTheFrameworkFails) {
  auto en0 = mac_.wifi.addInterface("en0", false);
  en0->setPowerFails(true);
  runner_.on(RecordingRunner::argumentsAre(networksetup, {"-setairportpower", "en0", "on"}),
             [en0](const RecordingRunner::Run&) {
               en0->setPowered(true);
               return Shell::Result{"", 0};
             });
  EXPECT_TRUE(WiFi::setPower(true));
  ASSERT_EQ(runner_.runs().size(), 1u);
  EXPECT_EQ(runner_.runs()[0].timeout, 10);
}

TEST_F(NetworkDetectionTest, SetPowerReportsTheStateAfterwardsNotTheToolsAnswer) {
  auto en0 = mac_.wifi.addInterface("en0", true);
  en0->setPowerFails(true);
  runner_.on(RecordingRunner::program(networksetup), Shell::Result{"", 0});  // claims success, changes nothing
  EXPECT_FALSE(WiFi::setPower(false));
  EXPECT_EQ(commands(), (std::vector<Strings>{{networksetup, "-setairportpower", "en0", "off"}}));
}

TEST_F(NetworkDetectionTest, SetPowerFailingWithoutAnInterfaceNameRunsNoTool) {
  auto unnamed = mac_.wifi.addInterface(std::nullopt, true);
  unnamed->setPowerFails(true);
  EXPECT_FALSE(WiFi::setPower(false));
  EXPECT_TRUE(runner_.runs().empty());
}

// ---- Wired connection ----------------------------------------------------------

NetworkService service(bool enabled, std::optional<std::string> type, std::optional<std::string> bsdName,
                       std::optional<std::string> displayName) {
  return {enabled, NetworkInterface{std::move(type), std::move(bsdName), std::move(displayName)}};
}

TEST_F(NetworkDetectionTest, CablesAreEnabledEthernetServicesThatAreNoPhoneOrTablet) {
  mac_.network.setServices(std::vector<NetworkService>{
      service(true, "IEEE80211", "en1", "Wi-Fi"),
      service(true, "Ethernet", "en0", "Ethernet"),
      service(false, "Ethernet", "en4", "Thunderbolt Ethernet"),
      service(true, "Ethernet", "en5", "iPhone USB"),
      service(true, "Ethernet", "en6", "IPAD"),
      service(true, "Ethernet", std::nullopt, "Ethernet"),
      service(true, std::nullopt, "en8", "Unknown"),
      {true, std::nullopt},
      service(true, "Ethernet", "en7", std::nullopt),
      service(true, "Ethernet", "en0", "Ethernet 2"),
  });
  EXPECT_EQ(Ethernet::serviceInterfaces(), (Strings{"en0", "en7"}));
}

TEST_F(NetworkDetectionTest, UnreadablePreferencesMeanNoCable) {
  mac_.network.setServices(std::nullopt);
  mac_.network.setLinkActive("en0", true);
  EXPECT_TRUE(Ethernet::serviceInterfaces().empty());
  EXPECT_FALSE(Ethernet::isConnected());
}

TEST_F(NetworkDetectionTest, LinkStateIsReadStrictly) {
  struct Case {
    std::optional<nlohmann::json> link;
    bool connected;
  };
  const Case cases[] = {
      {nlohmann::json{{"Active", true}}, true},
      {nlohmann::json{{"Active", false}}, false},
      {nlohmann::json{{"Active", 1}}, false},
      {nlohmann::json{{"Active", "true"}}, false},
      {nlohmann::json{{"Speed", 1000}}, false},
      {nlohmann::json::object(), false},
      {nlohmann::json::array({true}), false},
      {nlohmann::json(true), false},
      {std::nullopt, false},
  };
  mac_.network.addEthernet("en0");
  for (const auto& c : cases) {
    mac_.network.setStoreValue("State:/Network/Interface/en0/Link", c.link);
    EXPECT_EQ(Ethernet::isConnected(), c.connected) << (c.link ? c.link->dump() : "absent");
  }
}

TEST_F(NetworkDetectionTest, AnyCableWithALinkCounts) {
  mac_.network.addEthernet("en0");
  mac_.network.addEthernet("en7", "USB 10/100/1000 LAN");
  mac_.network.setLinkActive("en0", false);
  mac_.network.setLinkActive("en7", true);
  EXPECT_TRUE(Ethernet::isConnected());
  mac_.network.setStoreAvailable(false);
  EXPECT_FALSE(Ethernet::isConnected());
}

TEST_F(NetworkDetectionTest, LinksOfIgnoredServicesDoNotCount) {
  mac_.network.addService(service(true, "Ethernet", "en5", "iPhone USB"));
  mac_.network.addService(service(false, "Ethernet", "en4", "Ethernet"));
  mac_.network.setLinkActive("en5", true);
  mac_.network.setLinkActive("en4", true);
  EXPECT_FALSE(Ethernet::isConnected());
  EXPECT_TRUE(runner_.runs().empty());
}

// ---- Location permission --------------------------------------------------------

TEST_F(NetworkDetectionTest, LocationIsAskedOnlyInsideABundleThatExplainsWhy) {
  LocationPermission permission;
  permission.requestIfNeeded();  // no bundle identifier
  mac_.bundle.identifier = "com.kivora.app";
  permission.requestIfNeeded();  // no usage description
  EXPECT_EQ(mac_.location.managersMade(), 0);
  EXPECT_FALSE(permission.manager);

  mac_.bundle.info["NSLocationUsageDescription"] = "Kivora reads the Wi-Fi name to switch profiles.";
  permission.requestIfNeeded();
  EXPECT_TRUE(permission.manager);
  EXPECT_EQ(mac_.location.requests(), 1);
}

TEST_F(NetworkDetectionTest, LocationManagerIsKeptAndAsksOnlyWhileUndetermined) {
  mac_.bundle.identifier = "com.kivora.app";
  mac_.bundle.info["NSLocationUsageDescription"] = "Wi-Fi names";
  LocationPermission permission;
  permission.requestIfNeeded();
  permission.requestIfNeeded();
  EXPECT_EQ(mac_.location.requests(), 2);
  mac_.location.setStatus(LocationAuthorization::denied);
  permission.requestIfNeeded();
  mac_.location.setStatus(LocationAuthorization::authorizedAlways);
  permission.requestIfNeeded();
  EXPECT_EQ(mac_.location.requests(), 2);
  EXPECT_EQ(mac_.location.managersMade(), 1);
  EXPECT_EQ(&WiFi::permission(), &WiFi::permission());
}

}  // namespace
