#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"

namespace {

using Localization::Lang;

class LocalizationTest : public ::testing::Test {
 protected:
  void TearDown() override { Localization::current = saved_; }

  headless::HeadlessPlatform mac;
  Lang saved_ = Localization::current;
};

TEST_F(LocalizationTest, SettingChoosesExactlyAndOtherwiseFollowsTheSystem) {
  struct Case {
    std::string setting;
    std::vector<std::string> preferred;
    Lang expected;
  };
  const Case cases[] = {
      {"en", {"de-DE"}, Lang::en},
      {"de", {"en-US"}, Lang::de},
      {"EN", {"de-DE"}, Lang::de},  // not "en": the system decides
      {"De", {"en-GB"}, Lang::en},
      {" en", {"de"}, Lang::de},
      {"", {"de"}, Lang::de},
      {"system", {"de-CH"}, Lang::de},
      {"system", {"DE-at"}, Lang::de},
      {"system", {"en-DE", "de-DE"}, Lang::en},  // only the first entry counts
      {"system", {"fr-FR", "de-DE"}, Lang::en},
      {"system", {"d"}, Lang::en},
      {"system", {}, Lang::en},
  };
  for (const auto& c : cases) {
    mac.processInfo.languages = c.preferred;
    EXPECT_EQ(Localization::fromSetting(c.setting), c.expected)
        << '"' << c.setting << "\" with " << (c.preferred.empty() ? "no languages" : c.preferred.front());
  }
}

TEST_F(LocalizationTest, TextPicksTheHalfOfTheCurrentLanguage) {
  Localization::current = Lang::de;
  EXPECT_EQ(Localization::text("Fehler", "Error"), "Fehler");
  Localization::current = Lang::en;
  EXPECT_EQ(Localization::text("Fehler", "Error"), "Error");
}

}  // namespace
