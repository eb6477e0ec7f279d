#include "Wallpaper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "Platform/FileSystem.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "Shell.h"
#include "Text.h"

namespace Wallpaper {

namespace {

constexpr double scriptTimeout = 30;

// Every desktop's picture in one Apple event.
// The last line is a marker the parser drops: the runner trims its output,
// and without the marker that would take the trailing blanks off the last
// desktop's picture path.
constexpr std::string_view marker = "pictures";

const char* const getScript =
    "tell application \"System Events\"\n"
    "    set output to \"\"\n"
    "    set desktopPictures to picture of every desktop\n"
    "    repeat with i from 1 to length of desktopPictures\n"
    "        set output to output & (item i of desktopPictures) & linefeed\n"
    "    end repeat\n"
    "    return output & \"pictures\"\n"
    "end tell";

}  // namespace

std::vector<std::string> get() { return read().value_or(std::vector<std::string>{}); }

std::optional<std::vector<std::string>> read() {
  auto output = Shell::runAppleScript(getScript, scriptTimeout);
  if (!output) return std::nullopt;
  auto lines = Text::nonEmptyLines(*output);
  if (!lines.empty() && lines.back() == marker) lines.pop_back();
  return lines;
}

bool set(const std::vector<std::string>& pictures) { return set(pictures, {}); }

bool set(const std::vector<std::string>& pictures, const std::set<std::size_t>& leave) {
  std::vector<std::string> listed;
  std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(listed),
               [](const std::string& path) { return !path.empty(); });
  if (listed.empty()) return false;
  bool anyLeft = false;
  for (std::size_t k = 0; k < listed.size() && !anyLeft; ++k) anyLeft = leave.count(k) == 0;
  if (!anyLeft) return true;

  const auto& files = platform::FileSystem::shared();
  std::string script = "tell application \"System Events\"\n  set ds to every desktop\n";
  for (std::size_t k = 1; k <= listed.size(); ++k) {
    const std::string& path = listed[k - 1];
    // A missing picture still takes its place, so later ones keep their desktops.
    if (leave.count(k - 1) || !files.fileExists(path)) continue;
    // Each assignment fails alone: there may be fewer desktops than pictures.
    script += "  try\n    set picture of (item " + std::to_string(k) + " of ds) to \"" +
              Shell::escapeForAppleScript(path) + "\"\n  end try\n";
  }
  script += "end tell";
  return Shell::runAppleScript(script, scriptTimeout).has_value();
}

std::vector<ScreenPicture> readByScreen(const std::vector<Displays::Frame>& layout) {
  std::vector<ScreenPicture> pictures;
  auto& workspace = platform::Workspace::shared();
  for (const auto& screen : layout) {
    if (screen.uuid.empty()) continue;
    if (auto picture = workspace.desktopImage(screen.uuid); picture && !picture->empty())
      pictures.push_back({screen.uuid, *picture});
  }
  return pictures;
}

std::vector<ScreenPicture> storedScreenPictures(const JSON* value) {
  std::vector<ScreenPicture> pictures;
  if (!value || !value->is_array()) return pictures;
  for (const auto& element : *value) {
    const JSON* uuid = JSONNumber::member(element, "uuid");
    const JSON* picture = JSONNumber::member(element, "picture");
    if (!uuid || !uuid->is_string() || !picture || !picture->is_string()) continue;
    ScreenPicture entry{uuid->get<std::string>(), picture->get<std::string>()};
    if (!entry.uuid.empty() && !entry.picture.empty()) pictures.push_back(std::move(entry));
  }
  return pictures;
}

JSON screenPicturesJSON(const std::vector<ScreenPicture>& pictures) {
  JSON array = JSON::array();
  for (const auto& entry : pictures) array.push_back(JSON{{"uuid", entry.uuid}, {"picture", entry.picture}});
  return array;
}

bool restore(const std::vector<std::string>& pictures, const std::vector<ScreenPicture>& byScreen,
             const std::vector<Displays::Frame>& layout) {
  const auto& files = platform::FileSystem::shared();
  auto& workspace = platform::Workspace::shared();
  std::set<std::size_t> leave;  // the positions of the screens done by identity
  bool done = false;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (layout[i].uuid.empty()) continue;
    auto stored = std::find_if(byScreen.begin(), byScreen.end(),
                               [&](const ScreenPicture& entry) { return entry.uuid == layout[i].uuid; });
    if (stored == byScreen.end()) continue;
    // A missing file is skipped, as set skips it; a refusal leaves the screen to set.
    if (!files.fileExists(stored->picture)) {
      leave.insert(i);
    } else if (workspace.setDesktopImage(stored->uuid, stored->picture)) {
      leave.insert(i);
      done = true;
    }
  }
  if (pictures.empty() || (!layout.empty() && leave.size() == layout.size())) return done;
  return set(pictures, leave) || done;
}

}  // namespace Wallpaper

namespace Displays {

namespace {

std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::llround(value)); }

using Quad = std::array<std::int64_t, 4>;

Quad quad(const Frame& frame) { return {frame.x, frame.y, frame.w, frame.h}; }

std::vector<Quad> sortedQuads(const std::vector<const Frame*>& frames) {
  std::vector<Quad> quads;
  quads.reserve(frames.size());
  for (const Frame* frame : frames) quads.push_back(quad(*frame));
  std::sort(quads.begin(), quads.end());
  return quads;
}

}  // namespace

std::vector<Frame> getLayout() {
  std::vector<Frame> layout;
  for (const auto& screen : platform::Screens::shared().screens()) {
    const auto& f = screen.frame;
    layout.push_back({rounded(f.x), rounded(f.y), rounded(f.width), rounded(f.height), screen.uuid});
  }
  return layout;
}

std::vector<Frame> storedLayout(const JSON* value) {
  std::vector<Frame> layout;
  if (!value || !value->is_array()) return layout;
  for (const auto& element : *value) {
    const auto frame = JSONNumber::intDict(&element, JSONNumber::frameKeys());
    if (!frame) continue;
    const std::string* uuid = JSONNumber::string_(JSONNumber::member(element, "uuid"));
    layout.push_back({frame->at("x"), frame->at("y"), frame->at("w"), frame->at("h"), uuid ? *uuid : std::string()});
  }
  return layout;
}

JSON layoutJSON(const std::vector<Frame>& layout) {
  JSON frames = JSON::array();
  for (const auto& frame : layout) {
    JSON entry = {{"x", frame.x}, {"y", frame.y}, {"w", frame.w}, {"h", frame.h}};
    if (!frame.uuid.empty()) entry["uuid"] = frame.uuid;
    frames.push_back(std::move(entry));
  }
  return frames;
}

bool layoutsMatch(const std::vector<Frame>& stored, const std::vector<Frame>& current) {
  if (stored.empty() || current.empty()) return true;
  if (stored.size() != current.size()) return false;
  const bool everyCurrentKnown =
      std::all_of(current.begin(), current.end(), [](const Frame& frame) { return !frame.uuid.empty(); });
  std::vector<bool> paired(current.size(), false);
  std::vector<const Frame*> restStored, restCurrent;
  for (const auto& frame : stored) {
    std::size_t found = current.size();
    if (!frame.uuid.empty())
      for (std::size_t i = 0; i < current.size(); ++i)
        if (!paired[i] && current[i].uuid == frame.uuid) found = i;
    if (found < current.size()) {
      if (quad(frame) != quad(current[found])) return false;  // the same screen, moved or resized
      paired[found] = true;
    } else if (!frame.uuid.empty() && everyCurrentKnown) {
      return false;  // that screen is not attached: another one of its size may be
    } else {
      restStored.push_back(&frame);
    }
  }
  for (std::size_t i = 0; i < current.size(); ++i)
    if (!paired[i]) restCurrent.push_back(&current[i]);
  return sortedQuads(restStored) == sortedQuads(restCurrent);
}

}  // namespace Displays
