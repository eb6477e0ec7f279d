#pragma once

#include <vector>

namespace DesktopIcons {
struct VisibilityWish;
}

// Where the icon visibility dialog hands the user's choices. Main thread only.
class VisibilityDelegate {
 public:
  virtual ~VisibilityDelegate() = default;

  // Applies the wishes in the background and tells the user how it went.
  virtual void applyIconVisibility(const std::vector<DesktopIcons::VisibilityWish>& wishes) = 0;
};
