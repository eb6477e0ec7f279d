// The kivora program itself on the simulated Mac: started as a person starts
// it (offscreen), driven only through kivora-sim, and judged by mac.json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <nlohmann/json.hpp>

#include "Config.h"
#include "Profiles.h"
#include "app/KivoraProcess.h"
#include "sim/SimAppFixture.h"

using apptest::eventually;
using apptest::KivoraProcess;
using sim::Mac;

namespace {

// Where every desktop item sits.
std::map<std::string, sim::IconPosition> icons(const Mac& mac, const std::string& desktop) {
  std::map<std::string, sim::IconPosition> places;
  for (const auto& item : mac.desktopItems(desktop)) places[item.name] = item.position;
  return places;
}

std::vector<std::string> runningNames(const Mac& mac) {
  std::vector<std::string> names;
  for (const auto& app : mac.running) names.push_back(app.name);
  return names;
}

class KivoraProgramTest : public simtest::SimAppTest {
 protected:
  // The profile "Demo" of the demo Mac as it is now: icons, pictures and apps.
  void saveProfile() {
    Profiles::SaveOptions options{true, true, true, true, false, std::nullopt, {}, "", "", NetworkMode::none, false};
    Profiles::SaveResult saved = Profiles::save("Demo", {}, options, false, Displays::getLayout());
    ASSERT_FALSE(saved.error) << *saved.error;
    ASSERT_GT(saved.count, 0);
  }

  void writeConfig(const nlohmann::json& values) { box.touch(".harbend/_config.json", values.dump(2)); }

  std::unique_ptr<KivoraProcess> start() {
    auto app = std::make_unique<KivoraProcess>(
        box.base + "/kivora.log",
        std::map<std::string, std::string>{
            {"QT_QPA_PLATFORM", "offscreen"}, {"KIVORA_READY_LINE", "1"}, {"LANGUAGE", "en"}});
    EXPECT_TRUE(app->waitForLine("kivora: menu ready", 15)) << app->log();
    return app;
  }

  // Icons, pictures and apps as far from the profile as kivora-sim takes them.
  void messUp() {
    sim({"icon", "Notes.txt", "200", "300"});
    sim({"icon", "Projects", "420", "520"});
    sim({"wallpaper", "1", box.root + "/elsewhere.jpg"});
    sim({"quit", "TextEdit"});
    // A person switches once the app has gone, after its quit time.
    ASSERT_TRUE(eventually([&] { return mac().runningByBundleID("com.apple.TextEdit") == nullptr; }, 5));
  }
};

TEST_F(KivoraProgramTest, RestoresOnTheGlobalShortcutAndAfterWakeThenStops) {
  sim({"notifications", "on"});  // the person allowed notifications from scripts
  saveProfile();
  const Mac saved = mac();
  const auto savedIcons = icons(saved, box.desktop);
  writeConfig({{"language", "en"},
               {"hotkeys_enabled", true},
               {"auto_restore_profile", "Demo"},
               {"restore_on_login", false},
               {"app_launch_delay", 0}});
  messUp();
  ASSERT_NE(icons(mac(), box.desktop), savedIcons);

  auto app = start();
  ASSERT_TRUE(app->running());

  // Command-Control-1: the first profile, by hand, with its apps and a notification.
  sim({"send", "key", "cmd+ctrl", "18"});
  ASSERT_TRUE(eventually([&] { return !mac().notifications.empty(); }, 20)) << app->log();
  Mac restored = mac();
  EXPECT_EQ(icons(restored, box.desktop), savedIcons);
  EXPECT_EQ(restored.desktops, saved.desktops);
  const sim::RunningApp* textEdit = restored.runningByBundleID("com.apple.TextEdit");
  ASSERT_NE(textEdit, nullptr) << testing::PrintToString(runningNames(restored));
  ASSERT_EQ(textEdit->windows.size(), 1u);
  const sim::Window& window = saved.runningByBundleID("com.apple.TextEdit")->windows[0];
  EXPECT_EQ((std::vector<int>{textEdit->windows[0].x, textEdit->windows[0].y, textEdit->windows[0].w,
                              textEdit->windows[0].h}),
            (std::vector<int>{window.x, window.y, window.w, window.h}));
  ASSERT_EQ(restored.notifications.size(), 1u);
  EXPECT_EQ(restored.notifications[0].title, "Kivora");
  EXPECT_EQ(restored.notifications[0].subtitle, "Profile 'Demo'");
  EXPECT_EQ(restored.notifications[0].body, std::to_string(savedIcons.size()) + " icons restored");

  // A wake restores the auto-restore profile a moment later (the limit set for the test), without its
  // apps and without a word.
  messUp();
  sim({"send", "wake"});
  ASSERT_TRUE(eventually([&] { return icons(mac(), box.desktop) == savedIcons; }, 20)) << app->log();
  ASSERT_TRUE(eventually([&] { return mac().desktops == saved.desktops; }, 5));
  Mac woken = mac();
  EXPECT_EQ(woken.runningByBundleID("com.apple.TextEdit"), nullptr);
  EXPECT_EQ(woken.notifications.size(), 1u);

  EXPECT_TRUE(app->running());
  pid_t pid = app->pid();
  int status = app->stop();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Tools of a restore still running went with it; the system reaps them.
  EXPECT_TRUE(eventually([&] { return ::kill(-pid, 0) == -1; }, 5)) << "processes of kivora's group are left";
}

}  // namespace
