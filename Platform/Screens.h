#pragma once

#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Service.h"

namespace platform {

struct Screen {
  Rect frame;
  Rect visibleFrame;  // without the menu bar and the Dock
};

// Main thread only.
class Screens : public Service<Screens> {
 public:
  virtual ~Screens() = default;
  // The screen with the menu bar first.
  virtual std::vector<Screen> screens() const = 0;
};

}  // namespace platform
