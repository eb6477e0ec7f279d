#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CheckboxListWindow.h"
#include "DesktopIcons.h"
#include "VisibilityDelegate.h"

// Shows or hides each item of the desktop: a box is checked while its item is visible.
class VisibilityWindow : public CheckboxListWindow {
 public:
  explicit VisibilityWindow(std::weak_ptr<VisibilityDelegate> app_) : app(std::move(app_)) {}

  std::weak_ptr<VisibilityDelegate> app;

  // Lists the desktop in the background, then opens; opens nothing, and says
  // so, when the desktop has no items or the folder may not be read.
  void show();
  void showItems(const std::optional<std::vector<DesktopIcons::DesktopItem>>& items, int error);
  // Closes the window and applies the choices in the background.
  void onApply() override;
};
