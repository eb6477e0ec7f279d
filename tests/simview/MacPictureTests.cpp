// The drawing of the simulated Mac, checked by its pixels: each test draws the
// Mac twice, with and without the thing under test, and looks where they differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Platform/Sim/View/MacPicture.h"
#include "sim/SimTestSupport.h"
#include "simview/SimViewSupport.h"

using namespace simviewtest;

namespace {

class MacPicture : public testing::Test {
 protected:
  std::string item(const std::string& name) { return box.touch("Desktop/" + name, "text\n"); }
  simtest::SimSandbox box;
};

// Icon positions are the Finder's: points from the top left of the main
// screen, whatever screens lie left of or above it.
TEST_F(MacPicture, AnIconIsDrawnAtItsFinderPosition) {
  struct Case {
    const char* name;
    bool otherScreenLeftAbove;
    QPoint origin;  // where the main screen's top left lies in the picture
  } cases[] = {{"main screen only", false, {0, 0}}, {"a taller screen to the left", true, {1920, 180}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Mac mac = plainMac();
    if (c.otherScreenLeftAbove) addScreen(mac, {-1920, 0, 1920, 1080});
    mac.finder.icons["Notes.txt"] = {400, 300};
    const QImage without = draw(mac, box.desktop);
    item("Notes.txt");
    const QImage with = draw(mac, box.desktop);
    std::filesystem::remove(box.desktop + "/Notes.txt");

    const QRect icon = changed(without, with);
    ASSERT_FALSE(icon.isEmpty());
    const QPoint at = c.origin + QPoint(400, 300);
    // The icon's square (64 points) is centred on the position, its name below.
    EXPECT_NEAR(icon.center().x(), at.x(), 3);
    EXPECT_NEAR(icon.top(), at.y() - 32, 3);
    EXPECT_LT(icon.bottom(), at.y() + 80);
    EXPECT_LT(icon.width(), 140);
  }
}

TEST_F(MacPicture, AWindowIsDrawnAtItsFrameOnTheSecondScreen) {
  sim::Mac mac = plainMac();
  addScreen(mac, {1440, 0, 1920, 1080});  // right of the main screen, 180 points taller: its top is at -180
  const QImage without = draw(mac, box.desktop, 2);
  mac.running.front().windows = {window("Letter", 1600, -100, 500, 300)};
  const QImage with = draw(mac, box.desktop, 2);

  const QRect frame(1600 - 1440, -100 + 180, 500, 300);
  const QRect drawn = changed(without, with);
  // The frame and its shadow, nothing more.
  EXPECT_TRUE(drawn.contains(frame.adjusted(1, 1, -1, -1)))
      << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
  EXPECT_TRUE(frame.adjusted(-16, -16, 16, 16).contains(drawn));
  // The whole arrangement shows it at the same place on the second screen.
  EXPECT_EQ(draw(mac, box.desktop).copy(frame.translated(1440, 0)), with.copy(frame));
}

// Where windows overlap, the front one is seen: the frontmost app's, and of an
// app's windows its first one.
TEST_F(MacPicture, WindowsAreDrawnFrontToBack) {
  sim::RunningApp notes;
  notes.name = "Notes";
  notes.bundleID = "com.apple.Notes";
  notes.pid = 501;
  notes.policy = "accessory";
  const QRect overlap(300, 300, 200, 100);
  struct Case {
    const char* name;
    std::int32_t frontmost;
    bool sameApp;
    const char* frontTitle;
  } cases[] = {{"frontmost app on top", 501, false, "Back"},
               {"frontmost app on top, though launched first", 500, false, "Front"},
               {"an app's first window on top", 500, true, "Front"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Mac mac = plainMac();
    mac.running.push_back(notes);
    auto& textEdit = mac.running[0].windows;
    auto& other = c.sameApp ? textEdit : mac.running[1].windows;
    textEdit.push_back(window("Front", 100, 200, 500, 300));
    other.push_back(window("Back", 250, 250, 500, 300));
    mac.frontmost = c.frontmost;
    const QImage both = draw(mac, box.desktop);

    // The window that should be in front, drawn alone as the key window.
    sim::Mac alone = mac;
    for (auto& app : alone.running)
      std::erase_if(app.windows, [&](const sim::Window& w) { return w.title != c.frontTitle; });
    for (const auto& app : alone.running)
      if (!app.windows.empty()) alone.frontmost = app.pid;
    EXPECT_EQ(both.copy(overlap), draw(alone, box.desktop).copy(overlap));
  }
}

TEST_F(MacPicture, HiddenThingsAreNotDrawn) {
  sim::Mac mac = plainMac();
  const QImage empty = draw(mac, box.desktop);
  const std::string path = item("Secret.txt");
  const QImage shown = draw(mac, box.desktop);
  ASSERT_NE(shown, empty);

  mac.setHidden(path, true);
  EXPECT_EQ(draw(mac, box.desktop), empty);
  // With the Finder showing all files it is there, faint.
  mac.finder.showsAllFiles = true;
  const QImage faint = draw(mac, box.desktop);
  EXPECT_NE(faint, empty);
  EXPECT_NE(faint, shown);

  // A hidden app's windows are not drawn either.
  sim::Mac withWindow = plainMac();
  withWindow.running.front().windows = {window("Letter", 100, 100, 400, 300)};
  withWindow.running.front().hidden = true;
  EXPECT_EQ(draw(withWindow, box.desktop), draw(plainMac(), box.desktop));
}

TEST_F(MacPicture, AChangedDesktopPictureChangesThatScreensPixels) {
  const std::string red = solidPicture(box.base, "red.png", Qt::red);
  const std::string blue = solidPicture(box.base, "blue.png", Qt::blue);
  sim::Mac mac = plainMac();
  addScreen(mac, {1440, 0, 1920, 1080}, red);
  const QImage before = draw(mac, box.desktop);
  // The second screen spans x 1440..3360 and y 0..1080 of the picture.
  EXPECT_EQ(before.pixel(2400, 600), QColor(Qt::red).rgb());

  mac.desktops[1].picture = blue;
  const QImage after = draw(mac, box.desktop);
  EXPECT_EQ(after.pixel(2400, 600), QColor(Qt::blue).rgb());
  EXPECT_EQ(changed(before, after), QRect(1440, 0, 1920, 1080));

  // A picture that cannot be read still shows which picture it is.
  mac.desktops[1].picture = box.root + "/missing-one.heic";
  const QImage missingOne = draw(mac, box.desktop);
  mac.desktops[1].picture = box.root + "/missing-two.heic";
  EXPECT_NE(draw(mac, box.desktop).pixel(2400, 600), missingOne.pixel(2400, 600));
}

// The view shows each screen's current Space: switching Spaces is a change of picture there alone.
TEST_F(MacPicture, ASwitchOfSpacesShowsThatSpacesPicture) {
  const std::string red = solidPicture(box.base, "red.png", Qt::red);
  const std::string blue = solidPicture(box.base, "blue.png", Qt::blue);
  sim::Mac mac = plainMac();
  addScreen(mac, {1440, 0, 1920, 1080}, red);
  mac.desktops[1].addSpace(blue);
  const QImage first = draw(mac, box.desktop);
  EXPECT_EQ(first.pixel(2400, 600), QColor(Qt::red).rgb());

  ASSERT_TRUE(mac.desktops[1].switchToSpace(1));
  const QImage second = draw(mac, box.desktop);
  EXPECT_EQ(second.pixel(2400, 600), QColor(Qt::blue).rgb());
  EXPECT_EQ(changed(first, second), QRect(1440, 0, 1920, 1080));
  ASSERT_TRUE(mac.desktops[1].switchToSpace(0));
  EXPECT_EQ(draw(mac, box.desktop), first);
}

// What the menu bar tells: each change shows there and nowhere else.
TEST_F(MacPicture, TheMenuBarShowsTheFrontAppVolumeBrightnessAndWiFi) {
  sim::Mac base = plainMac();
  base.wifi.interfaces = {sim::WiFiInterface{"en0", true, "Home"}};
  sim::RunningApp notes;
  notes.name = "Notes";
  notes.pid = 501;
  notes.policy = "accessory";
  base.running.push_back(notes);
  const QImage before = draw(base, box.desktop);
  struct Case {
    const char* name;
    std::function<void(sim::Mac&)> change;
  } cases[] = {{"front app", [](sim::Mac& m) { m.frontmost = 501; }},
               {"volume", [](sim::Mac& m) { m.system.volume.output = 85; }},
               {"muted", [](sim::Mac& m) { m.system.volume.muted = true; }},
               {"brightness", [](sim::Mac& m) { m.system.brightness = 0.3; }},
               {"Wi-Fi off", [](sim::Mac& m) { m.wifi.interfaces.front().power = false; }},
               {"Do Not Disturb", [](sim::Mac& m) { m.system.doNotDisturb = true; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Mac mac = base;
    c.change(mac);
    const QRect drawn = changed(before, draw(mac, box.desktop));
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 1440, 25).contains(drawn));
  }
  // Dark appearance darkens the menu bar itself.
  sim::Mac dark = base;
  dark.system.dark = true;
  EXPECT_LT(qGray(draw(dark, box.desktop).pixel(700, 12)), qGray(before.pixel(700, 12)));
}

TEST_F(MacPicture, TheDockFollowsItsOrientationTileSizeAndAutohide) {
  sim::Mac mac = plainMac();
  for (const char* name : {"Finder", "Safari", "Notes"}) {
    sim::InstalledApp app;
    app.name = name;
    app.bundleID = std::string("com.example.") + name;
    mac.installed.push_back(app);
  }
  const QRectF screen(0, 0, 1440, 900);
  struct Case {
    const char* orientation;
    int tilesize;
    bool autohide;
    Qt::Edge edge;
  } cases[] = {{"bottom", 48, false, Qt::BottomEdge},
               {"left", 64, false, Qt::LeftEdge},
               {"right", 32, false, Qt::RightEdge},
               {"bottom", 48, true, Qt::BottomEdge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orientation) + (c.autohide ? ", hiding itself" : ""));
    mac.dock = sim::Dock{c.orientation, c.tilesize, c.autohide, false};
    const sim::view::Scene scene = sim::view::layout(mac, {});
    if (c.autohide) {
      EXPECT_TRUE(scene.dock.isEmpty());
      EXPECT_TRUE(scene.tiles.empty());
      sim::view::SceneOptions reveal;
      reveal.revealDock = true;
      EXPECT_EQ(sim::view::layout(mac, {}, reveal).tiles.size(), 3u);
      continue;
    }
    ASSERT_EQ(scene.tiles.size(), 3u);
    for (const auto& tile : scene.tiles) EXPECT_EQ(tile.rect.size(), QSizeF(c.tilesize, c.tilesize));
    EXPECT_TRUE(screen.contains(scene.dock));
    const double gap = c.edge == Qt::BottomEdge ? screen.bottom() - scene.dock.bottom()
                       : c.edge == Qt::LeftEdge ? scene.dock.left() - screen.left()
                                                : screen.right() - scene.dock.right();
    EXPECT_LT(gap, 10);
    const bool across = c.edge == Qt::BottomEdge;
    EXPECT_EQ(across ? scene.tiles[0].rect.y() : scene.tiles[0].rect.x(),
              across ? scene.tiles[2].rect.y() : scene.tiles[2].rect.x());
  }
}

// Pictures come out of kivora-sim as it is on a fresh clone: no display at all.
TEST_F(MacPicture, KivoraSimDrawsTheDemoMacWithoutADisplay) {
  ASSERT_EQ(box.cli({"demo", "--tools", KIVORA_SIM_TOOLS}).code, 0);
  const std::map<std::string, std::string> noDisplay{{"HOME", box.home},        {"KIVORA_SIM_ROOT", box.root},
                                                     {"KIVORA_HOME", box.home}, {"DISPLAY", ""},
                                                     {"WAYLAND_DISPLAY", ""},   {"QT_QPA_PLATFORM", ""}};
  struct Case {
    std::vector<std::string> options;
    QSize size;
  } cases[] = {
      {{}, {3360, 1080}}, {{"--screen", "2"}, {1920, 1080}}, {{"--scale", "0.5", "--screen", "1"}, {720, 450}}};
  for (const Case& c : cases) {
    std::string file = box.base + "/picture.png";
    std::vector<std::string> args{"picture", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    simtest::Outcome outcome = simtest::runProgram(KIVORA_SIM_CLI, args, noDisplay);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    QImage image(QString::fromStdString(file));
    EXPECT_EQ(image.size(), c.size);
    std::filesystem::remove(file);
  }
  // The demo's desktop pictures are real pictures, not the stand-in colours.
  for (const auto& desktop : box.state.read().desktops)
    EXPECT_FALSE(sim::view::readImage(desktop.picture).isNull()) << desktop.picture;
  simtest::Outcome outcome =
      simtest::runProgram(KIVORA_SIM_CLI, {"picture", box.base + "/x.png", "--screen", "3"}, noDisplay);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("no screen 3"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(box.base + "/x.png"));
  for (const char* wrong : {"2x", "0"})
    EXPECT_EQ(simtest::runProgram(KIVORA_SIM_CLI, {"picture", box.base + "/x.png", "--screen", wrong}, noDisplay).code,
              2)
        << wrong;
  // The live view needs a display, and says how to look without one.
  outcome = simtest::runProgram(KIVORA_SIM_CLI, {"view"}, noDisplay);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("kivora-sim picture"), std::string::npos) << outcome.err;
}

}  // namespace
