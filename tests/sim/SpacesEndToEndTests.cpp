// Spaces: each screen's desktop may have several, each with its own picture.
// A picture set through System Events or the workspace reaches the current
// Space only, so a restore on a Mac with more Spaces says that the others kept
// theirs, and a save stores what the current Space shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Platform/Workspace.h"
#include "SwitchLog.h"
#include "Wallpaper.h"
#include "sim/EndToEnd.h"
#include "sim/SimAppFixture.h"

using testing::HasSubstr;
using Strings = std::vector<std::string>;

namespace {

const char* const currentSpaceOnly = "Desktop picture set for the current Space only; other Spaces keep theirs.";

std::string demoPicture(const std::string& root, const std::string& name) {
  return root + "/System/Library/Desktop Pictures/" + name;
}

class SpacesEndToEnd : public simtest::VirtualTimeEndToEndTest {
 protected:
  std::string picture(const std::string& name) const { return demoPicture(box.root, name); }
  // A picture of the person's own, beside the system's.
  const std::string lake = box.touch("Pictures/Lake.heic", "heic");
  // Every Space's picture of screen `index`'s desktop, in Mission Control's order.
  Strings spacesOf(std::size_t index) const { return mac().desktops.at(index).spacePictures(); }
  // The Dock's record as the app reads it through `defaults`.
  JSON spacesRecord() const {
    const auto read = box.tool("defaults", {"read", "com.apple.spaces", "SpacesDisplayConfiguration"});
    EXPECT_EQ(read.code, 0) << read.err;
    return Wallpaper::parsePropertyList(read.out).value_or(JSON());
  }
};

TEST_F(SpacesEndToEnd, APictureSetReachesTheCurrentSpaceOnlyAndEachSpaceShowsItsOwn) {
  const std::string uuid = mac().screens[0].uuid;
  struct Case {
    const char* how;
    std::function<void(const std::string& path)> set;
  };
  const Case cases[] = {
      {"System Events' picture of desktop",
       [&](const std::string& path) {
         const auto run = box.tool(
             "osascript", {"-e", "tell application \"System Events\" to set picture of desktop 1 to \"" + path + "\""});
         ASSERT_EQ(run.code, 0) << run.err;
       }},
      {"the workspace's per-screen call",
       [&](const std::string& path) { ASSERT_TRUE(platform::Workspace::shared().setDesktopImage(uuid, path)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    box.state.change([&](sim::Mac& m) { m.desktops[0] = sim::Desktop{picture("Sonoma.heic")}; });
    cli({"space", "add", "1", lake});
    cli({"space", "switch", "1", "2"});
    c.set(picture("Monterey.heic"));
    EXPECT_EQ(spacesOf(0), (Strings{picture("Sonoma.heic"), picture("Monterey.heic")}));
    EXPECT_EQ(spacesOf(1), Strings{picture("Ventura.heic")});

    // Back on the first Space its own picture shows, to every reader.
    cli({"space", "switch", "1", "1"});
    EXPECT_EQ(Wallpaper::get(), (Strings{picture("Sonoma.heic"), picture("Ventura.heic")}));
    EXPECT_EQ(platform::Workspace::shared().desktopImage(uuid), picture("Sonoma.heic"));
    cli({"space", "switch", "1", "2"});
    EXPECT_EQ(Wallpaper::get(), (Strings{picture("Monterey.heic"), picture("Ventura.heic")}));
  }
}

TEST_F(SpacesEndToEnd, TheDocksRecordListsEveryScreensSpacesAndTheCurrentOne) {
  cli({"space", "add", "2"});
  cli({"space", "add", "2"});
  cli({"space", "switch", "2", "3"});
  const JSON record = spacesRecord();
  const JSON* management = JSONNumber::member(record, "Management Data");
  ASSERT_TRUE(management) << record.dump();
  const JSON* monitors = JSONNumber::member(*management, "Monitors");
  ASSERT_TRUE(monitors && monitors->is_array() && monitors->size() == 2) << record.dump();
  const JSON& main = (*monitors)[0];
  const JSON& external = (*monitors)[1];
  EXPECT_EQ(main["Display Identifier"], "Main");
  EXPECT_EQ(main["Spaces"].size(), 1u);
  EXPECT_EQ(main["Current Space"]["uuid"], "") << "the original desktop";
  EXPECT_EQ(external["Display Identifier"], mac().screens[1].uuid);
  ASSERT_EQ(external["Spaces"].size(), 3u);
  EXPECT_EQ(external["Current Space"], external["Spaces"][2]);
  EXPECT_EQ(external["Spaces"][0]["type"], "0");
  EXPECT_EQ(Wallpaper::otherSpaces(Displays::getLayout()), 2);
}

TEST_F(SpacesEndToEnd, ARestoreWithMoreSpacesSetsTheCurrentOnesAndSaysTheOthersKeepTheirs) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, true, false, false)).error, std::nullopt);
  // Restored where each display has one Space, as a new Mac has: nothing to tell.
  box.state.change([&](sim::Mac& m) { m.desktops[1].picture = picture("Monterey.heic"); });
  const auto single = restore("Desk", false, false);
  EXPECT_EQ(single.warning, std::nullopt);
  EXPECT_EQ(mac().desktops[1].picture, picture("Ventura.heic"));

  // The person added a Space to the external screen with a picture of its own,
  // and works on it; the first one shows another picture by now.
  box.state.change([&](sim::Mac& m) { m.desktops[1].picture = picture("Monterey.heic"); });
  cli({"space", "add", "2", lake});
  cli({"space", "switch", "2", "2"});
  box.state.change([&](sim::Mac& m) { m.desktops[0].picture = picture("Monterey.heic"); });
  const auto restored = restore("Desk", false, false);
  EXPECT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(restored.warning, currentSpaceOnly);
  EXPECT_FALSE(restored.nothingRestored);
  EXPECT_EQ(spacesOf(0), Strings{picture("Sonoma.heic")});
  EXPECT_EQ(spacesOf(1), (Strings{picture("Monterey.heic"), picture("Ventura.heic")}));
}

TEST_F(SpacesEndToEnd, ASaveStoresWhatTheCurrentSpaceShows) {
  cli({"space", "add", "1", lake});
  cli({"space", "switch", "1", "2"});
  ASSERT_EQ(save("Second", simtest::captureOnly(false, false, true, false, false)).error, std::nullopt);
  const auto document = Profiles::load("Second");
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["wallpaper"], (JSON{lake, picture("Ventura.heic")}));
  EXPECT_EQ((*document)["wallpaper_screens"][0]["picture"], lake);
}

// The controller's switch on the same Mac: the notification and the switch log say it too.
class SpacesSwitchEndToEnd : public simtest::SimAppOnVirtualTime {
 protected:
  SpacesSwitchEndToEnd() { Localization::current = Localization::Lang::en; }
  ~SpacesSwitchEndToEnd() override { Localization::current = Localization::Lang::de; }
};

TEST_F(SpacesSwitchEndToEnd, TheNotificationAndTheLogSayTheOtherSpacesKeptTheirPictures) {
  sim({"notifications", "on"});
  auto app = std::make_shared<AppDelegate>();
  app->statusItem = platform.statusBar.statusItem(platform::StatusBar::variableLength);
  Profiles::SaveOptions options{false, false, true, false, false, std::nullopt, {}, "🏠", "", NetworkMode::none, false};
  app->doSaveWithOptions("Home", options, false);
  platform.settle();
  ASSERT_TRUE(Profiles::exists("Home"));
  sim({"space", "add", "1"});
  sim({"space", "switch", "1", "2"});

  ASSERT_TRUE(app->doRestore({.profile = "Home", .trigger = RestoreTrigger::manual, .markActive = false}));
  ASSERT_TRUE(platform.runUntil([&] { return !app->switches->isSwitchActive(); }, 60));
  platform.settle();

  const sim::Mac after = mac();
  ASSERT_FALSE(after.notifications.empty()) << SwitchLog::lastLines(1).back();
  EXPECT_THAT(after.notifications.back().body, HasSubstr(std::string("⚠️ ") + currentSpaceOnly));
  const nlohmann::json last = nlohmann::json::parse(SwitchLog::lastLines(1).back());
  EXPECT_EQ(last["message"], currentSpaceOnly);
  bool noted = false;
  for (const auto& step : last["steps"])
    if (step["step"] == "wallpaper" && step.contains("notes"))
      noted = step["notes"].front() == nlohmann::json{{"wallpaper", "current_space_only"}, {"other_spaces", 1}};
  EXPECT_TRUE(noted) << last.dump();
  app->applicationWillTerminate();
  platform.settle();
}

}  // namespace
