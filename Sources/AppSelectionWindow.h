#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppSelectionDelegate.h"
#include "CheckboxListWindow.h"

// Chooses which running applications a save captures; the unchecked ones
// become the configuration's exclusions.
class AppSelectionWindow : public CheckboxListWindow {
 public:
  explicit AppSelectionWindow(std::weak_ptr<AppSelectionDelegate> app_) : app(std::move(app_)) {}

  std::weak_ptr<AppSelectionDelegate> app;

  // Opens nothing, and says so, when no application runs.
  void show();
  void onApply() override;

  // Exclusions of applications not shown now stay; shown ones follow their box.
  static std::vector<std::string> mergedExclusions(const std::vector<std::string>& previous,
                                                   const std::vector<std::string>& shown,
                                                   const std::vector<std::string>& unchecked);
};
