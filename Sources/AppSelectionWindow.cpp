#include "AppSelectionWindow.h"

#include <algorithm>
#include <set>

#include "Apps.h"
#include "Config.h"
#include "LicenseText.h"
#include "Notifier.h"

using Localization::text;

void AppSelectionWindow::show() {
  auto running = Apps::getRunning();
  if (running.empty()) {
    Notifier::notify(text("Keine Apps", "No apps"), text("Keine laufenden Apps gefunden.", "No running apps found."));
    return;
  }
  std::set<std::string> excluded;
  if (auto controller = app.lock()) {
    auto names = controller->configuration().get(Settings::appExclusions);
    excluded.insert(names.begin(), names.end());
  }
  double height = std::min(static_cast<double>(running.size()) * 26 + 140, 600.0);
  std::vector<std::pair<std::string, bool>> rows;
  for (const auto& info : running) rows.emplace_back(info.name, !excluded.count(info.name));
  build({text("Apps für Profile auswählen", "Select apps for profiles"), height, height - 90,
         text("Alle auswählen", "Select all"), text("Speichern", "Save")},
        rows);
  auto hint = std::make_shared<platform::Label>(platform::Rect{16, height - 40, 388, 28},
                                                text("Angehakte Apps werden beim Speichern in Profile aufgenommen.",
                                                     "Checked apps will be included in profiles when saving."));
  hint->setFont(platform::Font::system(12));
  window->contentView()->addSubview(hint);
  present();
}

void AppSelectionWindow::onApply() {
  if (auto controller = app.lock()) {
    std::vector<std::string> shown, unchecked;
    for (const auto& row : checkboxes) {
      shown.push_back(row.name);
      if (!row.button->isOn()) unchecked.push_back(row.name);
    }
    auto previous = controller->configuration().get(Settings::appExclusions);
    JSON merged = mergedExclusions(previous, shown, unchecked);
    // What is stored but no name is kept as it is.
    for (const auto& element : controller->configuration().elements(Settings::appExclusions))
      if (!element.is_string()) merged.push_back(element);
    controller->configuration().store(Settings::appExclusions, std::move(merged));
    controller->configuration().save();
  }
  if (window) window->close();
  Notifier::notify(text("App-Auswahl gespeichert", "App selection saved"), "");
}

std::vector<std::string> AppSelectionWindow::mergedExclusions(const std::vector<std::string>& previous,
                                                              const std::vector<std::string>& shown,
                                                              const std::vector<std::string>& unchecked) {
  auto contains = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  std::vector<std::string> merged;
  for (const auto& name : previous)
    if (!contains(shown, name)) merged.push_back(name);
  for (const auto& name : unchecked)
    if (!contains(merged, name)) merged.push_back(name);
  return merged;
}
