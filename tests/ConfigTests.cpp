#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;

const std::string logPrefix = "Kivora: Konfiguration konnte nicht gespeichert werden: ";

// A fresh home folder per test, so the configuration lives in a folder of its own.
class ConfigTest : public ::testing::Test {
 public:
  std::string dir() const { return home_ + "/.harbend"; }
  std::string file() const { return dir() + "/_config.json"; }

 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivora-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    if (const char* old = std::getenv("HOME")) oldHome_ = old;
    setenv("HOME", home_.c_str(), 1);
  }

  void TearDown() override {
    if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
    else unsetenv("HOME");
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  void writeFile(const std::string& text) const {
    fs::create_directories(dir());
    std::ofstream(file(), std::ios::binary) << text;
  }

  std::string readFile() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  JSON readJSON() const { return JSON::parse(readFile()); }

  headless::HeadlessPlatform mac;
  std::string home_;
  std::optional<std::string> oldHome_;
};

// True when the members of every object in `value` are in ascending order.
bool keysSorted(const JSON& value) {
  if (value.is_array()) {
    for (const auto& element : value)
      if (!keysSorted(element)) return false;
    return true;
  }
  if (!value.is_object()) return true;
  const std::string* previous = nullptr;
  for (const auto& [key, member] : value.items()) {
    if (previous && !(*previous < key)) return false;
    if (!keysSorted(member)) return false;
    previous = &key;
  }
  return true;
}

TEST_F(ConfigTest, PathsLieInTheHiddenFolderOfTheHome) {
  EXPECT_EQ(Paths::profilesDir(), dir());
  EXPECT_EQ(Paths::configPath(), file());
}

TEST_F(ConfigTest, WithoutAFileTheTwentyDefaultsApplyAndNothingIsWritten) {
  Config config;
  EXPECT_EQ(config.values, Config::defaults());
  EXPECT_EQ(config.values.size(), 20u);
  EXPECT_FALSE(config.values.contains("wifi_off_by_app"));
  EXPECT_FALSE(config.get("wifi_off_by_app", false));
  EXPECT_TRUE(config.values.at("widget_pos").is_null());

  EXPECT_FALSE(config.get("auto_restore_enabled", true));
  EXPECT_EQ(config.get("auto_restore_profile", ""), "default");
  EXPECT_EQ(config.get("auto_restore_interval_minutes", 0), 30);
  EXPECT_TRUE(config.get("restore_on_login", false));
  EXPECT_EQ(config.get("language", ""), "system");
  EXPECT_EQ(config.get("app_launch_delay", 0.0), 1.5);
  EXPECT_EQ(config.get("hotkey_modifier", ""), "cmd_ctrl");
  EXPECT_EQ(config.get("app_exclusions", std::vector<std::string>{"x"}), std::vector<std::string>{});
  EXPECT_EQ(config.get("auto_switch_rules", std::vector<JSON>{JSON::object()}), std::vector<JSON>{});

  EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(ConfigTest, FirstSaveCreatesTheFolderAndASortedPrettyFile) {
  fs::remove_all(home_);  // intermediate folders are created as well
  Config config;
  config.values["wifi_off_by_app"] = true;
  config.values["auto_switch_rules"] = JSON::array({{{"type", "wifi"}, {"value", "Office"}, {"profile", "Work"}}});
  ASSERT_TRUE(config.save());

  std::string text = readFile();
  EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
  JSON written = JSON::parse(text);
  EXPECT_EQ(written.size(), 21u);
  EXPECT_TRUE(keysSorted(written)) << text;
  EXPECT_TRUE(written.at("wifi_off_by_app").get<bool>());
  EXPECT_TRUE(written.at("widget_pos").is_null());
  EXPECT_TRUE(written.at("auto_restore_interval_minutes").is_number_integer());
  EXPECT_TRUE(written.at("app_launch_delay").is_number_float());
  EXPECT_TRUE(written.at("restore_on_login").is_boolean());
  EXPECT_TRUE(mac.log.lines().empty());

  Config reloaded;
  EXPECT_TRUE(reloaded.get("wifi_off_by_app", false));
  EXPECT_EQ(reloaded.get("auto_switch_rules", std::vector<JSON>{}).size(), 1u);
}

TEST_F(ConfigTest, AFileWithOneKeyKeepsTheOtherDefaultsAndSavesAllOfThem) {
  writeFile(R"({"language": "en"})");
  Config config;
  EXPECT_EQ(config.get("language", "system"), "en");
  EXPECT_EQ(Localization::fromSetting(config.get("language", "system")), Localization::Lang::en);
  EXPECT_EQ(config.get("auto_restore_profile", ""), "default");
  EXPECT_EQ(config.values.size(), 20u);

  config.values["restore_apps"] = false;
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  EXPECT_EQ(written.size(), 20u);
  EXPECT_EQ(written.at("language"), "en");
  EXPECT_EQ(written.at("restore_apps"), false);
}

TEST_F(ConfigTest, UnusableFilesGiveTheDefaultsAndAreKeptAsideBeforeTheFirstSave) {
  std::string deep = "{\"auto_switch_rules\": [{\"value\": ";
  for (int i = 0; i < 100000; ++i) deep += "[";
  deep += std::string(100000, ']') + "}]}";
  const std::string contents[] = {
      "[1, 2, 3]", "not json", "", "{\"language\": ", "\"en\"", "42", "null", "{\"a\": 1} trailing",
      "{\"language\": \"\xff\xfe\"}",  // not UTF-8
      R"({"auto_switch_rules": [{"type": "time", "value": "08:00-12:00", "profile": "Work"}],})",
      deep,
  };
  for (const auto& content : contents) {
    const std::string shown = content.substr(0, 40);
    fs::remove(Config::unreadableCopyPath());
    writeFile(content);
    int kept = 0;
    Config config;
    config.onKeptUnreadableFile = [&](const std::string&) { ++kept; };
    EXPECT_EQ(config.unreadableReason(), Config::Unreadable::damaged) << shown;
    EXPECT_EQ(config.values, Config::defaults()) << shown;
    EXPECT_EQ(readFile(), content) << "loading never writes";
    EXPECT_FALSE(fs::exists(Config::unreadableCopyPath()));

    EXPECT_TRUE(config.save());
    EXPECT_TRUE(config.save());
    EXPECT_EQ(kept, 1) << shown;
    std::ifstream copy(Config::unreadableCopyPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), content) << "byte for byte: " << shown;
    EXPECT_TRUE(readJSON().is_object()) << shown;
    EXPECT_EQ(readJSON().size(), 20u);
  }
  EXPECT_EQ(mac.log.lines().size(), std::size(contents));
  EXPECT_NE(mac.log.lines().back().find("_config.json.unreadable"), std::string::npos);

  // A readable file is never set aside, whatever its values.
  fs::remove(Config::unreadableCopyPath());
  writeFile(R"({"restore_apps": "yes"})");
  Config readable;
  readable.onKeptUnreadableFile = [](const std::string&) { ADD_FAILURE() << "kept a readable file"; };
  EXPECT_TRUE(readable.save());
  EXPECT_FALSE(fs::exists(Config::unreadableCopyPath()));
  EXPECT_EQ(readJSON().at("restore_apps"), "yes");
}

TEST_F(ConfigTest, AFileOverTheLimitIsNotReadAndIsKeptAsideWholeAtTheFirstSave) {
  // Valid JSON, so only its size keeps it from being read; one byte under the limit still reads.
  auto fileOfSize = [](std::int64_t size) {
    std::string text = R"({"language": "en", "padding": ")";
    text += std::string(static_cast<std::size_t>(size) - text.size() - 2, 'x') + "\"}";
    return text;
  };
  writeFile(fileOfSize(Config::maxFileBytes));
  {
    Config atLimit;
    EXPECT_EQ(atLimit.unreadableReason(), Config::Unreadable::no);
    EXPECT_EQ(atLimit.values.at("language"), "en");
  }

  const std::string over = fileOfSize(Config::maxFileBytes + 1);
  writeFile(over);
  int kept = 0;
  Config config;
  config.onKeptUnreadableFile = [&](const std::string&) { ++kept; };
  EXPECT_EQ(config.unreadableReason(), Config::Unreadable::tooLarge);
  EXPECT_EQ(config.values, Config::defaults());
  EXPECT_EQ(readFile(), over) << "loading never writes";
  ASSERT_FALSE(mac.log.lines().empty());
  EXPECT_NE(mac.log.lines().back().find("zu groß"), std::string::npos) << mac.log.lines().back();

  config.values["language"] = "de";
  EXPECT_TRUE(config.save());
  EXPECT_EQ(kept, 1);
  std::ifstream copy(Config::unreadableCopyPath(), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(copy), {}) == over) << "kept byte for byte";
  EXPECT_EQ(readJSON().at("language"), "de");
}

TEST_F(ConfigTest, AnUnreadableFileThatCannotBeKeptIsNeverWrittenOver) {
  writeFile("{ broken");
  mac.fileSystem.failCalls(platform::FileSystem::Call::rename, EACCES);
  Config config;
  config.values["language"] = "en";
  EXPECT_FALSE(config.save());
  EXPECT_EQ(readFile(), "{ broken");
}

// Every unreadable file is another lost state of the user's settings: none replaces another.
TEST_F(ConfigTest, ASecondUnreadableFileIsKeptBesideTheFirst) {
  std::vector<std::string> keptAs;
  for (const char* content : {"{ first", "{ second", "{ third"}) {
    writeFile(content);
    Config config;
    config.onKeptUnreadableFile = [&](const std::string& name) { keptAs.push_back(name); };
    EXPECT_TRUE(config.save());
  }
  EXPECT_EQ(keptAs, (std::vector<std::string>{"_config.json.unreadable", "_config.json.unreadable.2",
                                              "_config.json.unreadable.3"}));
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(contents(Config::unreadableCopyPath()), "{ first");
  EXPECT_EQ(contents(Config::unreadableCopyPath() + ".2"), "{ second");
  EXPECT_EQ(contents(Config::unreadableCopyPath() + ".3"), "{ third");
}

// The log speaks the interface language.
TEST_F(ConfigTest, TheLogLineFollowsTheLanguage) {
  Localization::current = Localization::Lang::en;
  writeFile("{ broken");
  Config config;
  EXPECT_TRUE(config.save());
  ASSERT_FALSE(mac.log.lines().empty());
  EXPECT_EQ(mac.log.lines().back(), "Kivora: unreadable settings kept as " + Config::unreadableCopyPath());
  Localization::current = Localization::Lang::de;
}

TEST_F(ConfigTest, AnUnreadableFileGivesTheDefaults) {
  fs::create_directories(file());  // a folder where the file should be
  Config config;
  EXPECT_EQ(config.values, Config::defaults());
}

// Each value below is stored in the file under `key` and read back with a fallback.
template <class T>
struct ReadCase {
  const char* stored;
  T fallback;
  T expected;
};

template <class T>
void expectReads(const std::string& directory, const std::string& key, const std::vector<ReadCase<T>>& cases) {
  for (const auto& c : cases) {
    fs::create_directories(directory);
    std::ofstream(directory + "/_config.json") << "{\"" << key << "\": " << c.stored << "}";
    Config config;
    EXPECT_EQ(config.get(key, c.fallback), c.expected) << key << " = " << c.stored;
  }
}

TEST_F(ConfigTest, TypedReadsTakeOnlyValuesOfTheirType) {
  expectReads<std::int64_t>(dir(), "auto_restore_interval_minutes",
                            {{"45", 30, 45},
                             {"45.0", 30, 45},
                             {"12.5", 30, 30},
                             {"-3", 30, -3},
                             {"true", 30, 30},
                             {"\"45\"", 30, 30},
                             {"null", 30, 30},
                             {"[45]", 30, 30},
                             {"9223372036854775807", 30, INT64_MAX},
                             {"9223372036854775808", 30, 30},
                             {"1e19", 30, 30},
                             {"-9223372036854775808.0", 30, INT64_MIN}});
  expectReads<bool>(dir(), "restore_apps",
                    {{"true", false, true},
                     {"false", true, false},
                     {"1", false, true},
                     {"1.0", false, true},
                     {"0", true, false},
                     {"2", true, true},
                     {"0.5", true, true},
                     {"\"true\"", false, false},
                     {"null", true, true}});
  expectReads<bool>(dir(), "hide_other_apps", {{"2", false, false}, {"-1", false, false}});
  expectReads<double>(dir(), "app_launch_delay",
                      {{"2.25", 1.5, 2.25},
                       {"3", 1.5, 3.0},
                       {"-0.5", 1.5, -0.5},
                       {"true", 1.5, 1.5},
                       {"\"3\"", 1.5, 1.5},
                       {"9007199254740993", 1.5, 1.5},  // 2^53 + 1: no double holds it
                       {"null", 1.5, 1.5}});
  expectReads<std::string>(dir(), "language",
                           {{"\"en\"", "system", "en"}, {"5", "system", "system"}, {"null", "system", "system"}});
  using StringList = std::vector<std::string>;
  expectReads<StringList>(dir(), "app_exclusions",
                       {{"[\"Mail\", \"Notes\"]", {}, {"Mail", "Notes"}},
                        {"[]", {"x"}, {}},
                        {"[\"Mail\", 1, \"Notes\"]", {"x"}, {"Mail", "Notes"}},
                        {"\"Mail\"", {"x"}, {"x"}},
                        {"null", {"x"}, {"x"}}});
  using Objects = std::vector<JSON>;
  const JSON rule = {{"type", "time"}, {"value", "08:00-12:00"}, {"profile", "Work"}};
  expectReads<Objects>(dir(), "auto_switch_rules",
                       {{R"([{"type": "time", "value": "08:00-12:00", "profile": "Work"}])", {}, {rule}},
                        {R"([{"type": "time"}, "Work", 3, {"x": 1}])", {}, {{{"type", "time"}}, {{"x", 1}}}},
                        {R"({"type": "time"})", {}, {}}});
}

TEST_F(ConfigTest, ReadsOfMissingKeysGiveTheFallback) {
  Config config;
  EXPECT_EQ(config.get("never_written", 7), 7);
  EXPECT_EQ(config.get("never_written", "x"), "x");
  EXPECT_TRUE(config.get("widget_pos", std::vector<JSON>{}).empty());
  EXPECT_EQ(config.values, Config::defaults()) << "reading changes nothing";
}

TEST_F(ConfigTest, UnknownKeysAndWrongValuesSurviveLoadAndSaveUnchanged) {
  const std::string original =
      R"({"future_key": {"z": 1, "a": [1, 2.5, true, null, "s"]}, "restore_apps": 2, "app_launch_delay": 3})";
  writeFile(original);
  Config config;
  EXPECT_TRUE(config.get("restore_apps", true));
  EXPECT_EQ(readFile(), original);

  config.values["language"] = "de";
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  EXPECT_EQ(written.at("future_key"), JSON::parse(R"({"a": [1, 2.5, true, null, "s"], "z": 1})"));
  EXPECT_TRUE(written.at("future_key").at("a").at(0).is_number_integer());
  EXPECT_TRUE(written.at("future_key").at("a").at(1).is_number_float());
  EXPECT_EQ(written.at("restore_apps"), 2);
  EXPECT_TRUE(written.at("app_launch_delay").is_number_integer());
  EXPECT_TRUE(keysSorted(written));
}

TEST_F(ConfigTest, AFailedSaveLogsOneLineAndKeepsTheValues) {
  struct Case {
    const char* name;
    std::function<void(const ConfigTest&)> block;
    std::function<void(const ConfigTest&)> unblock;
  };
  const Case cases[] = {
      {"folder is a file", [](const ConfigTest& t) { std::ofstream(t.dir()) << "x"; },
       [](const ConfigTest& t) { fs::remove(t.dir()); }},
      {"file is a folder", [](const ConfigTest& t) { fs::create_directories(t.file() + "/inner"); },
       [](const ConfigTest& t) { fs::remove_all(t.file()); }},
  };
  size_t logged = 0;
  for (const auto& c : cases) {
    c.block(*this);
    Config config;
    config.values["language"] = "en";
    EXPECT_FALSE(config.save()) << c.name;
    auto lines = mac.log.lines();
    ASSERT_EQ(lines.size(), logged + 1) << c.name;
    const std::string& line = lines.back();
    EXPECT_EQ(line.rfind(logPrefix, 0), 0u) << line;
    EXPECT_GT(line.size(), logPrefix.size()) << "carries the error's description";
    EXPECT_EQ(config.get("language", ""), "en");

    c.unblock(*this);
    ASSERT_TRUE(config.save()) << c.name;
    EXPECT_EQ(readJSON().at("language"), "en");
    EXPECT_EQ(mac.log.lines().size(), logged + 1);
    logged = mac.log.lines().size();
    fs::remove_all(dir());
  }
}

TEST_F(ConfigTest, StringsThatAreNotUTF8AreStillSaved) {
  Config config;
  config.values["auto_restore_profile"] = std::string("Caf\xe9");
  config.values["language"] = "en";
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  EXPECT_EQ(written.at("language"), "en");
  EXPECT_EQ(written.at("auto_restore_profile"), "Caf\xef\xbf\xbd");
}

}  // namespace
