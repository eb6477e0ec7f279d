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

}  // namespace
