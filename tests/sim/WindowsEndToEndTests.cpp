// Applications' windows on a Mac as strict as a real one: System Events needs
// the accessibility permission for them, and apps draw their windows a while
// after `open` returned.
#include <gtest/gtest.h>

#include "sim/EndToEnd.h"

using simtest::frames;
using simtest::running;
using Strings = std::vector<std::string>;

namespace {

class WindowsEndToEnd : public simtest::EndToEndTest {};

TEST_F(WindowsEndToEnd, WithoutAccessibilityASaveSaysTheWindowsWereNotReadAndARestoreThatTheyWereNotPlaced) {
  cli({"accessibility", "off"});
  const auto saved = save("Work", simtest::captureOnly(false, false, false, true, false));
  ASSERT_EQ(saved.error, std::nullopt);
  EXPECT_TRUE(saved.windowsUnreadable);
  const JSON document = *Profiles::load("Work");
  ASSERT_FALSE(document["apps"].empty());
  for (const auto& app : document["apps"]) EXPECT_EQ(app["windows"], JSON::array()) << app["name"];

  // A profile saved with the permission, restored after it was taken away.
  cli({"accessibility", "on"});
  ASSERT_EQ(save("Desk", simtest::captureOnly(false, false, false, true, false), false).windowsUnreadable, false);
  cli({"window", "TextEdit", "1", "10", "10", "300", "200"});
  cli({"accessibility", "off"});
  const auto restored = restore("Desk", false, false);
  ASSERT_EQ(restored.error, std::nullopt);
  EXPECT_EQ(restored.warning, "Windows were not placed: “Kivora” lacks the Accessibility permission.");
  EXPECT_EQ(frames(running(mac(), "TextEdit")), Strings{"10,10,300,200"});
}

class SlowAppEndToEnd : public simtest::VirtualTimeEndToEndTest {};

TEST_F(SlowAppEndToEnd, WindowsOfAnAppSlowToStartAreWaitedForAndFoundByTitle) {
  // TextEdit takes 6 s to draw, shows an open panel in front and reopens its documents.
  cli({"app", "TextEdit", "launch-time", "6"});
  cli({"app", "TextEdit", "start-window", "Open"});
  cli({"app", "TextEdit", "reopen", "on"});
  ASSERT_EQ(save("Write", simtest::captureOnly(false, false, false, true, false)).error, std::nullopt);
  const JSON document = *Profiles::load("Write");
  for (const auto& app : document["apps"])
    if (app["name"] == "TextEdit") {
      EXPECT_EQ(app["window_titles"], JSON::array({"Notes.txt"}));
    }

  cli({"window", "TextEdit", "1", "10", "10", "300", "200"});
  cli({"quit", "TextEdit"});
  box.quitsFinished();
  const auto restored = restore("Write", false, false);
  ASSERT_EQ(restored.error, std::nullopt);
  ASSERT_EQ(restored.warning, std::nullopt);
  const sim::Mac after = mac();
  const sim::RunningApp& textEdit = running(after, "TextEdit");
  ASSERT_EQ(textEdit.windows.size(), 2u);
  EXPECT_EQ(textEdit.windows[0].title, "Open");
  EXPECT_EQ(frames(textEdit), (Strings{"300,200,600,400", "220,140,700,500"}));
}

}  // namespace
