#pragma once

#include <algorithm>

namespace platform {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// A rectangle in points with the origin at the bottom left of the main screen.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }

  // The overlap of two rectangles; empty (zero size) when they do not meet.
  Rect intersection(const Rect& other) const {
    double left = std::max(x, other.x), bottom = std::max(y, other.y);
    double right = std::min(maxX(), other.maxX()), top = std::min(maxY(), other.maxY());
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
  }
};

}  // namespace platform
