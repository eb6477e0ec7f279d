#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
struct Frame {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
  bool operator==(const Frame&) const = default;
};

// One frame per screen, the screen with the menu bar first.
std::vector<Frame> getLayout();

// Whether the stored frames (read with the frame keys) are the current ones in
// any order. Nothing to compare on either side counts as a match.
bool layoutsMatch(const std::vector<IntDict>& stored, const std::vector<Frame>& current);

}  // namespace Displays
