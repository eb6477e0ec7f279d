#include <gtest/gtest.h>

#include <filesystem>

#include "LicenseText.h"
#include "Profiles.h"
#include "support/ProfilesFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(ProfilesImportName, DerivesANameFromTheUsableCharacters) {
  struct Case {
    std::string raw;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"😀Büro/2024", "Büro2024"},
      {"Büro 2024", "Büro 2024"},
      {"Arbeit/Privat", "ArbeitPrivat"},
      {"  _ _Work", "Work"},
      {"\tWork\n", "Work"},
      {"Work.json", "Workjson"},
      {"_-Work", "-Work"},
      {"Wo😀rk 🏠", "Work"},
      {"👨‍👩‍👧 Family", "Family"},  // an emoji sequence goes as a whole
      {"Bu\u0308ro", "Bu\u0308ro"},
      {"東京/オフィス", "東京オフィス"},
      {"Work\xff", "Work"},
      {"_ _ __  ", std::nullopt},
      {"", std::nullopt},
      {"😀/.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Profiles::importName(c.raw), c.expected) << c.raw;
}

class ProfilesImport : public ProfilesFixture {
 protected:
  ~ProfilesImport() override { Localization::current = Localization::Lang::de; }

  std::string pickedFile(const std::string& fileName, const std::string& text) {
    fs::create_directories(home + "/Picked");
    std::string path = home + "/Picked/" + fileName;
    writeFile(path, text);
    return path;
  }
};

TEST_F(ProfilesImport, FreeNamesCountUpFromTwo) {
  EXPECT_EQ(Profiles::freeName("Work"), "Work");
  writeProfileFile("Work 2.json", "{}");
  EXPECT_EQ(Profiles::freeName("Work"), "Work");
  writeProfileFile("Work.json", "{}");
  EXPECT_EQ(Profiles::freeName("Work"), "Work 3");
  fs::remove(dir + "/Work 2.json");
  EXPECT_EQ(Profiles::freeName("Work"), "Work 2");
}

TEST_F(ProfilesImport, SanitisingNormalisesOnlyWhatTheImportMustNotTrust) {
  JSON document = JSON::parse(R"({
    "profile": "Theirs", "unknown": {"kept": [1, "two"]},
    "positions": {"A": {"x": "1"}}, "wallpaper": 5, "apps": "x", "icon_count": "many",
    "system_state": {"volume": 150, "appearance": 1, "weather": "sunny"},
    "settings": {"system_state_keys": ["volume", "wallpaper", "dnd", "volume"], "network_mode": "WIFI",
                 "network_switch_wifi": "yes", "emoji": 5, "included_apps": "Mail"},
    "hidden": ["a", 5, "b", null]
  })");
  JSON sanitized = Profiles::sanitizedImport(document, "Work 2");
  EXPECT_EQ(sanitized, JSON::parse(R"({
    "profile": "Work 2", "unknown": {"kept": [1, "two"]},
    "positions": {"A": {"x": "1"}}, "wallpaper": 5, "apps": "x", "icon_count": "many",
    "system_state": {"volume": 100},
    "settings": {"system_state_keys": ["volume", "dnd", "volume"], "emoji": 5, "included_apps": "Mail"},
    "hidden": ["a", "b"]
  })"));
  std::vector<std::string> order;
  for (const auto& [key, value] : sanitized.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"profile", "unknown", "positions", "wallpaper", "apps", "icon_count",
                                             "system_state", "settings", "hidden"}));
}

TEST_F(ProfilesImport, SanitisingTable) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {R"({})", R"({"profile": "N"})"},
      {R"({"system_state": [1], "settings": "x", "hidden": "a"})", R"({"hidden": [], "profile": "N"})"},
      {R"({"system_state": null, "settings": null, "hidden": null})", R"({"hidden": [], "profile": "N"})"},
      {R"({"settings": {"system_state_keys": ["volume", 1]}})", R"({"settings": {}, "profile": "N"})"},
      {R"({"settings": {"system_state_keys": "volume"}})", R"({"settings": {}, "profile": "N"})"},
      {R"({"settings": {"network_mode": "both", "network_switch_wifi": 1}})",
       R"({"settings": {"network_mode": "both", "network_switch_wifi": 1}, "profile": "N"})"},
      {R"({"settings": {"network_mode": 3, "network_switch_wifi": 2}})", R"({"settings": {}, "profile": "N"})"},
      {R"({"settings": {"network_mode": null, "network_switch_wifi": false, "wifi_ssid": 4}})",
       R"({"settings": {"network_switch_wifi": false, "wifi_ssid": 4}, "profile": "N"})"},
      {R"({"settings": {"system_state_keys": ["appearance", "brightness", "dock", "desktop_view", "DND"]}})",
       R"({"settings": {"system_state_keys": ["appearance", "brightness", "dock", "desktop_view"]}, "profile": "N"})"},
      {R"({"system_state": {}, "profile": 5})", R"({"system_state": {}, "profile": "N"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Profiles::sanitizedImport(JSON::parse(c.input), "N"), JSON::parse(c.expected)) << c.input;
  EXPECT_EQ(Profiles::sanitizedImport(JSON::array({1}), "N"), JSON::parse(R"({"profile": "N"})"));
}

TEST_F(ProfilesImport, WriteImportedStoresTheSanitisedDocument) {
  JSON document = JSON::parse(R"({"positions": {}, "hidden": "x"})");
  EXPECT_TRUE(Profiles::writeImported(document, "Work"));
  EXPECT_EQ(Profiles::load("Work"), JSON::parse(R"({"positions": {}, "hidden": [], "profile": "Work"})"));

  // A profile that took the name after it was found free stays as it is.
  writeProfileFile("Home.json", "{\"theirs\": true}");
  EXPECT_FALSE(Profiles::writeImported(document, "Home"));
  EXPECT_EQ(readFile(dir + "/Home.json"), "{\"theirs\": true}");

  EXPECT_THROW(Profiles::writeImported(document, "Work.1"), Profiles::WriteError);
  EXPECT_THROW(Profiles::writeImported(document, "_Work"), Profiles::WriteError);
  EXPECT_FALSE(fs::exists(dir + "/Work.1.json"));
}

TEST_F(ProfilesImport, ImportsUnderTheFileNameWhenTheDocumentNamesNoProfile) {
  std::string path = pickedFile("Reise.json", R"({"positions": {}})");
  EXPECT_EQ(Profiles::importProfile(path), (Profiles::Notice{"Profil importiert", "'Reise' wurde hinzugefügt."}));
  EXPECT_EQ(Profiles::load("Reise"), JSON::parse(R"({"positions": {}, "profile": "Reise"})"));
  EXPECT_EQ(readFile(path), R"({"positions": {}})");
}

TEST_F(ProfilesImport, TheAppsOwnFilesAreNoProfiles) {
  Localization::current = Localization::Lang::en;
  const Profiles::Notice refused{"Error", "The file is one of Kivora's own files, not a profile.", true};
  for (const char* file : {"_undo.json", "_config.json", "_UNDO.json"}) {
    SCOPED_TRACE(file);
    std::string path = pickedFile(file, R"({"positions": {}})");
    EXPECT_EQ(Profiles::importProfile(path), refused);
  }
  std::string named = pickedFile("backup.json", R"({"profile": "_undo", "positions": {}})");
  EXPECT_EQ(Profiles::importProfile(named), refused);
  EXPECT_FALSE(Profiles::exists("undo"));
  EXPECT_FALSE(Profiles::exists("config"));
  // A leading "_" on any other name is still only dropped.
  std::string work = pickedFile("_Work.json", R"({"positions": {}})");
  EXPECT_EQ(Profiles::importProfile(work), (Profiles::Notice{"Profile imported", "'Work' was added."}));
}

TEST_F(ProfilesImport, ImportsUnderAFreeName) {
  writeProfileFile("Work.json", R"({"profile": "mine"})");
  writeProfileFile("Work 2.json", R"({"profile": "mine too"})");
  std::string path = pickedFile("export.json", R"({"profile": "Work", "positions": {"A": {"x": 1, "y": 2}}})");
  Localization::current = Localization::Lang::en;
  EXPECT_EQ(Profiles::importProfile(path), (Profiles::Notice{"Profile imported", "'Work 3' was added."}));
  EXPECT_EQ((*Profiles::load("Work 3"))["profile"], "Work 3");
  EXPECT_EQ((*Profiles::load("Work"))["profile"], "mine");
  EXPECT_EQ((*Profiles::load("Work 2"))["profile"], "mine too");
}

TEST_F(ProfilesImport, DerivedNamesAndRefusals) {
  const Profiles::Notice notAProfile{"Fehler", "Datei ist kein gültiges Profil.", true};
  const Profiles::Notice noName{"Fehler", "Die Datei enthält keinen gültigen Profilnamen.", true};
  struct Case {
    const char* fileName;
    std::string text;
    Profiles::Notice expected;
  };
  const Case cases[] = {
      {"a.json",
       R"({"profile": "😀Büro/2024", "positions": {}})",
       {"Profil importiert", "'Büro2024' wurde hinzugefügt."}},
      {"b.json", R"({"profile": "__  _", "positions": {}})", noName},
      {"___.json", R"({"profile": 7, "positions": {}})", noName},
      {"c.json", R"({"profile": "NoPositions"})", notAProfile},
      {"d.json", R"({"profile": "ArrayPositions", "positions": []})", notAProfile},
      {"e.json", R"([{"positions": {}}])", notAProfile},
      {"f.json", R"({"positions": {})", notAProfile},
      {"g.json", "{\"positions\": {}, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       notAProfile},
      {"h.json", "", notAProfile},
  };
  for (const auto& c : cases) {
    std::string path = pickedFile(c.fileName, c.text);
    EXPECT_EQ(Profiles::importProfile(path), c.expected) << c.text.substr(0, 60);
    EXPECT_EQ(readFile(path), c.text);
  }
  EXPECT_EQ(Profiles::importProfile(home + "/Picked/missing.json"), notAProfile);
  std::vector<std::string> stored;
  for (const auto& entry : fs::directory_iterator(dir)) stored.push_back(entry.path().filename().string());
  EXPECT_EQ(stored, std::vector<std::string>{"Büro2024.json"});
}

TEST_F(ProfilesImport, WriteFailureIsReportedWithItsDescription) {
  writeFile(dir, "a file where the profiles folder belongs");
  std::string path = pickedFile("Work.json", R"({"positions": {}})");
  auto notice = Profiles::importProfile(path);
  EXPECT_EQ(notice.title, "Fehler");
  EXPECT_TRUE(notice.failed);
  EXPECT_NE(notice.message.find(dir), std::string::npos) << notice.message;
}

TEST_F(ProfilesImport, ExportableOnlyForValidNamesWithAFile) {
  writeProfileFile("Work.json", "{}");
  EXPECT_EQ(Profiles::exportablePath("Work"), dir + "/Work.json");
  EXPECT_EQ(Profiles::exportablePath(" Work "), dir + "/Work.json");
  EXPECT_EQ(Profiles::exportablePath("Home"), std::nullopt);
  EXPECT_EQ(Profiles::exportablePath("Work.1"), std::nullopt);
  EXPECT_EQ(Profiles::exportablePath(""), std::nullopt);
}

TEST_F(ProfilesImport, ExportCopiesTheStoredFileByteForByte) {
  const std::string stored = "{\n  \"profile\": \"Work\",\n  \"settings\": {\"network_mode\": \"wifi\"}\n}";
  writeProfileFile("Work.json", stored);
  const Profiles::Notice exported{"Profil exportiert", "'Work' wurde gespeichert."};
  std::string source = *Profiles::exportablePath("Work");

  std::string fresh = home + "/Work.json";
  EXPECT_EQ(Profiles::exportProfile(source, fresh, "Work"), exported);
  EXPECT_EQ(readFile(fresh), stored);

  std::string existing = home + "/old.json";
  writeFile(existing, "older and longer content than the profile has");
  EXPECT_EQ(Profiles::exportProfile(source, existing, "Work"), exported);
  EXPECT_EQ(readFile(existing), stored);
  EXPECT_EQ(readFile(source), stored);
}

TEST_F(ProfilesImport, ExportOntoTheStoredFileKeepsIt) {
  writeProfileFile("Work.json", R"({"profile": "Work"})");
  std::string source = *Profiles::exportablePath("Work");
  EXPECT_EQ(Profiles::exportProfile(source, dir + "/Work.json", "Work").title, "Profil exportiert");
  EXPECT_EQ(readFile(source), R"({"profile": "Work"})");
}

TEST_F(ProfilesImport, ExportFailuresAreReported) {
  writeProfileFile("Work.json", "{}");
  std::string source = *Profiles::exportablePath("Work");

  // A folder with content cannot be removed; it stays as it was.
  fs::create_directories(home + "/Busy.json/inside");
  auto notice = Profiles::exportProfile(source, home + "/Busy.json", "Work");
  EXPECT_EQ(notice.title, "Fehler");
  EXPECT_FALSE(notice.message.empty());
  EXPECT_TRUE(fs::exists(home + "/Busy.json/inside"));

  // A destination in a missing folder: the copy fails and leaves nothing behind.
  notice = Profiles::exportProfile(source, home + "/missing/Work.json", "Work");
  EXPECT_EQ(notice.title, "Fehler");
  EXPECT_FALSE(fs::exists(home + "/missing"));

  // A copy that fails keeps the file that was at the destination.
  writeFile(home + "/Mine.json", "mine");
  EXPECT_EQ(Profiles::exportProfile(dir + "/Gone.json", home + "/Mine.json", "Gone").title, "Fehler");
  EXPECT_EQ(readFile(home + "/Mine.json"), "mine");

  Localization::current = Localization::Lang::en;
  EXPECT_EQ(Profiles::exportProfile(dir + "/Gone.json", home + "/Gone.json", "Gone").title, "Error");
}

}  // namespace
