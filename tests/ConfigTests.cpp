#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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

TEST_F(ConfigTest, WithoutAFileTheDefaultsApplyAndNothingIsWritten) {
  Config config;
  EXPECT_EQ(config.values(), Config::defaults());
  EXPECT_EQ(config.values().size(), 24u);
  EXPECT_FALSE(config.values().contains("wifi_off_by_app"));
  EXPECT_FALSE(config.get(Settings::wifiOffByApp));
  EXPECT_TRUE(config.values().at("widget_pos").is_null());

  EXPECT_FALSE(config.get(Settings::autoRestoreEnabled));
  EXPECT_EQ(config.get(Settings::autoRestoreProfile), "default");
  EXPECT_EQ(config.get(Settings::autoRestoreIntervalMinutes), 30);
  EXPECT_TRUE(config.get(Settings::restoreOnLogin));
  EXPECT_EQ(config.get(Settings::language), "system");
  EXPECT_EQ(config.get(Settings::appLaunchDelay), 1.5);
  EXPECT_EQ(config.get(Settings::hotkeyModifier), "cmd_ctrl");
  EXPECT_EQ(config.get(Settings::appExclusions), std::vector<std::string>{});
  EXPECT_EQ(config.get(Settings::autoSwitchRules), std::vector<JSON>{});
  EXPECT_TRUE(config.get(Settings::undoSwitchEnabled));
  EXPECT_FALSE(config.get(Settings::welcomeShown));

  EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(ConfigTest, FirstSaveCreatesTheFolderAndASortedPrettyFile) {
  fs::remove_all(home_);  // intermediate folders are created as well
  Config config;
  config.set(Settings::wifiOffByApp, true);
  config.set(Settings::autoSwitchRules, {{{"type", "wifi"}, {"value", "Office"}, {"profile", "Work"}}});
  ASSERT_TRUE(config.save());

  std::string text = readFile();
  EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
  JSON written = JSON::parse(text);
  EXPECT_EQ(written.size(), 25u);
  EXPECT_TRUE(keysSorted(written)) << text;
  EXPECT_TRUE(written.at("wifi_off_by_app").get<bool>());
  EXPECT_TRUE(written.at("widget_pos").is_null());
  EXPECT_TRUE(written.at("auto_restore_interval_minutes").is_number_integer());
  EXPECT_TRUE(written.at("app_launch_delay").is_number_float());
  EXPECT_TRUE(written.at("restore_on_login").is_boolean());
  EXPECT_TRUE(mac.log.lines().empty());

  Config reloaded;
  EXPECT_TRUE(reloaded.get(Settings::wifiOffByApp));
  EXPECT_EQ(reloaded.get(Settings::autoSwitchRules).size(), 1u);
}

TEST_F(ConfigTest, AFileWithOneKeyKeepsTheOtherDefaultsAndSavesAllOfThem) {
  writeFile(R"({"language": "en"})");
  Config config;
  EXPECT_EQ(config.get(Settings::language), "en");
  EXPECT_EQ(Localization::fromSetting(config.get(Settings::language)), Localization::Lang::en);
  EXPECT_EQ(config.get(Settings::autoRestoreProfile), "default");
  EXPECT_EQ(config.values().size(), 24u);

  config.set(Settings::restoreApps, false);
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  EXPECT_EQ(written.size(), 24u);
  EXPECT_EQ(written.at("language"), "en");
  EXPECT_EQ(written.at("restore_apps"), false);
}

TEST_F(ConfigTest, UnusableFilesGiveTheDefaultsAndAreKeptAsideBeforeTheFirstSave) {
  std::string deep = "{\"auto_switch_rules\": [{\"value\": ";
  for (int i = 0; i < 100000; ++i) deep += "[";
  deep += std::string(100000, ']') + "}]}";
  const std::string contents[] = {
      "[1, 2, 3]",
      "not json",
      "",
      "{\"language\": ",
      "\"en\"",
      "42",
      "null",
      "{\"a\": 1} trailing",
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
    EXPECT_EQ(config.values(), Config::defaults()) << shown;
    EXPECT_EQ(readFile(), content) << "loading never writes";
    EXPECT_FALSE(fs::exists(Config::unreadableCopyPath()));

    EXPECT_TRUE(config.save());
    EXPECT_TRUE(config.save());
    EXPECT_EQ(kept, 1) << shown;
    std::ifstream copy(Config::unreadableCopyPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), content) << "byte for byte: " << shown;
    EXPECT_TRUE(readJSON().is_object()) << shown;
    EXPECT_EQ(readJSON().size(), 24u);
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
    EXPECT_EQ(atLimit.values().at("language"), "en");
  }

  const std::string over = fileOfSize(Config::maxFileBytes + 1);
  writeFile(over);
  int kept = 0;
  Config config;
  config.onKeptUnreadableFile = [&](const std::string&) { ++kept; };
  EXPECT_EQ(config.unreadableReason(), Config::Unreadable::tooLarge);
  EXPECT_EQ(config.values(), Config::defaults());
  EXPECT_EQ(readFile(), over) << "loading never writes";
  ASSERT_FALSE(mac.log.lines().empty());
  EXPECT_NE(mac.log.lines().back().find("zu groß"), std::string::npos) << mac.log.lines().back();

  config.set(Settings::language, "de");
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
  config.set(Settings::language, "en");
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
  EXPECT_EQ(config.values(), Config::defaults());
}

// Each value below is stored in the file under the setting's key and read back.
template <class T>
struct ReadCase {
  const char* stored;
  T expected;
};

template <class T>
void expectReads(const std::string& directory, const Settings::Setting<T>& setting,
                 const std::vector<ReadCase<T>>& cases) {
  for (const auto& c : cases) {
    fs::create_directories(directory);
    std::ofstream(directory + "/_config.json") << "{\"" << setting.key << "\": " << c.stored << "}";
    Config config;
    EXPECT_EQ(config.get(setting), c.expected) << setting.key << " = " << c.stored;
  }
}

TEST_F(ConfigTest, TypedReadsTakeOnlyValuesOfTheirType) {
  // Default 30.
  expectReads<std::int64_t>(dir(), Settings::autoRestoreIntervalMinutes,
                            {{"45", 45},
                             {"45.0", 45},
                             {"12.5", 30},
                             {"-3", -3},
                             {"true", 30},
                             {"\"45\"", 30},
                             {"null", 30},
                             {"[45]", 30},
                             {"9223372036854775807", INT64_MAX},
                             {"9223372036854775808", 30},
                             {"1e19", 30},
                             {"-9223372036854775808.0", INT64_MIN}});
  // Default true.
  expectReads<bool>(dir(), Settings::restoreApps,
                    {{"true", true},
                     {"false", false},
                     {"1", true},
                     {"1.0", true},
                     {"0", false},
                     {"0.0", false},
                     {"2", true},
                     {"0.5", true},
                     {"\"false\"", true},
                     {"null", true}});
  // Default false.
  expectReads<bool>(dir(), Settings::hideOtherApps,
                    {{"2", false}, {"-1", false}, {"1", true}, {"\"true\"", false}, {"[true]", false}});
  // Default 1.5.
  expectReads<double>(dir(), Settings::appLaunchDelay,
                      {{"2.25", 2.25},
                       {"3", 3.0},
                       {"-0.5", -0.5},
                       {"true", 1.5},
                       {"\"3\"", 1.5},
                       {"9007199254740993", 1.5},  // 2^53 + 1: no double holds it
                       {"null", 1.5}});
  expectReads<std::string>(dir(), Settings::language, {{"\"en\"", "en"}, {"5", "system"}, {"null", "system"}});
  // Defaults to "default" but falls back to none.
  expectReads<std::string>(dir(), Settings::autoRestoreProfile,
                           {{"\"Work\"", "Work"}, {"\"\"", ""}, {"5", ""}, {"null", ""}, {"[\"Work\"]", ""}});
  using StringList = std::vector<std::string>;
  expectReads<StringList>(dir(), Settings::appExclusions,
                          {{"[\"Mail\", \"Notes\"]", {"Mail", "Notes"}},
                           {"[]", {}},
                           {"[\"Mail\", 1, \"Notes\"]", {"Mail", "Notes"}},
                           {"\"Mail\"", {}},
                           {"null", {}}});
  using Objects = std::vector<JSON>;
  const JSON rule = {{"type", "time"}, {"value", "08:00-12:00"}, {"profile", "Work"}};
  expectReads<Objects>(dir(), Settings::autoSwitchRules,
                       {{R"([{"type": "time", "value": "08:00-12:00", "profile": "Work"}])", {rule}},
                        {R"([{"type": "time"}, "Work", 3, {"x": 1}])", {{{"type", "time"}}, {{"x", 1}}}},
                        {R"({"type": "time"})", {}}});
  // Taken as stored, whatever it holds.
  expectReads<JSON>(dir(), Settings::widgetPos, {{"[10, 20.5]", {10, 20.5}}, {"\"left\"", "left"}, {"null", nullptr}});
}

TEST_F(ConfigTest, ReadsOfMissingKeysGiveTheFallback) {
  Config config;
  EXPECT_EQ(config.get(Settings::Setting<std::int64_t>{"never_written", 7}), 7);
  EXPECT_EQ(config.get(Settings::Setting<std::string>{"never_written", "x"}), "x");
  EXPECT_TRUE(config.get(Settings::Setting<std::vector<JSON>>{"widget_pos"}).empty());
  EXPECT_EQ(config.stored(Settings::wifiOffByApp), nullptr);
  EXPECT_TRUE(config.elements(Settings::wifiOffByApp).empty());
  EXPECT_EQ(config.values(), Config::defaults()) << "reading changes nothing";
}

// The one place keys, types and defaults are written down, against the values
// the app has always had. A key in no row cannot be read or written at all.
TEST_F(ConfigTest, TheTableHoldsEveryKeyWithItsTypeAndDefault) {
  using Settings::Stored;
  using Settings::Type;
  struct Row {
    const char* key;
    Type type;
    JSON defaultValue;
    Stored stored = Stored::withDefaults;
    JSON readFallback = JSON::value_t::discarded;  // the default unless given
  };
  const Row rows[] = {
      {"auto_restore_enabled", Type::boolean, false},
      {"auto_restore_profile", Type::string, "default", Stored::withDefaults, ""},
      {"auto_restore_interval_minutes", Type::integer, 30},
      {"auto_restore_icons_only", Type::boolean, false},
      {"restore_on_login", Type::boolean, true},
      {"restore_on_wake", Type::boolean, true},
      {"restore_wallpaper", Type::boolean, true},
      {"restore_apps", Type::boolean, true},
      {"hide_other_apps", Type::boolean, false},
      {"quit_other_apps", Type::boolean, false},
      {"app_exclusions", Type::strings, JSON::array()},
      {"language", Type::string, "system"},
      {"app_launch_delay", Type::decimal, 1.5},
      {"hotkeys_enabled", Type::boolean, false},
      {"hotkey_modifier", Type::string, "cmd_ctrl"},
      {"auto_switch_enabled", Type::boolean, false},
      {"auto_switch_rules", Type::objects, JSON::array()},
      {"widget_visible", Type::boolean, false},
      {"widget_pos", Type::json, nullptr},
      {"widget_compact", Type::boolean, false},
      {"welcome_shown", Type::boolean, false},
      {"detailed_logging", Type::boolean, false},
      {"undo_switch_enabled", Type::boolean, true},
      {"restore_icons_on_display_change", Type::boolean, false},
      {"wifi_off_by_app", Type::boolean, false, Stored::onceSet},
  };
  const auto& table = Settings::all();
  ASSERT_EQ(table.size(), std::size(rows)) << "a key in the table that no row names, or the other way round";
  JSON expectedDefaults = JSON::object();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Row& row = rows[i];
    const Settings::Entry& entry = table[i];
    EXPECT_EQ(entry.key, row.key);
    EXPECT_EQ(entry.type, row.type) << row.key;
    EXPECT_EQ(entry.defaultValue, row.defaultValue) << row.key;
    EXPECT_EQ(entry.defaultValue.type(), row.defaultValue.type()) << row.key << ": 30 stays an integer, 1.5 a double";
    EXPECT_EQ(entry.stored, row.stored) << row.key;
    EXPECT_EQ(entry.readFallback, row.readFallback.is_discarded() ? row.defaultValue : row.readFallback) << row.key;
    if (row.stored == Stored::withDefaults) expectedDefaults[row.key] = row.defaultValue;
  }
  EXPECT_EQ(Config::defaults(), expectedDefaults) << "the defaults are the table's, in its order";
  // The menu finds its toggles' settings by key.
  EXPECT_EQ(Settings::boolean("restore_on_login"), &Settings::restoreOnLogin);
  EXPECT_EQ(Settings::boolean("language"), nullptr) << "not a boolean";
  EXPECT_EQ(Settings::boolean("future_key"), nullptr);
}

// Every setting read from a file where it holds a value of another type gives
// its fallback; the stray value stays and is written back untouched.
TEST_F(ConfigTest, AWrongTypedValueReadsTheFallbackAndIsKept) {
  JSON file = JSON::object();
  for (const auto& entry : Settings::all()) {
    switch (entry.type) {
      case Settings::Type::boolean: file[std::string(entry.key)] = "yes"; break;
      case Settings::Type::integer: file[std::string(entry.key)] = "30"; break;
      case Settings::Type::decimal: file[std::string(entry.key)] = JSON::array({1.5}); break;
      case Settings::Type::string: file[std::string(entry.key)] = 7; break;
      case Settings::Type::strings:
      case Settings::Type::objects: file[std::string(entry.key)] = {{"Mail", true}}; break;
      case Settings::Type::json: break;  // any value is of its type
    }
  }
  writeFile(file.dump());
  Config config;
  auto fallbackOf = [](std::string_view key) {
    for (const auto& entry : Settings::all())
      if (entry.key == key) return entry.readFallback;
    return JSON();
  };
#define KIVORA_EXPECT_FALLBACK(name, T, ...) \
  EXPECT_EQ(JSON(config.get(Settings::name)), fallbackOf(Settings::name.key)) << #name;
  KIVORA_SETTINGS(KIVORA_EXPECT_FALLBACK)
#undef KIVORA_EXPECT_FALLBACK
  // The fallback of a menu toggle is the table's too, whatever the default.
  EXPECT_TRUE(config.get(Settings::restoreOnLogin));
  EXPECT_EQ(config.get(Settings::autoRestoreProfile), "") << "a stray value names no profile";

  config.set(Settings::language, "de");
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  for (const auto& [key, value] : file.items()) {
    if (key != "language") {
      EXPECT_EQ(written.at(key), value) << key;
    }
  }
}

TEST_F(ConfigTest, UnknownKeysAndWrongValuesSurviveLoadAndSaveUnchanged) {
  const std::string original =
      R"({"future_key": {"z": 1, "a": [1, 2.5, true, null, "s"]}, "restore_apps": 2, "app_launch_delay": 3})";
  writeFile(original);
  Config config;
  EXPECT_TRUE(config.get(Settings::restoreApps));
  EXPECT_EQ(readFile(), original);

  config.set(Settings::language, "de");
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
    config.set(Settings::language, "en");
    EXPECT_FALSE(config.save()) << c.name;
    auto lines = mac.log.lines();
    ASSERT_EQ(lines.size(), logged + 1) << c.name;
    const std::string& line = lines.back();
    EXPECT_EQ(line.rfind(logPrefix, 0), 0u) << line;
    EXPECT_GT(line.size(), logPrefix.size()) << "carries the error's description";
    EXPECT_EQ(config.get(Settings::language), "en");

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
  config.set(Settings::autoRestoreProfile, std::string("Caf\xe9"));
  config.set(Settings::language, "en");
  ASSERT_TRUE(config.save());
  JSON written = readJSON();
  EXPECT_EQ(written.at("language"), "en");
  EXPECT_EQ(written.at("auto_restore_profile"), "Caf\xef\xbf\xbd");
}

}  // namespace
