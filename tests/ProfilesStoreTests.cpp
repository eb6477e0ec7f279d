#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "Profiles.h"
#include "support/ProfilesFixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<Profiles::Summary>& summaries) {
  std::vector<std::string> result;
  for (const auto& summary : summaries) result.push_back(summary.name);
  return result;
}

TEST(ProfilesNames, ValidatedNameTable) {
  struct Case {
    std::string input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"  Work  ", "Work"},
      {"\n\tWork \r\n", "Work"},
      {"\u3000Work\u00a0", "Work"},  // ideographic and no-break spaces are white space at the ends
      {"Büro 2", "Büro 2"},
      {"Ölfeld-3_a", "Ölfeld-3_a"},
      {"Москва Офис", "Москва Офис"},
      {"東京オフィス", "東京オフィス"},
      {"Bu\u0308ro", "Bu\u0308ro"},  // a letter with a combining mark is one letter
      {"Work  Home", "Work  Home"},  // inner spaces are kept
      {"-Work_", "-Work_"},
      {"٣ Ⅻ ½", "٣ Ⅻ ½"},  // numeric characters of other scripts
      {"_work", std::nullopt},
      {"  _work", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"Work.1", std::nullopt},
      {"Arbeit/Privat", std::nullopt},
      {"Wo\trk", std::nullopt},
      {"Wo\nrk", std::nullopt},
      {"Work\u00a0Home", std::nullopt},  // only the plain space inside
      {"Work 😀", std::nullopt},
      {"Work:Home", std::nullopt},
      {"-\u0301", std::nullopt},  // a hyphen carrying a mark is not a hyphen
      {"Work\xff", std::nullopt},
      {"\xc3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Profiles::validatedName(c.input), c.expected) << c.input;
}

class ProfilesStore : public ProfilesFixture {};

TEST_F(ProfilesStore, InvalidNamesNeverReachTheFileSystem) {
  writeProfileFile("_config.json", "{}");
  for (const char* name : {"_config", "", "Work.1", "../x"}) {
    EXPECT_EQ(Profiles::profilePath(name), std::nullopt) << name;
    EXPECT_FALSE(Profiles::exists(name)) << name;
    EXPECT_EQ(Profiles::load(name), std::nullopt) << name;
    EXPECT_FALSE(Profiles::delete_(name)) << name;
  }
  EXPECT_TRUE(fs::exists(dir + "/_config.json"));
}

TEST_F(ProfilesStore, PathExistsLoadAndDelete) {
  EXPECT_EQ(Profiles::profilePath("  Work "), dir + "/Work.json");
  EXPECT_FALSE(Profiles::exists("Work"));
  EXPECT_EQ(Profiles::load("Work"), std::nullopt);
  EXPECT_FALSE(Profiles::delete_("Work"));

  writeProfileFile("Work.json", R"({"profile": "Work", "icon_count": 3})");
  EXPECT_TRUE(Profiles::exists(" Work"));
  auto document = Profiles::load("Work ");
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["icon_count"], 3);

  writeProfileFile("List.json", "[1, 2]");
  writeProfileFile("Broken.json", R"({"profile": )");
  EXPECT_TRUE(Profiles::exists("List"));
  EXPECT_EQ(Profiles::load("List"), std::nullopt);
  EXPECT_EQ(Profiles::load("Broken"), std::nullopt);

  fs::create_directories(dir + "/Folder.json");
  EXPECT_TRUE(Profiles::exists("Folder"));
  EXPECT_EQ(Profiles::load("Folder"), std::nullopt);

  EXPECT_TRUE(Profiles::delete_("Work"));
  EXPECT_FALSE(fs::exists(dir + "/Work.json"));
  EXPECT_FALSE(Profiles::delete_("Work"));
}

TEST_F(ProfilesStore, ListsOnlyValidProfileFiles) {
  writeProfileFile("_config.json", "{}");
  writeProfileFile("Work.json", "{}");
  writeProfileFile("work.json", "{}");
  writeProfileFile(" Work.json", "{}");
  writeProfileFile("Notes.txt", "{}");
  writeProfileFile("Broken.json", "{ not json");
  writeProfileFile("Array.json", "[]");
  writeProfileFile(".rename-0F3C2A8E-1B7D-4C55-9A3E-2D6B7C8E9F01.json", "{}");
  writeProfileFile("Upper.JSON", "{}");
  writeProfileFile(".json", "{}");
  auto summaries = Profiles::list();
  EXPECT_EQ(names(summaries), (std::vector<std::string>{"Work", "work"}));
  EXPECT_EQ(summaries[0].url, dir + "/Work.json");
}

TEST_F(ProfilesStore, ListOrderIsScalarOrderOfComposedNames) {
  for (const char* name : {"apple", "Zebra", "A\u0308rger", "Bob", "10", "2", "Éclair"})
    writeProfileFile(std::string(name) + ".json", "{}");
  // "Ä" composes to U+00C4 and "É" is U+00C9, both after every ASCII letter.
  EXPECT_EQ(names(Profiles::list()),
            (std::vector<std::string>{"10", "2", "Bob", "Zebra", "apple", "A\u0308rger", "Éclair"}));
}

TEST_F(ProfilesStore, MissingFolderListsNothing) {
  EXPECT_TRUE(Profiles::list().empty());
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ProfilesStore, SummariesReadLooseDocuments) {
  writeProfileFile("Full.json", R"({
    "profile": "Other name", "saved_at": "2025-03-14T09:26:53.589Z", "icon_count": 12.5,
    "hidden": ["a", 5, null], "apps": [{"name": "Mail"}, "x"], "wallpaper": [],
    "settings": {"emoji": "🏠", "wifi_ssid": "  Office  "}
  })");
  writeProfileFile("Cable.json", R"({"wallpaper": null, "icon_count": true,
                                     "settings": {"wifi_ssid": "", "network_mode": "both"}})");
  writeProfileFile("Empty.json", "{}");
  writeProfileFile("Wrong.json", R"({"saved_at": 5, "icon_count": "12", "hidden": "a", "apps": {"a": 1},
                                     "wallpaper": "/pic.jpg", "settings": ["emoji"]})");
  auto summaries = Profiles::list();
  ASSERT_EQ(names(summaries), (std::vector<std::string>{"Cable", "Empty", "Full", "Wrong"}));

  Profiles::Summary full{
      "Full", 13, 3, 2, true, "2025-03-14T09:26:53.589Z", "🏠", "  Office  ", NetworkMode::wifi, dir + "/Full.json"};
  EXPECT_EQ(summaries[2], full);
  Profiles::Summary cable{"Cable", 0, 0, 0, false, "", "", "", NetworkMode::ethernet, dir + "/Cable.json"};
  EXPECT_EQ(summaries[0], cable);
  Profiles::Summary empty{"Empty", 0, 0, 0, false, "", "", "", NetworkMode::none, dir + "/Empty.json"};
  EXPECT_EQ(summaries[1], empty);
  Profiles::Summary wrong{"Wrong", 0, 0, 0, true, "", "", "", NetworkMode::none, dir + "/Wrong.json"};
  EXPECT_EQ(summaries[3], wrong);
}

void setModificationTime(const std::string& path, fs::file_time_type time) { fs::last_write_time(path, time); }

TEST_F(ProfilesStore, SecondListingReadsNoProfileFile) {
  writeProfileFile("A.json", R"({"icon_count": 1})");
  writeProfileFile("B.json", R"({"icon_count": 2})");
  writeProfileFile("C.json", "[]");
  auto first = Profiles::list();
  auto reads = Profiles::profileReadCount();
  EXPECT_EQ(Profiles::list(), first);
  EXPECT_EQ(Profiles::profileReadCount(), reads);

  // Same size, new content and a new modification time: that summary alone is rebuilt.
  writeProfileFile("A.json", R"({"icon_count": 7})");
  setModificationTime(dir + "/A.json", fs::last_write_time(dir + "/A.json") + std::chrono::seconds(5));
  auto touched = Profiles::list();
  EXPECT_EQ(Profiles::profileReadCount(), reads + 1);
  ASSERT_EQ(touched.size(), 2u);
  EXPECT_EQ(touched[0].count, 7);

  reads = Profiles::profileReadCount();
  Profiles::list();
  EXPECT_EQ(Profiles::profileReadCount(), reads);

  // A new file and a removed one change the signature as well.
  writeProfileFile("D.json", "{}");
  EXPECT_EQ(names(Profiles::list()), (std::vector<std::string>{"A", "B", "D"}));
  ASSERT_TRUE(Profiles::delete_("B"));
  EXPECT_EQ(names(Profiles::list()), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(Profiles::profileReadCount(), reads + 1);
}

TEST_F(ProfilesStore, ChangesBetweenListingsAreSeenAtTheNextOne) {
  writeProfileFile("A.json", R"({"icon_count": 1})");
  writeProfileFile("B.json", R"({"icon_count": 2})");
  writeProfileFile("Notes.txt", "x");
  ASSERT_EQ(names(Profiles::list()), (std::vector<std::string>{"A", "B"}));
  const auto time = fs::last_write_time(dir + "/A.json");

  // Replaced by a rename with the same size and time: another file all the same.
  writeProfileFile("A.json.new", R"({"icon_count": 5})");
  setModificationTime(dir + "/A.json.new", time);
  fs::rename(dir + "/A.json.new", dir + "/A.json");
  auto listed = Profiles::list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].count, 5);

  // A file that is no profile changing changes nothing listed, and costs no read.
  const auto reads = Profiles::profileReadCount();
  writeProfileFile("Notes.txt", "longer now");
  EXPECT_EQ(Profiles::list(), listed);
  EXPECT_EQ(Profiles::profileReadCount(), reads);

  // Renamed: the old name goes, the new one comes, in order.
  fs::rename(dir + "/B.json", dir + "/0 B.json");
  EXPECT_EQ(names(Profiles::list()), (std::vector<std::string>{"0 B", "A"}));
  EXPECT_EQ(names(Profiles::cachedList()), (std::vector<std::string>{"0 B", "A"}));
}

TEST_F(ProfilesStore, ListingSkipsWhatIsNoRegularFileOrTooLargeAndNamesIt) {
  writeProfileFile("Work.json", "{}");
  writeProfileFile("Broken.json", "{ not json");
  ASSERT_EQ(mkfifo((dir + "/Pipe.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir + "/Zero.json");
  // Sparse: one byte over the limit costs no disk.
  writeProfileFile("Big.json", "{}");
  fs::resize_file(dir + "/Big.json", static_cast<std::uintmax_t>(Profiles::maxDocumentBytes) + 1);

  EXPECT_TRUE(Profiles::cachedList().empty()) << "nothing listed yet";
  EXPECT_EQ(names(Profiles::list()), std::vector<std::string>{"Work"});
  EXPECT_EQ(names(Profiles::cachedList()), std::vector<std::string>{"Work"});
  EXPECT_EQ(Profiles::unreadableFiles(),
            (std::vector<std::string>{"Big.json", "Broken.json", "Pipe.json", "Zero.json"}));

  const Profiles::Notice notAProfile{"Fehler", "Datei ist kein gültiges Profil.", true};
  for (const char* name : {"Pipe.json", "Zero.json", "Big.json"})
    EXPECT_EQ(Profiles::importProfile(dir + "/" + name), notAProfile) << name;

  writeProfileFile("Broken.json", "{}");
  Profiles::list();
  EXPECT_EQ(Profiles::unreadableFiles(), (std::vector<std::string>{"Big.json", "Pipe.json", "Zero.json"}));
}

TEST_F(ProfilesStore, AQuickListingLeavesBigUnlistedFilesForLater) {
  writeProfileFile("Small.json", "{}");
  writeProfileFile("Big.json", R"({"profile": "Big", "hidden": [")" + std::string(2000, 'x') + R"("]})");
  bool complete = true;
  EXPECT_EQ(names(Profiles::list(1000, complete)), std::vector<std::string>{"Small"});
  EXPECT_FALSE(complete);
  EXPECT_TRUE(Profiles::unreadableFiles().empty()) << "not read is not unreadable";
  EXPECT_EQ(names(Profiles::list()), (std::vector<std::string>{"Big", "Small"}));
  // Once listed, it is answered from the cache however big it is.
  EXPECT_EQ(names(Profiles::list(1000, complete)), (std::vector<std::string>{"Big", "Small"}));
  EXPECT_TRUE(complete);
}

TEST_F(ProfilesStore, CacheNeverAnswersForAnotherFolder) {
  writeProfileFile("Work.json", "{}");
  auto here = Profiles::list();
  ASSERT_EQ(here.size(), 1u);

  // A second home with a file of the same name, size and time.
  std::string otherHome = home + "/other";
  fs::create_directories(otherHome + "/.harbend");
  fs::copy_file(dir + "/Work.json", otherHome + "/.harbend/Work.json");
  setModificationTime(otherHome + "/.harbend/Work.json", fs::last_write_time(dir + "/Work.json"));
  setenv("HOME", otherHome.c_str(), 1);
  auto there = Profiles::list();
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(there[0].url, otherHome + "/.harbend/Work.json");
}

TEST_F(ProfilesStore, ConcurrentListingsAndWritesStayConsistent) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> listers;
  for (int t = 0; t < 4; ++t)
    listers.emplace_back([&] {
      while (!stop) {
        for (const auto& summary : Profiles::list()) EXPECT_EQ(summary.url, dir + "/" + summary.name + ".json");
      }
    });
  for (int i = 0; i < 40; ++i)
    Profiles::atomicWrite(JSON{{"icon_count", i}}, dir + "/P" + std::to_string(i % 7) + ".json");
  stop = true;
  for (auto& thread : listers) thread.join();
  EXPECT_EQ(Profiles::list().size(), 7u);
}

TEST_F(ProfilesStore, AtomicWriteKeepsKeyOrderAndRecreatesTheFolder) {
  JSON document = JSON::object();
  document["zeta"] = 1;
  document["alpha"] = JSON::parse(R"({"z": [1, 2], "a": "/path/x"})");
  Profiles::atomicWrite(document, dir + "/Work.json");
  std::string text = readFile(dir + "/Work.json");
  EXPECT_LT(text.find("\"zeta\""), text.find("\"alpha\""));
  EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed";
  EXPECT_EQ(JSON::parse(text), document);

  fs::remove_all(dir);
  Profiles::atomicWrite(document, dir + "/Work.json");
  EXPECT_EQ(Profiles::load("Work"), document);
}

TEST_F(ProfilesStore, FailedWritesLeaveTheEarlierFileIntact) {
  const std::string earlier = R"({"profile": "earlier"})";
  writeProfileFile("Work.json", earlier);
  JSON badText = JSON{{"name", std::string("a\xff")}};
  EXPECT_THROW(Profiles::atomicWrite(badText, dir + "/Work.json"), Profiles::WriteError);
  JSON notANumber = JSON{{"brightness", std::nan("")}, {"deep", JSON::array({JSON::array({INFINITY})})}};
  EXPECT_THROW(Profiles::atomicWrite(notANumber, dir + "/Work.json"), Profiles::WriteError);
  EXPECT_EQ(readFile(dir + "/Work.json"), earlier);

  // The profiles folder cannot be created where a file stands.
  fs::remove_all(dir);
  writeFile(dir, "not a folder");
  try {
    Profiles::atomicWrite(JSON::object(), dir + "/Work.json");
    ADD_FAILURE() << "no error";
  } catch (const Profiles::WriteError& error) {
    EXPECT_NE(std::string(error.what()).find(dir), std::string::npos) << error.what();
  }
  EXPECT_EQ(readFile(dir), "not a folder");
}

TEST_F(ProfilesStore, FailedWritesLeaveNoTemporaryFiles) {
  writeProfileFile("Work.json", "{}");
  EXPECT_THROW(Profiles::atomicWrite(JSON{{"x", std::string("\xc3")}}, dir + "/Work.json"), Profiles::WriteError);
  // The rename fails: a folder stands where the file belongs.
  fs::create_directory(dir + "/Home.json");
  try {
    Profiles::atomicWrite(JSON::object(), dir + "/Home.json");
    ADD_FAILURE() << "no error";
  } catch (const Profiles::WriteError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Home.json: ", 0), 0u)
        << "names the file, not its path: " << error.what();
  }
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Home.json", "Work.json"}));
}

TEST_F(ProfilesStore, EveryNameWhoseFileFitsTheVolumeCanBeWritten) {
  // 250 bytes and ".json" make the longest file name a volume takes.
  const std::string longest(250, 'L'), umlauts = [] {
    std::string text;
    for (int i = 0; i < 125; ++i) text += "\xc3\xa4";  // 125 × "ä", 250 bytes
    return text;
  }();
  for (const auto& name : {longest, umlauts}) {
    ASSERT_EQ(Profiles::validatedName(name), name);
    Profiles::atomicWrite(JSON{{"profile", name}}, *Profiles::profilePath(name));
    EXPECT_TRUE(Profiles::atomicWriteNoReplace(JSON{{"profile", name}}, dir + "/" + name.substr(0, 240) + ".json"));
    EXPECT_EQ(JSONNumber::stringMember(*Profiles::load(name), "profile"), name);
  }
  EXPECT_FALSE(Profiles::validatedName(longest + "L"));
  EXPECT_FALSE(Profiles::validatedName(umlauts + "a"));
}

// A volume that ignores letter case, as macOS volumes usually do.
class CaseInsensitiveFileSystem : public platform::FileSystem {
 public:
  std::optional<platform::FileIdentity> identity(const std::string& path) const override {
    fs::path p(path);
    std::string folded = p.filename().string();
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& entry : fs::directory_iterator(p.parent_path())) {
      std::string candidate = entry.path().filename().string();
      std::transform(candidate.begin(), candidate.end(), candidate.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      if (candidate == folded) return FileSystem::identity(entry.path().string());
    }
    return std::nullopt;
  }
};

TEST_F(ProfilesStore, SameFileByIdentity) {
  writeProfileFile("Work.json", "{}");
  writeProfileFile("Home.json", "{}");
  fs::create_hard_link(dir + "/Work.json", dir + "/Link.json");
  EXPECT_TRUE(Profiles::isSameFile(dir + "/Work.json", dir + "/Work.json"));
  EXPECT_TRUE(Profiles::isSameFile(dir + "/Work.json", dir + "/Link.json"));
  EXPECT_FALSE(Profiles::isSameFile(dir + "/Work.json", dir + "/Home.json"));
  EXPECT_FALSE(Profiles::isSameFile(dir + "/Work.json", dir + "/work.json"));
  EXPECT_FALSE(Profiles::isSameFile(dir + "/Gone.json", dir + "/Gone.json"));

  CaseInsensitiveFileSystem caseInsensitive;
  platform::ScopedService<platform::FileSystem> installed(&caseInsensitive);
  EXPECT_TRUE(Profiles::isSameFile(dir + "/Work.json", dir + "/work.json"));
  EXPECT_FALSE(Profiles::isSameFile(dir + "/Work.json", dir + "/home.json"));
}

TEST(ProfilesRules, AutoSwitchRulesDropOnlyTheRemovedProfile) {
  std::vector<JSON> rules{JSON{{"profile", "A"}, {"type", "time"}},
                          JSON{{"profile", "B"}},
                          JSON{{"type", "network"}},
                          JSON{{"profile", 5}},
                          JSON("A"),
                          JSON{{"profile", "a"}}};
  auto kept = Profiles::autoSwitchRules(rules, "A");
  EXPECT_EQ(kept, (std::vector<JSON>{rules[1], rules[2], rules[3], rules[4], rules[5]}));
  EXPECT_EQ(Profiles::autoSwitchRules(rules, "C"), rules);
}

TEST_F(ProfilesStore, MalformedFilesNeverCrashAndAreNeverChanged) {
  std::map<std::string, std::string> files{
      {"Truncated.json", R"({"profile": "T", "positions": {"a": {"x": 1,)"},
      {"Huge.json", R"({"icon_count": 1e308, "hidden": [1e308], "positions": {"a": {"x": -1e308, "y": 1e20}},
                        "apps": [{"windows": [{"x": 1e19, "y": 0, "w": 1, "h": 1}]}]})"},
      {"Overflow.json", R"({"icon_count": 1e400})"},
      {"Deep.json", "{\"positions\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"DeepObject.json", "{\"settings\": " +
                              [] {
                                std::string text;
                                for (int i = 0; i < 100000; ++i) text += "{\"a\":";
                                return text + "1" + std::string(100000, '}');
                              }() +
                              "}"},
      {"Types.json", R"({"profile": [], "saved_at": {}, "icon_count": [12], "positions": [], "hidden": {},
                         "wallpaper": 3, "apps": "Safari", "browser_tabs": [], "browser_windows": "x",
                         "system_state": [], "display_layout": {}, "settings": 7})"},
      {"Nested.json", R"({"settings": {"emoji": 5, "wifi_ssid": [], "network_mode": {"x": 1}},
                          "apps": [{"name": 1, "bundle_id": [], "path": {}, "windows": [[], {"x": "1"}]}]})"},
      {"Binary.json", std::string("\x00\x01{\xff\xfe}", 6)},
      {"Empty.json", ""},
  };
  for (const auto& [name, text] : files) writeProfileFile(name, text);
  std::map<std::string, fs::file_time_type> times;
  for (const auto& [name, text] : files) times[name] = fs::last_write_time(dir + "/" + name);

  auto summaries = Profiles::list();
  EXPECT_EQ(names(summaries), (std::vector<std::string>{"Huge", "Nested", "Types"}));
  for (const auto& summary : summaries) EXPECT_EQ(summary.count, 0) << summary.name;
  EXPECT_EQ(summaries[2].hasWallpaper, true);
  for (const auto& [name, text] : files) {
    auto document = Profiles::load(name.substr(0, name.size() - 5));
    if (document) {
      Profiles::parseApps(JSONNumber::member(*document, "apps"));
      Profiles::parsePositions(JSONNumber::member(*document, "positions"));
    }
  }
  for (const auto& [name, text] : files) {
    EXPECT_EQ(readFile(dir + "/" + name), text) << name;
    EXPECT_EQ(fs::last_write_time(dir + "/" + name), times[name]) << name;
  }
}

}  // namespace
