#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/FileSystem.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Profiles.h"

namespace {

Profiles::SaveOptions options(NetworkMode mode, const std::string& ssid, bool switchWiFi) {
  return {.withPositions = true,
          .withHidden = false,
          .withWallpaper = true,
          .withApps = false,
          .withBrowserTabs = true,
          .includedApps = std::nullopt,
          .systemStateKeys = {"volume", "dock"},
          .emoji = "🏠",
          .wifiSSID = ssid,
          .networkMode = mode,
          .switchWiFi = switchWiFi};
}

std::vector<std::string> keysOf(const JSON& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(ProfilesDocument, SettingsObjectWritesFifteenMembersInOrder) {
  JSON settings =
      Profiles::settingsObject(options(NetworkMode::wifi, "Office", true), std::vector<std::string>{"Safari", "Mail"});
  EXPECT_EQ(keysOf(settings),
            (std::vector<std::string>{"capture_positions", "capture_hidden", "capture_wallpaper", "capture_apps",
                                      "capture_browser_tabs", "restore_positions", "restore_wallpaper", "restore_apps",
                                      "restore_browser_tabs", "included_apps", "system_state_keys", "emoji",
                                      "wifi_ssid", "network_mode", "network_switch_wifi"}));
  EXPECT_EQ(settings, JSON::parse(R"({
    "capture_positions": true, "capture_hidden": false, "capture_wallpaper": true, "capture_apps": false,
    "capture_browser_tabs": true, "restore_positions": true, "restore_wallpaper": true, "restore_apps": false,
    "restore_browser_tabs": true, "included_apps": ["Safari", "Mail"], "system_state_keys": ["volume", "dock"],
    "emoji": "🏠", "wifi_ssid": "Office", "network_mode": "wifi", "network_switch_wifi": true})"));

  JSON noChoice = Profiles::settingsObject(options(NetworkMode::wifi, "Office", true), std::nullopt);
  EXPECT_TRUE(noChoice["included_apps"].is_null());
}

TEST(ProfilesDocument, SettingsObjectWritesTheNetworkMembersForEachMode) {
  struct Case {
    NetworkMode mode;
    const char* ssid;
    bool switchWiFi;
    const char* storedSSID;
    const char* storedMode;
    bool storedSwitch;
  };
  const Case cases[] = {
      {NetworkMode::none, "Office", true, "", "none", false},
      {NetworkMode::wifi, "Office", true, "Office", "wifi", true},
      {NetworkMode::ethernet, "Office", true, "", "ethernet", true},
      {NetworkMode::both, "Office", false, "Office", "both", false},
  };
  for (const auto& c : cases) {
    JSON settings = Profiles::settingsObject(options(c.mode, c.ssid, c.switchWiFi), std::nullopt);
    EXPECT_EQ(settings["wifi_ssid"], c.storedSSID) << c.storedMode;
    EXPECT_EQ(settings["network_mode"], c.storedMode);
    EXPECT_EQ(settings["network_switch_wifi"], c.storedSwitch) << c.storedMode;
  }
}

TEST(ProfilesDocument, AppRecordsRoundTripWithoutTheProcessIdentifier) {
  Apps::AppInfo app{
      "Safari", "com.apple.Safari", "/Applications/Safari.app", {{{"x", 1}, {"y", 2}, {"w", 300}, {"h", 200}}}, 4711};
  JSON record = Profiles::appObject(app);
  EXPECT_EQ(record.dump(), R"({"name":"Safari","bundle_id":"com.apple.Safari","path":"/Applications/Safari.app",)"
                           R"("windows":[{"x":1,"y":2,"w":300,"h":200}]})");

  Apps::AppInfo noBundle{"Tool", std::nullopt, "/opt/Tool.app", {}, std::nullopt};
  EXPECT_TRUE(Profiles::appObject(noBundle)["bundle_id"].is_null());

  JSON apps = JSON::array({record, Profiles::appObject(noBundle)});
  auto parsed = Profiles::parseApps(&apps);
  app.pid.reset();
  EXPECT_EQ(parsed, (std::vector<Apps::AppInfo>{app, noBundle}));
}

// Each window's screen is stored beside the frames (older readers ignore it)
// and read only while it lines up with the readable windows.
TEST(ProfilesDocument, WindowScreensRoundTripAndAreDroppedWhenTheyDoNotLineUp) {
  Apps::AppInfo app{"Notes",
                    "com.apple.Notes",
                    "/Applications/Notes.app",
                    {{{"x", 1}, {"y", 2}, {"w", 300}, {"h", 200}}, {{"x", 5}, {"y", 6}, {"w", 70}, {"h", 80}}},
                    std::nullopt};
  app.windowScreens = {"U2", ""};
  const JSON record = Profiles::appObject(app);
  EXPECT_EQ(record["window_screens"], JSON::array({"U2", ""}));
  JSON apps = JSON::array({record});
  EXPECT_EQ(Profiles::parseApps(&apps), std::vector<Apps::AppInfo>{app});

  for (const char* screens : {R"(["U2"])", R"(["U2", 3])", R"("U2")"}) {
    apps[0]["window_screens"] = JSON::parse(screens);
    EXPECT_TRUE(Profiles::parseApps(&apps).at(0).windowScreens.empty()) << screens;
  }
  app.windowScreens.clear();
  EXPECT_FALSE(Profiles::appObject(app).contains("window_screens")) << "nothing stored without identities";
}

TEST(ProfilesDocument, ParseAppsReadsLooseRecords) {
  JSON apps = JSON::parse(R"([
    {"name": "Mail", "bundle_id": null, "path": "/Applications/Mail.app",
     "windows": [{"x": 0, "y": 0, "w": 100.4, "h": 50}, {"x": 0, "y": 0, "w": 10}, "window"]},
    {"bundle_id": 42, "path": 7, "windows": {"x": 1}},
    {}
  ])");
  auto parsed = Profiles::parseApps(&apps);
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0].name, "Mail");
  EXPECT_EQ(parsed[0].bundleID, std::nullopt);
  EXPECT_EQ(parsed[0].windows, (std::vector<IntDict>{{{"x", 0}, {"y", 0}, {"w", 100}, {"h", 50}}}));
  EXPECT_EQ(parsed[1].name, "");
  EXPECT_EQ(parsed[1].bundleID, std::nullopt);
  EXPECT_EQ(parsed[1].path, "");
  EXPECT_TRUE(parsed[1].windows.empty());
  EXPECT_FALSE(parsed[2].pid.has_value());

  for (const char* voided : {R"([{"name": "A"}, "B"])", R"({"name": "A"})", "null", "\"apps\"", "[null]"}) {
    JSON value = JSON::parse(voided);
    EXPECT_TRUE(Profiles::parseApps(&value).empty()) << voided;
  }
  EXPECT_TRUE(Profiles::parseApps(nullptr).empty());
  JSON none = JSON::array();
  EXPECT_TRUE(Profiles::parseApps(&none).empty());
}

TEST(ProfilesDocument, ParsePositionsDropsIncompleteIcons) {
  JSON positions = JSON::parse(R"({
    "A": {"x": 1, "y": 2, "label": "extra"},
    "B": {"x": 1},
    "C": {"x": 10.5, "y": -0.5},
    "D": {"x": true, "y": 1},
    "E": [1, 2],
    "F": {"x": "1", "y": 2}
  })");
  EXPECT_EQ(Profiles::parsePositions(&positions), (Profiles::PositionMap{{"A", {1, 2}}, {"C", {11, -1}}}));
  JSON array = JSON::parse(R"([{"x": 1, "y": 2}])");
  EXPECT_TRUE(Profiles::parsePositions(&array).empty());
  EXPECT_TRUE(Profiles::parsePositions(nullptr).empty());
}

TEST(ProfilesDocument, PlainBooleanReadsBridgeZeroAndOne) {
  struct Case {
    const char* json;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"true", true},
      {"false", false},
      {"1", true},
      {"0", false},
      {"1.0", true},
      {"0.0", false},
      {"-0.0", false},
      {"2", std::nullopt},
      {"0.5", std::nullopt},
      {"-1", std::nullopt},
      {"\"true\"", std::nullopt},
      {"\"1\"", std::nullopt},
      {"null", std::nullopt},
      {"[]", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    JSON value = JSON::parse(c.json);
    EXPECT_EQ(Profiles::plainBool(&value), c.expected) << c.json;
  }
  EXPECT_EQ(Profiles::plainBool(nullptr), std::nullopt);

  JSON settings = JSON::parse(R"({"restore_wallpaper": 0, "restore_apps": "no", "restore_positions": 2,
                                  "capture_browser_tabs": 1})");
  EXPECT_FALSE(Profiles::flag(settings, "restore_wallpaper", true));
  EXPECT_TRUE(Profiles::flag(settings, "restore_apps", true));
  EXPECT_TRUE(Profiles::flag(settings, "restore_positions", true));
  EXPECT_TRUE(Profiles::flag(settings, "capture_browser_tabs", false));
  EXPECT_FALSE(Profiles::flag(settings, "missing", false));
  EXPECT_TRUE(Profiles::flag(JSON::array(), "restore_wallpaper", true));
}

TEST(ProfilesDocument, StringArraysAreAllOrNothing) {
  JSON strings = JSON::parse(R"(["a", "b", "a"])");
  EXPECT_EQ(Profiles::stringArray(&strings), (std::vector<std::string>{"a", "b", "a"}));
  JSON mixed = JSON::parse(R"(["a", 1])");
  EXPECT_EQ(Profiles::stringArray(&mixed), std::nullopt);
  JSON text = "a";
  EXPECT_EQ(Profiles::stringArray(&text), std::nullopt);
  JSON empty = JSON::array();
  EXPECT_EQ(Profiles::stringArray(&empty), std::vector<std::string>{});
}

TEST(ProfilesDocument, TimestampsAreUTCWithMilliseconds) {
  EXPECT_EQ(Profiles::timestamp(1741944413.589), "2025-03-14T09:26:53.589Z");
  EXPECT_EQ(Profiles::timestamp(1741944413.0), "2025-03-14T09:26:53.000Z");
  EXPECT_EQ(Profiles::timestamp(1741944413.9996), "2025-03-14T09:26:54.000Z");
  EXPECT_EQ(Profiles::timestamp(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(Profiles::timestamp(-0.001), "1969-12-31T23:59:59.999Z");

  headless::HeadlessPlatform platform;
  EXPECT_EQ(Profiles::currentTimestamp(), "2025-03-03T08:00:00.000Z");
  platform.advance(1.25);
  EXPECT_EQ(Profiles::currentTimestamp(), "2025-03-03T08:00:01.250Z");
}

TEST(ProfilesDocument, ParseDocumentAcceptsOnlyObjects) {
  EXPECT_TRUE(Profiles::parseDocument(R"({"profile": "Work"})"));
  EXPECT_TRUE(Profiles::parseDocument(" {} \n"));
  for (const char* bad : {"", "[]", "\"text\"", "12", "null", "{", R"({"profile": "Wo)", "{} {}", R"({"a": 1e400})",
                          "{\"a\": \"\xff\"}", R"({"a": "\ud800"})"}) {
    EXPECT_FALSE(Profiles::parseDocument(bad)) << bad;
  }
}

TEST(ProfilesDocument, HugeNumbersParseButFailTheIntegerRule) {
  auto document = Profiles::parseDocument(R"({"icon_count": 123456789012345678901234567890,
                                              "positions": {"A": {"x": 9223372036854775808, "y": 0}}})");
  ASSERT_TRUE(document);
  EXPECT_EQ(JSONNumber::int_(JSONNumber::member(*document, "icon_count")), std::nullopt);
  EXPECT_TRUE(Profiles::parsePositions(JSONNumber::member(*document, "positions")).empty());
}

std::string nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  text.reserve(static_cast<size_t>(depth) * (open.size() + close.size()));
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ProfilesDocument, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  EXPECT_FALSE(Profiles::parseDocument(R"({"x": )" + nested(100000, "[", "]") + "}"));
  EXPECT_FALSE(Profiles::parseDocument(R"({"x": )" + nested(100000, R"({"a": )", "}") + "}"));
  // Unbalanced: opened a hundred thousand times and never closed.
  EXPECT_FALSE(Profiles::parseDocument(R"({"x": )" + std::string(100000, '[')));

  // Moderate nesting stays a document that can be copied and written again.
  auto moderate = Profiles::parseDocument(R"({"x": )" + nested(400, "[", "]") + "}");
  ASSERT_TRUE(moderate);
  JSON copy = *moderate;
  EXPECT_FALSE(copy.dump().empty());

  // Brackets inside strings are text, not nesting.
  auto brackets = Profiles::parseDocument(R"({"x": ")" + std::string(100000, '[') + R"(\"]"})");
  ASSERT_TRUE(brackets);
  EXPECT_EQ((*brackets)["x"].get<std::string>().size(), 100002u);
}

}  // namespace

namespace {

// What the two-step read gives: the whole document, then its positions.
void expectSameAsTwoStepRead(const std::string& text, const std::string& shown) {
  auto whole = Profiles::parseDocument(text);
  auto parsed = Profiles::parseDocumentAndPositions(text);
  ASSERT_EQ(whole.has_value(), parsed.has_value()) << shown;
  if (!whole) return;
  EXPECT_EQ(parsed->positions, Profiles::parsePositions(JSONNumber::member(*whole, "positions"))) << shown;
  JSON expected = *whole;
  if (JSON* positions = expected.contains("positions") ? &expected["positions"] : nullptr;
      positions && positions->is_object())
    *positions = JSON::object();
  EXPECT_EQ(parsed->document, expected) << shown;
  EXPECT_EQ(parsed->document.dump(), expected.dump()) << "member order too: " << shown;

  // Read from a file piece by piece, the same.
  char pattern[] = "/tmp/kivora-document-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  {
    platform::FileReader reader(pattern, Profiles::maxDocumentBytes);
    auto streamed = Profiles::parseDocumentAndPositions(reader);
    ASSERT_TRUE(streamed) << shown;
    EXPECT_EQ(streamed->positions, parsed->positions) << shown;
    EXPECT_EQ(streamed->document.dump(), parsed->document.dump()) << shown;
  }
  {
    // One byte under the file's size: not read at all.
    platform::FileReader small(pattern, static_cast<std::int64_t>(text.size()) - 1);
    EXPECT_FALSE(Profiles::parseDocumentAndPositions(small)) << shown;
  }
  unlink(pattern);

  auto withoutPositions = Profiles::parseDocumentAndPositions(text, false);
  ASSERT_TRUE(withoutPositions) << shown;
  EXPECT_TRUE(withoutPositions->positions.empty()) << shown;
  EXPECT_EQ(withoutPositions->document, expected) << shown;
}

}  // namespace

TEST(ProfilesDocument, PositionsReadWhileParsingMatchTheTwoStepRead) {
  std::string deep = R"({"positions": {"A": {"x": 1, "y": 2, "z": )";
  for (int i = 0; i < 600; ++i) deep += "[";
  deep += std::string(600, ']') + "}}}";
  const std::string cases[] = {
      R"({})",
      R"({"positions": {}})",
      R"({"profile": "P", "positions": {"A": {"x": 1, "y": 2, "extra": [1, {"x": 9}]}, "B": {"x": 1}}, "hidden": ["a"]})",
      R"({"positions": {"A": {"x": 1.5, "y": -2.5}, "B": {"x": true, "y": 1}, "C": {"x": "1", "y": 1}, "D": [1, 2]}})",
      R"({"positions": {"E": {"x": 1e30, "y": 0}, "F": {"x": 9223372036854775807, "y": 18446744073709551615}}})",
      R"({"positions": {"A": {"x": 1, "y": 2}, "A": {"x": 3}}})",  // the last of a name wins
      R"({"positions": {"A": {"x": 1}, "A": {"x": 3, "y": 4}}})",
      R"({"positions": {"A": {"x": 1, "y": 2, "x": null}}})",  // and the last of a member
      R"({"positions": {"A": {"x": {"y": 1}, "y": 2}, "B": null, "C": 5}})",
      R"({"positions": {"A": {"x": 1, "y": 2}}, "positions": null})",  // a later "positions" replaces it
      R"({"positions": [1], "positions": {"A": {"x": 1, "y": 2}}})",
      R"({"positions": "none", "settings": {"positions": {"A": {"x": 1, "y": 2}}}})",
      R"({"apps": [{"name": "Mail", "windows": [{"x": 1, "y": 2, "w": 3, "h": 4}]}], "positions": {"Ä b.txt": {"y": 7, "x": 8}}})",
      R"([{"positions": {}}])",
      R"("text")",
      R"({"positions": {"A": {"x": 1, "y": 2}}} trailing)",
      R"({"positions": {"A": {"x": 1, "y": 2})",
      "{\"positions\": {\"\xff\": {\"x\": 1, \"y\": 2}}}",
      deep,
  };
  for (const auto& text : cases) expectSameAsTwoStepRead(text, text.substr(0, 80));

  // The seeds of the document and import fuzz targets, and a profile as the app writes it.
  namespace fs = std::filesystem;
  const fs::path corpus = KIVORA_FUZZ_CORPUS_DIR;
  int files = 0;
  for (const char* target : {"profile_document", "profile_import"})
    for (const auto& entry : fs::directory_iterator(corpus / target)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      expectSameAsTwoStepRead(text.str(), entry.path().filename().string());
      ++files;
    }
  EXPECT_GT(files, 0) << "corpus at " << corpus;
}
