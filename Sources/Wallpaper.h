#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "JSONNumber.h"

// The desktop picture of every desktop, through System Events. Blocks while
// the script runs; call it off the main thread.
namespace Wallpaper {

// One path per desktop in System Events' order; empty when it cannot be asked.
std::vector<std::string> get();
// As get, but absent when System Events could not be asked.
std::optional<std::vector<std::string>> read();
// Assigns the pictures to the desktops by position; missing files are skipped
// but keep their place. True when the script ran.
bool set(const std::vector<std::string>& pictures);

}  // namespace Wallpaper

// The arrangement of the attached screens.
namespace Displays {

// A screen's frame in global screen points (origin at the bottom left of the
// primary screen), rounded half away from zero.
// `uuid` is the screen's identity where the system tells it (empty otherwise):
// two monitors of the same size in the same place are told apart by it.
struct Frame {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
  std::string uuid{};
  bool operator==(const Frame&) const = default;
};

// One frame per screen, the screen with the menu bar first.
std::vector<Frame> getLayout();

// A profile's "display_layout": the frame keys and, where stored, "uuid".
// Entries without a whole frame of integers are skipped.
std::vector<Frame> storedLayout(const JSON* value);
// The same as JSON, the uuid beside the frame where there is one.
JSON layoutJSON(const std::vector<Frame>& layout);

// Whether the stored arrangement is the current one, in any order: screens
// known by identity on both sides are paired by it and must have kept their
// frame, and a stored screen whose identity no current screen has is missing,
// unless some current screen's identity is unknown; what remains is matched by
// frame. Nothing to compare on either side counts as a match.
bool layoutsMatch(const std::vector<Frame>& stored, const std::vector<Frame>& current);

}  // namespace Displays

namespace Wallpaper {

// A screen's picture with the screen's identity (Displays::Frame::uuid).
struct ScreenPicture {
  std::string uuid;
  std::string picture;
  bool operator==(const ScreenPicture&) const = default;
};

// The picture of each screen of `layout` that has an identity, asked of the
// workspace screen by screen; screens without one, or without a picture file, are left out.
std::vector<ScreenPicture> readByScreen(const std::vector<Displays::Frame>& layout);
// A profile's "wallpaper_screens": [{"uuid", "picture"}]; bad entries are skipped.
std::vector<ScreenPicture> storedScreenPictures(const JSON* value);
JSON screenPicturesJSON(const std::vector<ScreenPicture>& pictures);

// As set, but the desktops at the positions in `leave` (from 0) keep their
// pictures; nothing runs when every picture's desktop is left.
bool set(const std::vector<std::string>& pictures, const std::set<std::size_t>& leave);

// Puts a profile's pictures back on the screens of `layout`: a screen whose
// identity has a stored picture gets it by identity, wherever it now is; the
// others get the picture of their position as set does (System Events lists
// the desktops in the screens' order). Without identities that is set alone.
// True when something was set.
bool restore(const std::vector<std::string>& pictures, const std::vector<ScreenPicture>& byScreen,
             const std::vector<Displays::Frame>& layout);

// Spaces: each screen may have several desktops (Mission Control's Spaces),
// each with a picture of its own. A picture set through System Events or the
// workspace reaches the current Space of its screen only.

// An old-style property list as `defaults read` prints it: dictionaries and
// arrays as JSON, every other value as its text. Absent when the text is not one.
std::optional<JSON> parsePropertyList(std::string_view text);
// The desktop Spaces besides the current one, summed over the screens of
// `layout` ("Main" is the first; an empty layout takes every monitor), in the
// Dock's "SpacesDisplayConfiguration" of com.apple.spaces; full-screen Spaces
// have no picture and do not count. 0 when the record tells nothing.
std::int64_t otherSpaces(const JSON& configuration, const std::vector<Displays::Frame>& layout);
// The same, read from the Mac through `defaults`. Blocks; off the main thread.
std::int64_t otherSpaces(const std::vector<Displays::Frame>& layout);

}  // namespace Wallpaper
