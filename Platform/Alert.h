#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Service.h"
#include "Platform/Views.h"

namespace platform {

struct Alert {
  std::string messageText;
  std::string informativeText;
  // In order; the first answers firstButton, the next firstButton + 1, ... An
  // empty list shows the platform's single default button.
  std::vector<std::string> buttons;
  std::shared_ptr<View> accessoryView;
};

struct OpenPanelOptions {
  std::string title;
  std::vector<std::string> allowedExtensions;  // "json"
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
};

struct SavePanelOptions {
  std::string title;
  std::string nameFieldStringValue;
  std::vector<std::string> allowedExtensions;
};

// Modal alerts, sheets and file panels. Main thread only.
class Alerts : public Service<Alerts> {
 public:
  static constexpr int firstButton = 1000;

  virtual ~Alerts() = default;
  virtual int runModal(const Alert& alert) = 0;
  // Attached to `window`; `completion` gets the button's return value.
  virtual void beginSheet(const Alert& alert, Window& window, std::function<void(int)> completion) = 0;
  // The chosen path, or nothing when cancelled.
  virtual std::optional<std::string> runOpenPanel(const OpenPanelOptions& options) = 0;
  virtual std::optional<std::string> runSavePanel(const SavePanelOptions& options) = 0;
};

}  // namespace platform
