// Pictures and windows go with their monitor, known by its UUID: two monitors
// of one model (the same size and name) swapped or listed the other way round
// keep their own pictures, a window follows its screen to where it is now,
// and a profile from before the identities restores as it always did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Sim/MacState.h"
#include "sim/EndToEnd.h"

using simtest::frames;
using simtest::running;
using Strings = std::vector<std::string>;

namespace {

class ScreenIdentityEndToEnd : public simtest::VirtualTimeEndToEndTest {
 protected:
  void SetUp() override {
    // A second monitor of the external one's model beside it.
    box.state.change([&](sim::Mac& m) {
      m.addScreen({3360, 0, 1920, 1080});
      m.screens[2].name = m.screens[1].name;
      m.desktops = {sim::Desktop{picture("Sonoma.heic")}, sim::Desktop{picture("Ventura.heic")},
                    sim::Desktop{picture("Monterey.heic")}};
    });
    const sim::Mac m = mac();
    left = m.screens[1].uuid;
    right = m.screens[2].uuid;
    ASSERT_NE(left, right);
  }
  std::string picture(const std::string& name) const { return box.root + "/System/Library/Desktop Pictures/" + name; }
  // The picture of the desktop of the screen with that identity.
  std::string pictureOf(const std::string& uuid) const {
    const sim::Mac m = mac();
    for (std::size_t i = 0; i < m.screens.size(); ++i)
      if (m.screens[i].uuid == uuid) return m.desktops.at(i).picture;
    return "(no such screen)";
  }
  void everyDesktopShows(const std::string& name) {
    box.state.change([&](sim::Mac& m) {
      for (auto& desktop : m.desktops) desktop.picture = picture(name);
    });
  }

  std::string left, right;
};

TEST_F(ScreenIdentityEndToEnd, TwoMonitorsOfOneModelKeepTheirOwnPicturesWhenSwappedOrReordered) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, true, false, false)).error, std::nullopt);
  struct Case {
    const char* what;
    void (*change)(sim::Mac&);
  };
  const Case cases[] = {
      {"swapped places: each monitor now at the other's frame, listed there",
       [](sim::Mac& m) {
         std::swap(m.screens[1].uuid, m.screens[2].uuid);
         std::swap(m.screens[1].displayID, m.screens[2].displayID);
         std::swap(m.desktops[1], m.desktops[2]);
       }},
      {"listed the other way round at their own frames",
       [](sim::Mac& m) {
         std::swap(m.screens[1], m.screens[2]);
         std::swap(m.desktops[1], m.desktops[2]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box.state.change(c.change);
    everyDesktopShows("Sonoma.heic");
    const auto restored = restore("Desk", false, false);
    EXPECT_EQ(restored.error, std::nullopt);
    EXPECT_EQ(pictureOf(left), picture("Ventura.heic"));
    EXPECT_EQ(pictureOf(right), picture("Monterey.heic"));
    EXPECT_EQ(mac().desktops[0].picture, picture("Sonoma.heic"));
  }
}

TEST_F(ScreenIdentityEndToEnd, AProfileStoresEachPictureWithItsScreenBesideTheOldList) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, true, false, false)).error, std::nullopt);
  const JSON document = *Profiles::load("Desk");
  EXPECT_EQ(document["wallpaper"],
            JSON::array({picture("Sonoma.heic"), picture("Ventura.heic"), picture("Monterey.heic")}));
  const sim::Mac m = mac();
  ASSERT_EQ(document["wallpaper_screens"].size(), 3u);
  EXPECT_EQ(document["wallpaper_screens"][2], (JSON{{"uuid", right}, {"picture", picture("Monterey.heic")}}));
  EXPECT_EQ(document["wallpaper_screens"][0]["uuid"], m.screens[0].uuid);
}

// Without identities (a profile saved before them) the pictures go by
// position, as they always did, and the monitors' order decides.
TEST_F(ScreenIdentityEndToEnd, AnOldProfileRestoresItsPicturesByPosition) {
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, true, false, false)).error, std::nullopt);
  JSON document = *Profiles::load("Desk");
  document.erase("wallpaper_screens");
  for (auto& screen : document["display_layout"]) screen.erase("uuid");
  Profiles::atomicWrite(document, *Profiles::profilePath("Desk"));
  box.state.change([](sim::Mac& m) {
    std::swap(m.screens[1], m.screens[2]);
    std::swap(m.desktops[1], m.desktops[2]);
  });
  everyDesktopShows("Sonoma.heic");
  EXPECT_EQ(restore("Desk", false, false).error, std::nullopt);
  const sim::Mac m = mac();
  EXPECT_EQ(simtest::pictures(m), (Strings{picture("Sonoma.heic"), picture("Ventura.heic"), picture("Monterey.heic")}));
  EXPECT_EQ(pictureOf(right), picture("Ventura.heic")) << "by position, the other monitor's";
}

TEST_F(ScreenIdentityEndToEnd, AWindowFollowsItsScreenToWhereItIsNowAndAnOldProfileKeepsTheAbsoluteFrame) {
  // System Events' points: the external screens lie 180 points higher than the main one's top.
  cli({"window", "TextEdit", "1", "1600", "100", "600", "400"});
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  const JSON document = *Profiles::load("Desk");
  bool stored = false;
  for (const auto& app : document["apps"])
    if (app["name"] == "TextEdit") {
      EXPECT_EQ(app["window_screens"], JSON::array({left}));
      EXPECT_EQ(app["windows"][0]["x"], 1600) << "the frame stays absolute";
      stored = true;
    }
  ASSERT_TRUE(stored);

  // That monitor now stands left of the main screen, 100 points lower.
  box.state.change([](sim::Mac& m) { ASSERT_TRUE(m.moveScreen(1, -1920, -100)); });
  cli({"window", "TextEdit", "1", "200", "200", "600", "400"});
  const auto restored = restore("Desk", false, false);
  EXPECT_EQ(restored.warning, std::nullopt);
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"-1760,200,600,400"});

  // A profile without the screens keeps the absolute frame.
  JSON old = *Profiles::load("Desk");
  for (auto& app : old["apps"]) app.erase("window_screens");
  Profiles::atomicWrite(old, *Profiles::profilePath("Desk"));
  box.state.change([](sim::Mac& m) { ASSERT_TRUE(m.moveScreen(1, 1440, 0)); });
  cli({"window", "TextEdit", "1", "200", "200", "600", "400"});
  restore("Desk", false, false);
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"1600,100,600,400"});
}

}  // namespace
