#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LicenseText.h"
#include "Network.h"

// Readable failures: the raw value instead of a number.
static void PrintTo(const NetworkMode& mode, std::ostream* out) { *out << mode.rawValue(); }

namespace {

TEST(NetworkMode, CasesRawValuesAndWiFiUse) {
  const auto& cases = NetworkMode::allCases();
  ASSERT_EQ(cases.size(), 4u);
  const char* raw[] = {"none", "wifi", "ethernet", "both"};
  const bool wifi[] = {false, true, false, true};
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].rawValue(), raw[i]);
    EXPECT_EQ(cases[i].usesWiFi(), wifi[i]) << raw[i];
    EXPECT_EQ(NetworkMode::fromRawValue(raw[i]), cases[i]);
  }
  EXPECT_EQ(cases[0], NetworkMode::none);
  EXPECT_EQ(cases[3], NetworkMode::both);
  for (const char* other : {"WIFI", "Wifi", " wifi", "", "cable"})
    EXPECT_FALSE(NetworkMode::fromRawValue(other).has_value()) << other;
}

TEST(NetworkMode, EffectiveModeFromSettings) {
  struct Case {
    const char* settings;
    NetworkMode expected;
  };
  const Case cases[] = {
      {R"({})", NetworkMode::none},
      {R"({"wifi_ssid": "Office"})", NetworkMode::wifi},  // older documents: the SSID alone binds
      {R"({"network_mode": "wifi", "wifi_ssid": "Office"})", NetworkMode::wifi},
      {R"({"network_mode": "wifi", "wifi_ssid": "   "})", NetworkMode::none},
      {R"({"network_mode": "wifi"})", NetworkMode::none},
      {R"({"network_mode": "both", "wifi_ssid": "Office"})", NetworkMode::both},
      {R"({"network_mode": "both"})", NetworkMode::ethernet},
      {R"({"network_mode": "both", "wifi_ssid": "\n\t"})", NetworkMode::ethernet},
      {R"({"network_mode": "ethernet", "wifi_ssid": "Office"})", NetworkMode::ethernet},
      {R"({"network_mode": "ethernet"})", NetworkMode::ethernet},
      {R"({"network_mode": "none", "wifi_ssid": "Office"})", NetworkMode::none},
      {R"({"network_mode": "WIFI", "wifi_ssid": "Office"})", NetworkMode::wifi},
      {R"({"network_mode": "WIFI"})", NetworkMode::none},
      {R"({"network_mode": "ETHERNET"})", NetworkMode::none},
      {R"({"network_mode": 1, "wifi_ssid": "Office"})", NetworkMode::wifi},
      {R"({"network_mode": "wifi", "wifi_ssid": 5})", NetworkMode::none},
      // Unicode spaces and line separators are trimmed too; a zero-width space is no space.
      {R"({"network_mode": "wifi", "wifi_ssid": "\u00a0\u3000\u2028\u2029\u0085\u000b"})", NetworkMode::none},
      {R"({"network_mode": "wifi", "wifi_ssid": "\u200b"})", NetworkMode::wifi},
      {R"({"network_mode": "wifi", "wifi_ssid": " Café\u00a0"})", NetworkMode::wifi},
      {R"(["not", "settings"])", NetworkMode::none},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkMode::from(JSON::parse(c.settings)), c.expected) << c.settings;
}

TEST(NetworkMode, AnSSIDOfInvalidUTF8StillCounts) {
  JSON settings = {{"network_mode", "wifi"}, {"wifi_ssid", std::string(" \xff ")}};
  EXPECT_EQ(NetworkMode::from(settings), NetworkMode::wifi);
}

TEST(NetworkMode, MenuLabelsInBothLanguages) {
  const auto saved = Localization::current.load();
  struct Case {
    NetworkMode mode;
    Localization::Lang lang;
    const char* expected;
  };
  const Case cases[] = {
      {NetworkMode::none, Localization::Lang::en, ""},
      {NetworkMode::wifi, Localization::Lang::de, "📶 Office"},
      {NetworkMode::ethernet, Localization::Lang::de, "🔌 Kabel"},
      {NetworkMode::ethernet, Localization::Lang::en, "🔌 Cable"},
      {NetworkMode::both, Localization::Lang::en, "📶 Office / 🔌 Cable"},
      {NetworkMode::both, Localization::Lang::de, "📶 Office / 🔌 Kabel"},
  };
  for (const auto& c : cases) {
    Localization::current = c.lang;
    EXPECT_EQ(c.mode.menuLabel("Office"), c.expected) << c.mode.rawValue();
  }
  Localization::current = saved;
}

}  // namespace
