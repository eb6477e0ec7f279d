#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "Platform/FileSystem.h"
#include "support/PipelineFixture.h"
#include "support/TestValues.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Profiles::SaveOptions;

using testvalues::chrome;
using testvalues::safari;
constexpr const char* edge = "com.microsoft.edgemac";

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Real files, with two seams: names that differ only in letter case can be
// made one file, as on a case-insensitive volume, and chosen moves fail.
class EditFileSystem final : public platform::FileSystem {
 public:
  struct Move {
    std::string from, to;
  };

  bool caseInsensitive = false;
  std::function<bool(const Move&)> failsMove;

  std::optional<platform::FileIdentity> identity(const std::string& path) const override {
    if (!caseInsensitive) return FileSystem::identity(path);
    const fs::path folder = fs::path(path).parent_path();
    const std::string wanted = asciiLower(fs::path(path).filename().string());
    for (const auto& name : list(folder.string()).value_or(Strings{}))
      if (asciiLower(name) == wanted) return FileSystem::identity((folder / name).string());
    return std::nullopt;
  }

  platform::FileError move(const std::string& from, const std::string& to) const override {
    moves.push_back({from, to});
    if (failsMove && failsMove({from, to})) return from + ": Input/output error";
    return FileSystem::move(from, to);
  }

  mutable std::vector<Move> moves;
};

class ProfilesEdit : public PipelineFixture {
 protected:
  ProfilesEdit() { writeProfile("Work", workDocument()); }

  static JSON workDocument() {
    auto options = captureNothing();
    options.withPositions = options.withHidden = options.withWallpaper = options.withApps = true;
    options.systemStateKeys = {"appearance", "volume"};
    return {{"profile", "Work"},
            {"saved_at", "2024-01-01T00:00:00.000Z"},
            {"icon_count", 3},
            {"positions", {{"A", {{"x", 1}, {"y", 2}}}, {"B", {{"x", 3}, {"y", 4}}}}},
            {"hidden", {"C"}},
            {"wallpaper", {"/Pictures/p.jpg"}},
            {"apps", JSON::parse(R"([
               {"name": "Mail", "bundle_id": "com.apple.mail", "path": "/Applications/Mail.app",
                "windows": [{"x": 0, "y": 0, "w": 800, "h": 600}]},
               {"name": "Notes", "bundle_id": "com.apple.Notes", "path": "/Applications/Notes.app", "windows": []}])")},
            {"browser_tabs", JSON::object()},
            {"browser_windows", JSON::object()},
            {"system_state", {{"appearance", true}, {"volume", 40}}},
            {"display_layout", JSON::parse(R"([{"x": 0, "y": 0, "w": 1440, "h": 900}])")},
            {"settings", Profiles::settingsObject(options, std::nullopt)}};
  }

  // The stored options, as the setup dialog would hand them back unchanged.
  static SaveOptions storedOptions() {
    auto options = captureNothing();
    options.withPositions = options.withHidden = options.withWallpaper = options.withApps = true;
    options.systemStateKeys = {"appearance", "volume"};
    return options;
  }

  static Strings listedNames() {
    Strings names;
    for (const auto& summary : Profiles::list()) names.push_back(summary.name);
    return names;
  }

  Strings folderEntries() const {
    Strings names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static Strings appNames(const JSON& document) {
    Strings names;
    for (const auto& app : Profiles::parseApps(&document["apps"])) names.push_back(app.name);
    return names;
  }

  EditFileSystem fileSystem;
  platform::ScopedService<platform::FileSystem> fileSystemService{&fileSystem};
};

// --- Names -------------------------------------------------------------------------

TEST_F(ProfilesEdit, TheSameNameChangesOnlyTheOptionsAndTheTime) {
  platform.advance(90.5);
  auto options = storedOptions();
  options.emoji = "🏠";
  options.withWallpaper = false;

  EXPECT_EQ(Profiles::applyEdit("Work", " Work ", options), std::nullopt);
  EXPECT_EQ(folderEntries(), Strings{"Work.json"});
  EXPECT_TRUE(mac.runner.runs().empty());

  JSON before = workDocument(), after = storedDocument("Work");
  EXPECT_EQ(after["saved_at"], "2025-03-03T08:01:30.500Z");
  // Without a choice the stored applications become the choice.
  EXPECT_EQ(after["settings"], Profiles::settingsObject(options, Strings{"Mail", "Notes"}));
  for (const char* key : {"profile", "icon_count", "positions", "hidden", "wallpaper", "apps", "browser_tabs",
                          "browser_windows", "system_state", "display_layout"})
    EXPECT_EQ(after[key], before[key]) << key;
}

TEST_F(ProfilesEdit, ACaseOnlyRenameTakesTheDetourAndListsTheNewName) {
  fileSystem.caseInsensitive = true;
  EXPECT_EQ(Profiles::applyEdit("Work", "work", storedOptions()), std::nullopt);

  EXPECT_EQ(folderEntries(), Strings{"work.json"});
  EXPECT_EQ(listedNames(), Strings{"work"});
  EXPECT_EQ(storedDocument("work")["profile"], "work");
  ASSERT_EQ(fileSystem.moves.size(), 2u);
  const auto& first = fileSystem.moves[0];
  const auto& second = fileSystem.moves[1];
  EXPECT_EQ(first.from, dir + "/Work.json");
  EXPECT_TRUE(std::regex_match(first.to, std::regex(dir + "/\\.rename-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-"
                                                          "[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.json")))
      << first.to;
  EXPECT_EQ(second.from, first.to);
  EXPECT_EQ(second.to, dir + "/work.json");
}

TEST_F(ProfilesEdit, AFailedSecondMoveOfACaseOnlyRenameMovesTheFileBack) {
  fileSystem.caseInsensitive = true;
  fileSystem.failsMove = [&](const EditFileSystem::Move& move) { return move.to == dir + "/work.json"; };
  auto options = storedOptions();
  options.emoji = "🏠";

  auto error = Profiles::applyEdit("Work", "work", options);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Input/output error"), std::string::npos);
  // The profile is listed under its old name, with the new options.
  EXPECT_EQ(folderEntries(), Strings{"Work.json"});
  EXPECT_EQ(listedNames(), Strings{"Work"});
  EXPECT_EQ(storedDocument("Work")["settings"]["emoji"], "🏠");
}

TEST_F(ProfilesEdit, WhenMovingBackFailsTooTheFileStaysUnderItsTemporaryName) {
  fileSystem.caseInsensitive = true;
  fileSystem.failsMove = [](const EditFileSystem::Move& move) {
    return move.from.find(".rename-") != std::string::npos;
  };

  auto error = Profiles::applyEdit("Work", "work", storedOptions());
  ASSERT_TRUE(error);
  const Strings entries = folderEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].starts_with(".rename-")) << entries[0];
  EXPECT_EQ(JSON::parse(readFile(dir + "/" + entries[0]))["profile"], "work");
  EXPECT_TRUE(listedNames().empty());
}

// What a kill between the two moves leaves behind is found at the next start.
TEST_F(ProfilesEdit, TheStartUpPutsACaseOnlyRenameCutShortBack) {
  fileSystem.caseInsensitive = true;
  fileSystem.failsMove = [](const EditFileSystem::Move& move) {
    return move.from.find(".rename-") != std::string::npos;
  };
  ASSERT_TRUE(Profiles::applyEdit("Work", "work", storedOptions()));
  fileSystem.failsMove = [](const EditFileSystem::Move&) { return false; };
  ASSERT_TRUE(listedNames().empty());

  EXPECT_EQ(Profiles::recoverInterruptedRenames(), Strings{"work"});
  EXPECT_EQ(folderEntries(), Strings{"work.json"});
  EXPECT_EQ(listedNames(), Strings{"work"});

  // Its name taken meanwhile, it comes back beside that profile; one naming no profile stays hidden.
  writeProfileFile(".rename-1.json", R"({"profile": "work", "positions": {}})");
  writeProfileFile(".rename-2.json", R"({"profile": "_config", "positions": {}})");
  writeProfileFile(".rename-3.json", "not json");
  EXPECT_EQ(Profiles::recoverInterruptedRenames(), Strings{"work 2"});
  EXPECT_EQ(listedNames(), (Strings{"work", "work 2"}));
  EXPECT_EQ(folderEntries(), (Strings{".rename-2.json", ".rename-3.json", "work 2.json", "work.json"}));
}

TEST_F(ProfilesEdit, AFailedFirstMoveLeavesTheNewContentUnderTheOldName) {
  fileSystem.caseInsensitive = true;
  fileSystem.failsMove = [&](const EditFileSystem::Move& move) { return move.from == dir + "/Work.json"; };

  EXPECT_TRUE(Profiles::applyEdit("Work", "work", storedOptions()));
  EXPECT_EQ(folderEntries(), Strings{"Work.json"});
  EXPECT_EQ(storedDocument("Work")["profile"], "work");
}

TEST_F(ProfilesEdit, ARenameToANewNameWritesTheNewFileAndRemovesTheOld) {
  EXPECT_EQ(Profiles::applyEdit("Work", "Home", storedOptions()), std::nullopt);
  EXPECT_EQ(folderEntries(), Strings{"Home.json"});
  EXPECT_EQ(storedDocument("Home")["profile"], "Home");
  EXPECT_EQ(storedDocument("Home")["positions"], workDocument()["positions"]);
}

TEST_F(ProfilesEdit, RenamingOntoAnExistingProfileIsRefusedAndWritesNothing) {
  writeProfileFile("Home.json", "{\"home\": 1}");
  const std::string work = profileText("Work");

  EXPECT_EQ(Profiles::applyEdit("Work", "  Home", storedOptions()), "A profile 'Home' already exists.");
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(Profiles::applyEdit("Work", "Home", storedOptions()), "Ein Profil 'Home' existiert bereits.");

  EXPECT_EQ(profileText("Home"), "{\"home\": 1}");
  EXPECT_EQ(profileText("Work"), work);
  EXPECT_TRUE(mac.runner.runs().empty());
}

TEST_F(ProfilesEdit, ARenameRacingASaveOfItsNewNameLeavesThatSaveIntact) {
  JSON work = workDocument();
  work["system_state"].erase("volume");
  writeProfile("Work", work);
  const std::string before = profileText("Work");
  // The volume is captured during the rename; a save of "Home" finishes meanwhile.
  mac.runner.on(RecordingRunner::scriptContains("output volume"), [&](const RecordingRunner::Run&) {
    writeProfileFile("Home.json", "{\"theirs\": true}");
    return Shell::Result{"55", 0};
  });

  EXPECT_EQ(Profiles::applyEdit("Work", "Home", storedOptions()), "A profile 'Home' already exists.");
  EXPECT_EQ(profileText("Home"), "{\"theirs\": true}");
  EXPECT_EQ(profileText("Work"), before);
  EXPECT_EQ(folderEntries(), (Strings{"Home.json", "Work.json"}));
}

TEST_F(ProfilesEdit, TheOldNameIsCheckedBeforeTheNewOne) {
  writeProfileFile("Broken.json", "{\"truncated\": ");
  struct Case {
    const char* oldName;
    const char* newName;
    const char* en;
    const char* de;
  };
  const Case cases[] = {
      {"Work.1", "_bad", "Profile 'Work.1' not found.", "Profil 'Work.1' nicht gefunden."},
      {"Ghost", "Home", "Profile 'Ghost' not found.", "Profil 'Ghost' nicht gefunden."},
      {"Broken", "Home", "Profile 'Broken' not found.", "Profil 'Broken' nicht gefunden."},
      {"Work", "_bad", "Invalid profile name.", "Ungültiger Profilname."},
      {"Work", "   ", "Invalid profile name.", "Ungültiger Profilname."},
  };
  for (const auto& c : cases) {
    Localization::current = Localization::Lang::en;
    EXPECT_EQ(Profiles::applyEdit(c.oldName, c.newName, storedOptions()), c.en) << c.oldName << " " << c.newName;
    Localization::current = Localization::Lang::de;
    EXPECT_EQ(Profiles::applyEdit(c.oldName, c.newName, storedOptions()), c.de) << c.oldName << " " << c.newName;
  }
  EXPECT_EQ(profileText("Work"), workDocument().dump(2));
  EXPECT_TRUE(mac.runner.runs().empty());
}

// --- Applications -----------------------------------------------------------------

TEST_F(ProfilesEdit, AddedApplicationsAreCapturedAloneAndRemovedOnesDropped) {
  mac.runningApp("Slack", "com.tinyspeck.slackmacgap", 20, {ScriptedMac::frame(5, 25, 900, 700)});
  mac.runningApp("Terminal", "com.apple.Terminal", 21, {ScriptedMac::frame(0, 0, 600, 400)});
  mac.runningApp("Mail", "com.apple.mail", 22, {ScriptedMac::frame(9, 9, 9, 9)});
  auto options = storedOptions();
  options.includedApps = Strings{"Notes", "Slack", "Notes", "Ghost"};

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["apps"], JSON::parse(R"([
    {"name": "Notes", "bundle_id": "com.apple.Notes", "path": "/Applications/Notes.app", "windows": []},
    {"name": "Slack", "bundle_id": "com.tinyspeck.slackmacgap", "path": "/Applications/Slack.app",
     "windows": [{"x": 5, "y": 25, "w": 900, "h": 700}]}])"));
  EXPECT_EQ(document["settings"]["included_apps"], JSON::parse(R"(["Notes", "Slack", "Ghost"])"));
}

TEST_F(ProfilesEdit, AChoiceOfStoredApplicationsCapturesNothing) {
  mac.runningApp("Mail", "com.apple.mail", 22, {ScriptedMac::frame(9, 9, 9, 9)});
  auto options = storedOptions();
  options.includedApps = Strings{"Mail"};

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  EXPECT_EQ(appNames(storedDocument("Work")), Strings{"Mail"});
  // The stored record is kept as it was, not refreshed.
  EXPECT_EQ(storedDocument("Work")["apps"][0], workDocument()["apps"][0]);
  EXPECT_TRUE(mac.runner.runs().empty());
}

// --- System state ------------------------------------------------------------------

TEST_F(ProfilesEdit, ANewlySelectedKeyIsCapturedAloneAndDeselectedOnesDropped) {
  mac.darkMode(false);
  mac.volume(70);
  writeProfile("Work", [] {
    JSON document = workDocument();
    document["system_state"] = {{"appearance", true}, {"dnd", true}};
    return document;
  }());
  auto options = storedOptions();
  options.systemStateKeys = {"appearance", "volume"};

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  EXPECT_EQ(storedDocument("Work")["system_state"], JSON::parse(R"({"appearance": true, "volume": 70})"));
  EXPECT_EQ(mac.steps(), Strings{"systemRead"});
  EXPECT_TRUE(mac.scriptsContaining("dark mode").empty());
}

TEST(ProfilesMergedSystemState, KeepsStoredValuesAndCapturesTheMissingKeysOnce) {
  std::vector<Strings> calls;
  auto capture = [&](const Strings& keys) {
    calls.push_back(keys);
    return JSON{{"volume", 70}, {"brightness", 0.5}, {"appearance", false}};
  };
  const JSON existing{{"appearance", true}, {"dock", {{"autohide", true}}}};

  EXPECT_EQ(Profiles::mergedSystemState(existing, {"volume", "appearance", "desktop_view"}, capture),
            JSON::parse(R"({"appearance": true, "volume": 70})"));
  EXPECT_EQ(calls, (std::vector<Strings>{{"volume", "desktop_view"}}));

  calls.clear();
  EXPECT_EQ(Profiles::mergedSystemState(existing, {"dock"}, capture), JSON::parse(R"({"dock": {"autohide": true}})"));
  EXPECT_EQ(Profiles::mergedSystemState(existing, {}, capture), JSON::object());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Profiles::mergedSystemState(JSON::array(), {"volume"}, capture), JSON::parse(R"({"volume": 70})"));
}

// --- Browser maps -------------------------------------------------------------------

TEST_F(ProfilesEdit, WithoutAChoiceTabsAreCapturedOnlyWhenNoneAreStored) {
  mac.runningApp("Safari", safari, 30, {ScriptedMac::frame(1, 1, 500, 400)});
  mac.browserTabs("Safari", {"https://new.example/"});
  auto options = storedOptions();
  options.withBrowserTabs = true;

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  JSON document = storedDocument("Work");
  EXPECT_EQ(document["browser_tabs"], JSON::parse(R"({"com.apple.Safari": ["https://new.example/"]})"));
  EXPECT_EQ(document["browser_windows"],
            JSON::parse(R"({"com.apple.Safari": [{"x": 1, "y": 1, "w": 500, "h": 400}]})"));

  // Now tabs are stored: a second edit keeps them as they are.
  mac.browserTabs("Safari", {"https://newer.example/"});
  mac.runner.clear();
  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  EXPECT_EQ(storedDocument("Work")["browser_tabs"], document["browser_tabs"]);
  EXPECT_TRUE(mac.runner.runs().empty());
}

TEST_F(ProfilesEdit, NewlySelectedBrowsersAreCapturedWithoutTouchingStoredOnes) {
  writeProfile("Work", [] {
    JSON document = workDocument();
    document["browser_tabs"] = {{safari, {"https://stored.example/safari"}}, {edge, {"https://stored.example/edge"}}};
    document["browser_windows"] = {{safari, JSON::parse(R"([{"x": 2, "y": 2, "w": 300, "h": 300}])")},
                                   {edge, JSON::parse(R"([{"x": 3, "y": 3, "w": 300, "h": 300}])")}};
    return document;
  }());
  mac.runningApp("Safari", safari, 30, {ScriptedMac::frame(1, 1, 500, 400)});
  mac.browserTabs("Safari", {"https://running.example/safari"});
  mac.runningApp("Google Chrome", chrome, 31, {ScriptedMac::frame(4, 4, 800, 600)});
  mac.browserTabs("Google Chrome", {"https://running.example/chrome"});
  auto options = storedOptions();
  options.withBrowserTabs = true;
  options.includedApps = Strings{"Safari", "Google Chrome"};

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  JSON document = storedDocument("Work");
  // Edge is no longer chosen; Safari keeps what was stored; Chrome is new.
  EXPECT_EQ(document["browser_tabs"], JSON::parse(R"({"com.apple.Safari": ["https://stored.example/safari"],
                                                      "com.google.Chrome": ["https://running.example/chrome"]})"));
  EXPECT_EQ(document["browser_windows"], JSON::parse(R"({"com.apple.Safari": [{"x": 2, "y": 2, "w": 300, "h": 300}],
                                                         "com.google.Chrome": [{"x": 4, "y": 4, "w": 800, "h": 600}]})"));
  EXPECT_TRUE(mac.scriptsContaining("tell application \"Safari\"").empty());
}

TEST_F(ProfilesEdit, TabsOffCapturesNothingButKeepsTheChosenStoredTabs) {
  writeProfile("Work", [] {
    JSON document = workDocument();
    document["browser_tabs"] = {{safari, {"https://stored.example/safari"}}, {edge, {"https://stored.example/edge"}}};
    return document;
  }());
  mac.runningApp("Google Chrome", chrome, 31);
  mac.browserTabs("Google Chrome", {"https://running.example/chrome"});
  auto options = storedOptions();
  options.includedApps = Strings{"Safari", "Google Chrome"};

  ASSERT_EQ(Profiles::applyEdit("Work", "Work", options), std::nullopt);
  EXPECT_EQ(storedDocument("Work")["browser_tabs"],
            JSON::parse(R"({"com.apple.Safari": ["https://stored.example/safari"]})"));
  EXPECT_TRUE(mac.scriptsContaining("tabs of w").empty());
}

// --- Failed writes ------------------------------------------------------------------

TEST_F(ProfilesEdit, AFailedWriteLeavesTheEarlierFileIntact) {
  const std::string before = profileText("Work");
  auto options = storedOptions();
  // A name that is not UTF-8 cannot go into a JSON document.
  options.includedApps = Strings{"bad\xff"};

  for (const char* newName : {"Work", "Home"}) {
    EXPECT_EQ(Profiles::applyEdit("Work", newName, options), "The profile holds values that JSON cannot store.")
        << newName;
    EXPECT_EQ(folderEntries(), Strings{"Work.json"}) << newName;
    EXPECT_EQ(profileText("Work"), before) << newName;
  }
}

}  // namespace
