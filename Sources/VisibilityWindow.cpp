#include "VisibilityWindow.h"

#include <algorithm>

#include <cerrno>

#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Permissions.h"
#include "Platform/Dispatch.h"

using Localization::text;

void VisibilityWindow::show() {
  // The listing may wait for the user's answer to the system's folder prompt.
  std::weak_ptr<CheckboxListWindow> weak = weak_from_this();
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak] {
    int error = 0;
    auto items = DesktopIcons::readAllItems(&error);
    platform::Dispatch::shared().main().async([weak, items = std::move(items), error] {
      auto self = std::static_pointer_cast<VisibilityWindow>(weak.lock());
      if (self) self->showItems(items, error);
    });
  });
}

void VisibilityWindow::showItems(const std::optional<std::vector<DesktopIcons::DesktopItem>>& listed, int error) {
  if (!listed && error == EPERM) {
    Notifier::notify(text("Schreibtisch nicht lesbar", "Desktop not readable"),
                     Permissions::folderRefusedMessage("Desktop"));
    return;
  }
  const auto items = listed.value_or(std::vector<DesktopIcons::DesktopItem>{});
  if (items.empty()) {
    Notifier::notify(text("Keine Items", "No items"),
                     text("Keine Icons auf dem Desktop gefunden.", "No icons found on the desktop."));
    return;
  }
  double height = std::min(static_cast<double>(items.size()) * 26 + 120, 600.0);
  std::vector<std::pair<std::string, bool>> rows;
  for (const auto& item : items) rows.emplace_back(item.name, !item.hidden);
  build({text("Icons ein-/ausblenden", "Show/hide icons"), height, height - 80, text("Alle einblenden", "Show all"),
         text("Anwenden", "Apply")},
        rows);
  present();
}

void VisibilityWindow::onApply() {
  std::vector<DesktopIcons::VisibilityWish> wishes;
  for (const auto& row : checkboxes) wishes.push_back({row.name, !row.button->isOn()});
  if (window) window->close();
  if (auto controller = app.lock()) controller->applyIconVisibility(wishes);
}
