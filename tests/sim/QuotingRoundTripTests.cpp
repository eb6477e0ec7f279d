// Names and paths that a careless script would break: double quotes,
// backslashes, spaces, letters beyond ASCII and emoji, carried through the
// generated scripts and the interpreter on capture and on restore. The home
// folder's own name has them too, so the desktop path in the Finder's update
// script does.
#include <gtest/gtest.h>

#include "sim/EndToEnd.h"

using simtest::desktopSummary;
using simtest::frames;
using simtest::running;
using Strings = std::vector<std::string>;

namespace {

// The leading blank is for the runner, which trims what osascript prints.
const Strings items{" Top of the list.txt",
                    "Say \"hi\".txt",
                    "back\\slash.txt",
                    "\xC3\x9Cn\xC3\xAF"
                    "c\xC3\xB6"
                    "d\xC3\xA9 caf\xC3\xA9.txt",
                    "party \xF0\x9F\x8E\x89.txt",
                    "Ordner \"A\" \\ B \xF0\x9F\x8E\x89"};
const std::string hiddenItem = "geheim \"x\" \\ \xF0\x9F\x8E\x89.txt";

// An application found by its bundle identifier, one found only by its name,
// and one outside the profile that hiding must reach by its name.
const std::string quoted = "Quote \"Q\" App";
const std::string slashed = "Back\\Slash \xC3\x9C \xF0\x9F\x8E\x89";
const std::string otherName = "Other \"O\" \\ \xF0\x9F\x8E\x89";

sim::Window window(const std::string& title, int x, int y, int w, int h) {
  sim::Window result;
  result.title = title;
  result.x = x;
  result.y = y;
  result.w = w;
  result.h = h;
  return result;
}

sim::InstalledApp installed(const std::string& name, const std::string& bundleID) {
  sim::InstalledApp app;
  app.name = name;
  app.bundleID = bundleID;
  app.path = "/Applications/" + name + ".app";
  return app;
}

class QuotingRoundTrip : public simtest::EndToEndTest {
 protected:
  QuotingRoundTrip() : EndToEndTest("Home \"Q\" \\ \xC3\x9C \xF0\x9F\x8E\x89") {}

  std::string picture(const std::string& name) { return box.touch("Pictures/" + name, "picture\n"); }
};

TEST_F(QuotingRoundTrip, OddNamesAndPathsSurviveCaptureAndRestore) {
  int x = 40;
  for (const auto& name : items) {
    if (name.starts_with("Ordner")) std::filesystem::create_directories(box.desktop + "/" + name);
    else box.touch("Desktop/" + name);
    cli({"icon", name, std::to_string(x), "600"});
    x += 100;
  }
  box.touch("Desktop/" + hiddenItem);
  cli({"icon", hiddenItem, "900", "600"});
  cli({"hide", hiddenItem});
  const std::string firstPicture = picture("Bild \"1\" \\ \xC3\x9C \xF0\x9F\x8E\x89.heic");
  const std::string secondPicture = picture("\xCE\xA9mega's \"2\".heic");
  cli({"wallpaper", "1", firstPicture});
  cli({"wallpaper", "2", secondPicture});
  box.state.change([](sim::Mac& mac) {
    for (const auto& app :
         {installed(quoted, "com.example.quote"), installed(slashed, ""), installed(otherName, "com.example.other")})
      mac.installed.push_back(app);
    mac.launch(*mac.installedByNameOrPath(quoted)).windows.front() = window("A \"doc\"", 30, 40, 500, 300);
    mac.launch(*mac.installedByNameOrPath(slashed)).windows.front() = window("B", 60, 70, 640, 480);
  });

  ASSERT_EQ(save("Odd", simtest::captureOnly(true, true, true, true, false)).error, std::nullopt);
  const sim::Mac before = mac();
  const JSON document = *Profiles::load("Odd");
  for (const auto& name : items) EXPECT_TRUE(document["positions"].contains(name)) << name;
  EXPECT_EQ(document["hidden"], JSON::array({hiddenItem}));
  EXPECT_EQ(document["wallpaper"], JSON::array({firstPicture, secondPicture}));
  Strings appNames;
  for (const auto& app : document["apps"]) appNames.push_back(app["name"]);
  EXPECT_EQ(appNames, (Strings{"Safari", "TextEdit", quoted, slashed}));

  for (const auto& name : items) cli({"icon", name, "5", "5"});
  cli({"unhide", hiddenItem});
  cli({"hide", items.back()});
  cli({"wallpaper", "1", box.root + "/System/Library/Desktop Pictures/Monterey.heic"});
  cli({"wallpaper", "2", box.root + "/System/Library/Desktop Pictures/Monterey.heic"});
  cli({"window", quoted, "1", "0", "0", "300", "200"});
  cli({"quit", slashed});
  box.quitsFinished();
  cli({"launch", otherName});

  const auto result = restore("Odd", true, false);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(result.success, static_cast<std::int64_t>(document["positions"].size()));
  EXPECT_EQ(result.warning, std::nullopt);

  const sim::Mac after = mac();
  EXPECT_EQ(desktopSummary(after, box.desktop), desktopSummary(before, box.desktop));
  EXPECT_EQ(simtest::pictures(after), (Strings{firstPicture, secondPicture}));
  EXPECT_EQ(frames(running(after, quoted)), frames(running(before, quoted)));
  EXPECT_EQ(frames(running(after, slashed)), frames(running(before, slashed)));
  EXPECT_FALSE(running(after, quoted).hidden);
  EXPECT_TRUE(running(after, otherName).hidden);
  // The update script found the odd desktop path; no restarted Finder stood in.
  EXPECT_EQ(running(after, "Finder").pid, running(before, "Finder").pid);
}

}  // namespace
