#pragma once

#include <vector>

#include "Platform/Service.h"

namespace platform {

// A rectangle in points with the origin at the bottom left of the main screen.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Screen {
  Rect frame;
  Rect visibleFrame;  // without the menu bar and the Dock
};

class Screens : public Service<Screens> {
 public:
  virtual ~Screens() = default;
  // The screen with the menu bar first.
  virtual std::vector<Screen> screens() const = 0;
};

}  // namespace platform
