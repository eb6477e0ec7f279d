#include "Wallpaper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "Platform/FileSystem.h"
#include "Platform/Programs.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "Shell.h"
#include "Text.h"

namespace Wallpaper {

namespace {

constexpr double scriptTimeout = 30;
// A preference read answers at once; a slow one is no reason to hold the switch.
constexpr double spacesReadTimeout = 5;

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

namespace {

// A recursive reader of the old-style (OpenStep) property list text that
// `defaults read` prints. Deeply nested input is refused, not followed.
class OldStylePlistReader {
 public:
  explicit OldStylePlistReader(std::string_view text) : text_(text) {}

  std::optional<JSON> document() {
    auto value = parseValue(0);
    skipBlanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int deepest = 64;

  static bool plainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_$+/:.-").find(c) != std::string_view::npos;
  }

  void skipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        const auto end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end;
      } else if (text_.substr(at_, 2) == "/*") {
        const auto end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  bool take(char c) {
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  static void appendUTF8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<std::string> quoted() {
    std::string out;
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++at_ >= text_.size()) return std::nullopt;
      c = text_[at_];
      if (c == 'n') out += '\n';
      else if (c == 't') out += '\t';
      else if (c == 'r') out += '\r';
      else if (c == 'U' && at_ + 4 < text_.size()) {
        unsigned code = 0;
        for (std::size_t k = 1; k <= 4; ++k) {
          const char h = text_[at_ + k];
          const int digit = h >= '0' && h <= '9'   ? h - '0'
                            : h >= 'a' && h <= 'f' ? h - 'a' + 10
                            : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                   : -1;
          if (digit < 0) return std::nullopt;
          code = code * 16 + static_cast<unsigned>(digit);
        }
        appendUTF8(out, code);
        at_ += 4;
      } else out += c;
    }
    return std::nullopt;
  }

  std::optional<std::string> scalar() {
    skipBlanks();
    if (at_ >= text_.size()) return std::nullopt;
    if (text_[at_] == '"') return quoted();
    if (text_[at_] == '<') {  // data: its hex digits
      const auto end = text_.find('>', at_);
      if (end == std::string_view::npos) return std::nullopt;
      std::string hex(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      std::erase_if(hex, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
      return hex;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && plainChar(text_[at_])) ++at_;
    if (at_ == start) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
  }

  std::optional<JSON> parseValue(int depth) {
    if (depth > deepest) return std::nullopt;
    if (take('{')) {
      JSON object = JSON::object();
      while (!take('}')) {
        auto key = scalar();
        if (!key || !take('=')) return std::nullopt;
        auto value = parseValue(depth + 1);
        if (!value || !take(';')) return std::nullopt;
        object[*key] = std::move(*value);
      }
      return object;
    }
    if (take('(')) {
      JSON array = JSON::array();
      if (take(')')) return array;
      while (true) {
        auto value = parseValue(depth + 1);
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
        if (take(')')) return array;
        if (!take(',')) return std::nullopt;
        if (take(')')) return array;  // a trailing comma
      }
    }
    auto text = scalar();
    if (!text) return std::nullopt;
    return JSON(*text);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A Space that shows a desktop picture: a user desktop, not a full-screen app.
bool showsDesktopPicture(const JSON& space) {
  if (!space.is_object()) return false;
  const JSON* type = JSONNumber::member(space, "type");
  if (!type) return true;
  if (const std::string* text = JSONNumber::string_(type)) return *text == "0";
  return JSONNumber::int_(type) == 0;
}

bool sameIdentifier(const std::string& a, const std::string& b) { return Text::lowercased(a) == Text::lowercased(b); }

}  // namespace

std::optional<JSON> parsePropertyList(std::string_view text) { return OldStylePlistReader(text).document(); }

std::int64_t otherSpaces(const JSON& configuration, const std::vector<Displays::Frame>& layout) {
  const JSON* management = JSONNumber::member(configuration, "Management Data");
  const JSON* monitors = management ? JSONNumber::member(*management, "Monitors") : nullptr;
  if (!monitors || !monitors->is_array()) return 0;
  std::int64_t others = 0;
  for (const auto& monitor : *monitors) {
    const std::string identifier = JSONNumber::stringMember(monitor, "Display Identifier");
    const bool attached = layout.empty() || identifier == "Main" ||
                          std::any_of(layout.begin(), layout.end(), [&](const Displays::Frame& screen) {
                            return !screen.uuid.empty() && sameIdentifier(screen.uuid, identifier);
                          });
    const JSON* spaces = JSONNumber::member(monitor, "Spaces");
    if (!attached || !spaces || !spaces->is_array()) continue;
    const auto desktops = std::count_if(spaces->begin(), spaces->end(), showsDesktopPicture);
    if (desktops > 1) others += desktops - 1;
  }
  return others;
}

std::int64_t otherSpaces(const std::vector<Displays::Frame>& layout) {
  // A Mac that never ran the Dock, or one whose record is odd, tells nothing.
  auto result = Shell::run(platform::Programs::shared().path(platform::Program::defaults),
                           {"read", "com.apple.spaces", "SpacesDisplayConfiguration"}, spacesReadTimeout);
  if (result.code != 0) return 0;
  const auto configuration = parsePropertyList(result.output);
  return configuration ? otherSpaces(*configuration, layout) : 0;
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
