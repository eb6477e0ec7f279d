#include "Wallpaper.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Platform/FileSystem.h"
#include "Platform/Screens.h"
#include "Shell.h"
#include "Text.h"

namespace Wallpaper {

namespace {

constexpr double scriptTimeout = 30;

// Every desktop's picture in one Apple event.
const char* const getScript =
    "tell application \"System Events\"\n"
    "    set output to \"\"\n"
    "    set desktopPictures to picture of every desktop\n"
    "    repeat with i from 1 to length of desktopPictures\n"
    "        set output to output & (item i of desktopPictures) & linefeed\n"
    "    end repeat\n"
    "    return output\n"
    "end tell";

}  // namespace

std::vector<std::string> get() {
  auto output = Shell::runAppleScript(getScript, scriptTimeout);
  if (!output) return {};
  return Text::nonEmptyLines(*output);
}

bool set(const std::vector<std::string>& pictures) {
  std::vector<std::string> listed;
  std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(listed),
               [](const std::string& path) { return !path.empty(); });
  if (listed.empty()) return false;

  const auto& files = platform::FileSystem::shared();
  std::string script = "tell application \"System Events\"\n  set ds to every desktop\n";
  for (std::size_t k = 1; k <= listed.size(); ++k) {
    const std::string& path = listed[k - 1];
    // A missing picture still takes its place, so later ones keep their desktops.
    if (!files.fileExists(path)) continue;
    // Each assignment fails alone: there may be fewer desktops than pictures.
    script += "  try\n    set picture of (item " + std::to_string(k) + " of ds) to \"" +
              Shell::escapeForAppleScript(path) + "\"\n  end try\n";
  }
  script += "end tell";
  return Shell::runAppleScript(script, scriptTimeout).has_value();
}

}  // namespace Wallpaper

namespace Displays {

namespace {

std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

using Quad = std::array<std::int64_t, 4>;

// A missing member counts as 0.
Quad quad(const IntDict& frame) {
  Quad members{};
  const auto& keys = JSONNumber::frameKeys();
  for (std::size_t i = 0; i < members.size(); ++i) {
    auto found = frame.find(keys[i]);
    if (found != frame.end()) members[i] = found->second;
  }
  return members;
}

Quad quad(const Frame& frame) { return {frame.x, frame.y, frame.w, frame.h}; }

template <class Source>
std::vector<Quad> sortedQuads(const std::vector<Source>& frames) {
  std::vector<Quad> quads;
  quads.reserve(frames.size());
  for (const auto& frame : frames) quads.push_back(quad(frame));
  std::stable_sort(quads.begin(), quads.end());
  return quads;
}

}  // namespace

std::vector<Frame> getLayout() {
  std::vector<Frame> layout;
  for (const auto& screen : platform::Screens::shared().screens()) {
    const auto& f = screen.frame;
    layout.push_back({rounded(f.x), rounded(f.y), rounded(f.width), rounded(f.height)});
  }
  return layout;
}

bool layoutsMatch(const std::vector<IntDict>& stored, const std::vector<Frame>& current) {
  if (stored.empty() || current.empty()) return true;
  if (stored.size() != current.size()) return false;
  return sortedQuads(stored) == sortedQuads(current);
}

}  // namespace Displays
