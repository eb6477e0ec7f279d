// Save a profile on the simulated Mac, change the Mac, restore the profile and
// compare: the real pipelines, scripts and tools from end to end.
#include <gtest/gtest.h>

#include "sim/EndToEnd.h"

using simtest::desktopSummary;
using simtest::frames;
using simtest::regularAppNames;
using simtest::running;
using simtest::tabURLs;
using Strings = std::vector<std::string>;

namespace {

const Strings stateKeys{"appearance", "volume", "dock", "desktop_view", "brightness"};

class ProfileRoundTrip : public simtest::EndToEndTest {
 protected:
  // Every desktop icon at a place of its own, so none sits at a default place
  // that depends on the others.
  void placeIcons() {
    cli({"icon", "Notes.txt", "40", "60"});
    cli({"icon", "Projects", "140", "60"});
    cli({"icon", "Report 2025.pdf", "240", "60"});
    cli({"icon", "Screenshot.png", "340", "60"});
  }

  void setDock(const std::string& orientation, int tilesize, bool autohide, bool magnification) {
    box.state.change([&](sim::Mac& mac) {
      mac.defaults["com.apple.dock"] = {{"orientation", orientation},
                                        {"tilesize", tilesize},
                                        {"autohide", autohide},
                                        {"magnification", magnification}};
      mac.reloadDockPreferences();
    });
  }

  // As the user sets it in the Finder: snap to grid moves the icons onto the
  // grid, sorting by name takes them over until the view changes again.
  void setDesktopView(int iconSize, const std::string& arrangement) {
    cli({"desktop-view", std::to_string(iconSize), arrangement});
  }
};

TEST_F(ProfileRoundTrip, RestorePutsBackWhatTheSaveCaptured) {
  placeIcons();
  cli({"hide", "Screenshot.png"});
  cli({"appearance", "dark"});
  cli({"volume", "30"});
  cli({"brightness", "0.4"});
  setDock("left", 36, true, false);
  setDesktopView(80, "grda");

  const auto saved = save("Work", simtest::captureEverything(stateKeys));
  ASSERT_EQ(saved.error, std::nullopt);
  EXPECT_EQ(saved.count, 4);  // three shown icons and one hidden item
  const sim::Mac before = mac();
  const JSON document = *Profiles::load("Work");
  EXPECT_EQ(document["hidden"], JSON::array({"Screenshot.png"}));
  EXPECT_EQ(document["system_state"], JSON::parse(R"({"appearance": true, "volume": 30,
                            "dock": {"orientation": "left", "tilesize": 36, "autohide": true, "magnification": false},
                            "desktop_view": {"arrangement": "snap to grid", "icon_size": 80}, "brightness": 0.4})"));

  // The user carries on working.
  cli({"icon", "Notes.txt", "900", "500"});
  cli({"icon", "Projects", "10", "10"});
  cli({"icon", "Report 2025.pdf", "500", "300"});
  cli({"unhide", "Screenshot.png"});
  cli({"hide", "Notes.txt"});
  cli({"quit", "TextEdit"});
  box.quitsFinished();
  cli({"launch", "Notes"});
  cli({"tab", "Safari", "https://news.example/today"});
  box.state.change([](sim::Mac& mac) {
    auto& tabs = mac.runningByName("Safari")->windows.front().tabs;
    tabs.erase(tabs.begin());
  });
  cli({"window", "Safari", "1", "300", "200", "800", "500"});
  cli({"wallpaper", "1", box.root + "/System/Library/Desktop Pictures/Monterey.heic"});
  cli({"appearance", "light"});
  cli({"volume", "85"});
  cli({"brightness", "0.9"});
  setDock("right", 64, false, true);
  setDesktopView(48, "nama");
  ASSERT_NE(desktopSummary(mac(), box.desktop), desktopSummary(before, box.desktop));

  const auto result = restore("Work", false, true);
  EXPECT_EQ(result.success, 3);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.warning, std::nullopt);

  box.quitsFinished();
  const sim::Mac after = mac();
  EXPECT_EQ(desktopSummary(after, box.desktop), desktopSummary(before, box.desktop));
  // Notes was not part of the profile and is quit; TextEdit is back.
  EXPECT_EQ(regularAppNames(after), (Strings{"Finder", "Safari", "TextEdit"}));
  EXPECT_EQ(frames(running(after, "TextEdit")), frames(running(before, "TextEdit")));
  EXPECT_EQ(frames(running(after, "Safari")), frames(running(before, "Safari")));
  EXPECT_EQ(tabURLs(running(after, "Safari")), tabURLs(running(before, "Safari")));
  EXPECT_EQ(simtest::pictures(after), simtest::pictures(before));
  EXPECT_EQ(after.system.dark, before.system.dark);
  EXPECT_EQ(after.system.volume, before.system.volume);
  EXPECT_DOUBLE_EQ(after.system.brightness, before.system.brightness);
  EXPECT_EQ(after.dock, before.dock);
  EXPECT_EQ(after.defaults.at("com.apple.dock"), before.defaults.at("com.apple.dock"));
  EXPECT_EQ(after.finder.desktopView, before.finder.desktopView);
  // The Finder was asked to update its desktop, never restarted in its place.
  EXPECT_EQ(running(after, "Finder").pid, running(before, "Finder").pid);
}

TEST_F(ProfileRoundTrip, IconsTheFinderDriftsAreRetriedTwiceAndThenCounted) {
  placeIcons();
  ASSERT_EQ(save("Icons", simtest::captureOnly(true, false, false, false, false)).error, std::nullopt);
  const sim::Mac before = mac();
  const sim::IconPosition notes = before.finder.icons.at("Notes.txt");

  struct Case {
    const char* what;
    Strings fault;  // after "kivora-sim fault"
    std::int64_t success, failed;
    int notesOffset;  // where the Finder left Notes.txt, from its saved place
  };
  const Case cases[] = {
      {"drifts once: the first retry places it", {"drift", "7", "--moves", "1", "Notes.txt"}, 4, 0, 0},
      {"drifts twice: the second retry places it", {"drift", "7", "--moves", "2", "Notes.txt"}, 4, 0, 0},
      {"drifts three times: given up", {"drift", "7", "--moves", "3", "Notes.txt"}, 3, 1, 7},
      {"drifts every time", {"drift", "7", "Notes.txt"}, 3, 1, 7},
      {"drifts every icon every time", {"drift", "7"}, 0, 4, 7},
      {"refuses every move: nothing placed, nothing retried", {"refuse-moves", "on"}, 0, 4, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cli({"fault", "clear"});
    for (const char* name : {"Notes.txt", "Projects", "Report 2025.pdf", "Screenshot.png"})
      cli({"icon", name, "700", "700"});
    Strings fault{"fault"};
    fault.insert(fault.end(), c.fault.begin(), c.fault.end());
    cli(fault);

    const auto result = restore("Icons", false, false);
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.failed, c.failed);
    const sim::IconPosition now = mac().finder.icons.at("Notes.txt");
    if (c.notesOffset < 0) EXPECT_EQ(now, (sim::IconPosition{700, 700}));
    else EXPECT_EQ(now, (sim::IconPosition{notes.x + c.notesOffset, notes.y + c.notesOffset}));
  }
}

TEST_F(ProfileRoundTrip, ABrowserThatIgnoresQuitIsReportedAndLeftAsItIs) {
  cli({"launch", "Google Chrome"});
  cli({"tab", "Google Chrome", "https://chrome.example/start"});
  ASSERT_EQ(save("Browsers", simtest::captureOnly(false, false, false, false, true)).error, std::nullopt);
  const sim::Mac before = mac();

  cli({"tab", "Safari", "https://news.example/today"});
  cli({"tab", "Google Chrome", "https://chrome.example/later"});
  cli({"fault", "ignore-quit", "com.apple.Safari", "on"});
  const sim::Mac changed = mac();

  // Safari is given the limit set for the test to quit; the message names the app's own.
  const auto result = restore("Browsers", false, false);
  EXPECT_EQ(result.warning,
            "Browser could not be quit or started with the saved tabs "
            "(Safari: quit did not complete within 15 seconds).");
  EXPECT_EQ(result.error, std::nullopt);

  const sim::Mac after = mac();
  const auto& safari = running(after, "Safari");
  EXPECT_EQ(safari.pid, running(changed, "Safari").pid);
  EXPECT_EQ(tabURLs(safari), tabURLs(running(changed, "Safari")));
  // The other browser was restarted with its saved tabs all the same.
  const auto& chrome = running(after, "Google Chrome");
  EXPECT_NE(chrome.pid, running(changed, "Google Chrome").pid);
  EXPECT_EQ(tabURLs(chrome), (Strings{"https://chrome.example/start"}));
  EXPECT_EQ(frames(chrome), frames(running(before, "Google Chrome")));
}

}  // namespace
