#pragma once

#include <QDialog>
#include <QPointer>

#include "Platform/Alert.h"

namespace qtbackend {

class QtApplication;

// Alerts are dialogs of ours (message, informative text, the accessory view
// mirrored, buttons with the first one rightmost and default); panels are
// Qt's own file dialogs, the same on every desktop.
class QtAlerts final : public platform::Alerts {
 public:
  // Sheets attach to the window mirrors of `application`.
  explicit QtAlerts(QtApplication& application) : application_(application) {}

  int runModal(const platform::Alert& alert) override;
  void beginSheet(const platform::Alert& alert, platform::Window& window, std::function<void(int)> completion) override;
  std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options) override;
  std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options) override;

  // The alert, sheet or panel shown last, while it is open.
  QDialog* openDialog() const { return open_; }

 private:
  QtApplication& application_;
  QPointer<QDialog> open_;
};

}  // namespace qtbackend
