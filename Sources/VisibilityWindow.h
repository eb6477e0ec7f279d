#pragma once

#include "CheckboxListWindow.h"

// Shows or hides each item of the desktop: a box is checked while its item is visible.
class VisibilityWindow : public CheckboxListWindow {
 public:
  using CheckboxListWindow::CheckboxListWindow;

  // Opens nothing, and says so, when the desktop has no items.
  void show();
  // Closes the window and applies the choices in the background.
  void onApply() override;
};
