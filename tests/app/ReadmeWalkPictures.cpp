// The README's walk, drawn by kivora-sim picture as it happens: the demo Mac
// with a saved profile, after the person changed it, and after Kivora (the
// real program) restored it. The pictures land in build/screenshots/ beside
// the others; docs/images/ holds copies for the README.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>

#include "Profiles.h"
#include "Wallpaper.h"
#include "app/KivoraProcess.h"
#include "sim/SimAppFixture.h"

using apptest::eventually;
using apptest::KivoraProcess;

namespace {

class ReadmeWalk : public simtest::SimAppTest {
 protected:
  // The main screen at half size, with the menu bar clock fixed so the
  // pictures change only when the drawing does.
  QImage picture(const std::string& name, bool banner = false) {
    std::filesystem::create_directories(KIVORA_SCREENSHOT_DIR);
    return pictureAt(std::string(KIVORA_SCREENSHOT_DIR) + "/" + name, banner);
  }
  QImage pictureAt(const std::string& path, bool banner) {
    std::vector<std::string> args{"picture", path, "--screen", "1", "--scale", "0.5", "--clock", "Mon 9:41"};
    if (banner) args.push_back("--banner");
    sim(args);
    QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.size(), QSize(720, 450)) << path;
    return image;
  }
};

TEST_F(ReadmeWalk, TheMacBeforeTheChangeAfterItAndAfterTheRestore) {
  Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "🏠", "", NetworkMode::none, false};
  Profiles::SaveResult saved = Profiles::save("Home", {}, options, false, Displays::getLayout());
  ASSERT_FALSE(saved.error) << *saved.error;
  box.touch(".harbend/_config.json",
            R"({"language": "en", "hotkeys_enabled": true, "restore_on_login": false, "app_launch_delay": 0})");
  const QImage before = picture("mac-before.png");

  // Step 2 of the walk.
  sim({"icon", "Notes.txt", "400", "300"});
  sim({"quit", "TextEdit"});
  sim({"window", "Safari", "1", "100", "100", "800", "600"});
  const QImage changed = picture("mac-changed.png");
  EXPECT_NE(changed, before);

  // Step 3: the first profile's shortcut, pressed on the simulated Mac.
  KivoraProcess app(box.base + "/kivora.log",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"KIVORA_READY_LINE", "1"}, {"LANGUAGE", "en"}});
  ASSERT_TRUE(app.waitForLine("kivora: menu ready", 15)) << app.log();
  sim({"send", "key", "cmd+ctrl", "18"});
  ASSERT_TRUE(eventually([&] { return !mac().notifications.empty(); }, 20)) << app.log();
  app.stop();
  picture("mac-restored.png", true);  // with the notification's banner
  const QImage restored = pictureAt(box.base + "/restored.png", false);

  // Notes.txt is back in the top right column and Safari's window at its
  // frame: those parts of the picture are as before the change, not after it.
  const sim::IconPosition notes = mac().iconPosition(box.desktop, "Notes.txt");
  for (const QRect& part : {QRect(notes.x / 2 - 40, notes.y / 2 - 20, 80, 50), QRect(560, 380, 60, 40)}) {
    EXPECT_EQ(restored.copy(part), before.copy(part)) << part.x() << "," << part.y();
    EXPECT_NE(changed.copy(part), before.copy(part)) << part.x() << "," << part.y();
  }
}

}  // namespace
