#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Views.h"

// A dialog with one check box per row, a select-all and an apply button: the
// common frame of the icon visibility and the app selection dialogs. The app
// is a regular app while it is open. Main thread only.
class CheckboxListWindow : public std::enable_shared_from_this<CheckboxListWindow> {
 public:
  struct Row {
    std::string name;
    std::shared_ptr<platform::Button> button;
  };

  CheckboxListWindow() = default;
  virtual ~CheckboxListWindow() = default;
  CheckboxListWindow(const CheckboxListWindow&) = delete;
  CheckboxListWindow& operator=(const CheckboxListWindow&) = delete;

  std::shared_ptr<platform::Window> window;
  std::vector<Row> checkboxes;

  void onSelectAll();
  virtual void onApply() = 0;
  void windowWillClose();

 protected:
  struct Layout {
    std::string title;
    double height;
    double scrollHeight;
    std::string selectAllTitle;
    std::string applyTitle;
  };
  // Builds the window with one row per (name, checked) pair; present() shows it.
  void build(const Layout& layout, const std::vector<std::pair<std::string, bool>>& rows);
  void present();
};
