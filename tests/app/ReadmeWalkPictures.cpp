// The README's walk, drawn by kivora-sim picture as it happens: the demo Mac
// of a new user, the first of macOS's prompts the save raises, the Mac with
// the saved profile, after the person changed it, and after Kivora (the
// real program) restored it. The pictures land in build/screenshots/ beside
// the others; docs/images/ holds copies for the README.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "Platform/Events.h"
#include "Platform/Sim/Prompts.h"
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
  // The walk starts from a new user's Mac: nothing granted yet.
  change([](sim::Mac& mac) {
    sim::grantNothing(mac);
    mac.automation.timeout = mac.folders.timeout = 30;
  });
  // Step 1: "Create profile" with apps asks for accessibility first (the
  // places of windows); the person opens System Settings and turns Kivora on.
  EXPECT_FALSE(platform::Accessibility::shared().isProcessTrusted(true));
  ASSERT_EQ(sim::pendingPrompts(mac()).size(), 1u);
  sim({"answer", "accessibility", "allow"});
  // The save asks macOS for the rest; the person answers each prompt as it comes up.
  Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "🏠", "", NetworkMode::none, false};
  const auto layout = Displays::getLayout();
  Profiles::SaveResult saved;
  std::atomic<bool> savedDone{false};
  std::thread saving([&] {
    saved = Profiles::save("Home", {}, options, false, layout);
    savedDone = true;
  });
  ASSERT_TRUE(eventually([&] { return savedDone || !sim::pendingPrompts(mac()).empty(); }, 20));
  if (!savedDone) picture("prompt.png");  // the first one: control of the Finder
  std::vector<std::string> answered;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!savedDone && std::chrono::steady_clock::now() < deadline) {
    for (const auto& prompt : sim::pendingPrompts(mac())) {
      sim({"answer", prompt.id, "allow"});
      answered.push_back(prompt.id);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  saving.join();
  ASSERT_FALSE(saved.error) << *saved.error;
  EXPECT_EQ(saved.count, 4) << "no 0 icons after the prompts";
  for (const char* prompt : {"automation:Finder", "folder:Desktop"})
    EXPECT_NE(std::find(answered.begin(), answered.end(), prompt), answered.end()) << prompt;
  EXPECT_FALSE(saved.windowsUnreadable);
  box.touch(".harbend/_config.json",
            R"({"language": "en", "hotkeys_enabled": true, "restore_on_login": false, "app_launch_delay": 0})");
  const QImage before = picture("mac-before.png");

  sim({"notifications", "on"});  // the person allowed notifications from scripts

  // Step 2 of the walk.
  sim({"icon", "Notes.txt", "400", "300"});
  sim({"quit", "TextEdit"});
  box.quitsFinished();
  sim({"window", "Safari", "1", "100", "100", "800", "600"});
  const QImage changed = picture("mac-changed.png");
  EXPECT_NE(changed, before);

  // Step 3: the first profile's shortcut, pressed on the simulated Mac.
  KivoraProcess app(box.base + "/kivora.log",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"KIVORA_READY_LINE", "1"}, {"LANGUAGE", "en"}});
  ASSERT_TRUE(app.waitForLine("kivora: menu ready", 15)) << app.log();
  sim({"send", "key", "cmd+ctrl", "18"});
  // The save asked for all this switch needs: the undo's snapshot asks only what the switch
  // changes, and the profile holds no tabs, so Safari is not asked.
  std::vector<std::string> asked;
  ASSERT_TRUE(eventually(
      [&] {
        for (const auto& prompt : sim::pendingPrompts(mac())) {
          sim({"answer", prompt.id, "allow"});
          asked.push_back(prompt.id);
        }
        return !mac().notifications.empty();
      },
      40))
      << app.log();
  EXPECT_EQ(asked, std::vector<std::string>{}) << testing::PrintToString(answered);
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
