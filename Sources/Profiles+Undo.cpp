#include <set>

#include "Config.h"
#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "Profiles.h"
#include "SystemState.h"
#include "Wallpaper.h"

namespace Profiles {

namespace {

using Localization::text;

// Parts the snapshot keeps, for the restore and for the record of what is missing.
JSON snapshotSettings() {
  JSON settings = JSON::object();
  for (const char* key : {"restore_positions", "capture_hidden", "restore_wallpaper", "restore_apps",
                          "restore_browser_tabs"})
    settings[key] = true;
  settings["network_mode"] = "none";
  return settings;
}

// The keys of the target's stored system state: the switch sets those and no others.
std::vector<std::string> systemStateKeys(const JSON& target) {
  std::vector<std::string> keys;
  const JSON* state = JSONNumber::member(target, "system_state");
  if (state && state->is_object())
    for (const auto& [key, value] : state->items()) keys.push_back(key);
  return keys;
}

// A snapshot over the profile limit is not read: it is moved aside whole
// (replacing an earlier one) and logged, so nothing of it is lost. True when
// the snapshot was over the limit.
bool keptOversizedUndoSnapshot() {
  auto& files = platform::FileSystem::shared();
  const std::string path = undoSnapshotPath();
  auto info = files.info(path);
  if (!info || !info->isRegularFile || info->size <= maxDocumentBytes) return false;
  const std::string aside = path + ".too-large";
  if (auto error = files.move(path, aside))
    platform::Log::shared().write("Kivora: Zu großer Schnappschuss konnte nicht aufbewahrt werden: " + *error);
  else
    platform::Log::shared().write("Kivora: Schnappschuss zu groß, nicht gelesen, aufbewahrt als " + aside);
  return true;
}

}  // namespace

std::string undoSnapshotPath() { return Paths::profilesDir() + "/_undo.json"; }

UndoCapture captureUndo(const UndoRequest& request) {
  discardUndo();
  const auto target = load(request.switchingTo);
  if (!target) return {};

  UndoCapture capture;
  const auto items = DesktopIcons::getAllItems();
  std::vector<std::string> hidden;
  bool anyShown = false;
  for (const auto& item : items) {
    if (item.hidden) hidden.push_back(item.name);
    else anyShown = true;
  }
  auto positions = DesktopIcons::readPositions();
  // Only a Finder that could not be asked loses positions; an empty desktop has none to lose.
  if (!positions || (positions->empty() && anyShown))
    capture.missing.push_back(text("Symbolpositionen", "icon positions"));

  const std::vector<std::string> wallpaper = Wallpaper::get();
  if (wallpaper.empty()) capture.missing.push_back(text("Schreibtischbilder", "desktop pictures"));

  // One window listing serves the applications and the browsers.
  const auto windows = Apps::readWindowsByPID();
  if (!windows) capture.missing.push_back(text("Fensterpositionen", "window positions"));
  std::vector<Apps::AppInfo> apps = Apps::getRunning();
  if (windows)
    for (auto& app : apps)
      if (app.pid)
        if (auto found = windows->find(*app.pid); found != windows->end()) app.windows = found->second;

  const BrowserTabs::TabsCapture tabs = BrowserTabs::captureTabs(std::nullopt);
  for (const auto& bundleID : tabs.failed)
    capture.missing.push_back(text("Tabs von ", "tabs of ") + BrowserTabs::browserName(bundleID));
  const BrowserTabs::WindowFramesMap browserWindows =
      windows ? BrowserTabs::windowPositions(*windows, std::nullopt) : BrowserTabs::WindowFramesMap{};

  JSON document = JSON::object();
  document["switched_to"] = request.switchingTo;
  document["active_before"] = request.activeProfile ? JSON(*request.activeProfile) : JSON(nullptr);
  document["saved_at"] = currentTimestamp();
  document["positions"] = positionsObject(positions.value_or(PositionMap{}));
  document["hidden"] = hidden;
  document["wallpaper"] = wallpaper;
  document["apps"] = appsArray(apps);
  document["browser_tabs"] = tabsObject(tabs.tabs);
  document["browser_windows"] = windowsObject(browserWindows);
  document["system_state"] = SystemState::capture(systemStateKeys(*target));
  document["display_layout"] = layoutArray(request.displayLayout);
  document["settings"] = snapshotSettings();
  document["missing"] = capture.missing;

  try {
    atomicWrite(document, undoSnapshotPath());
    capture.taken = true;
  } catch (const WriteError& error) {
    capture.error = error.what();
  }
  return capture;
}

std::optional<UndoInfo> undoInfo() {
  if (keptOversizedUndoSnapshot()) return std::nullopt;
  auto contents = platform::FileSystem::shared().read(undoSnapshotPath(), maxDocumentBytes);
  if (!contents) return std::nullopt;
  auto document = parseDocument(*contents);
  if (!document) return std::nullopt;
  const JSON* target = JSONNumber::member(*document, "switched_to");
  if (!target || !target->is_string()) return std::nullopt;
  UndoInfo info{target->get<std::string>(), std::nullopt};
  if (const JSON* before = JSONNumber::member(*document, "active_before"); before && before->is_string())
    info.activeBefore = before->get<std::string>();
  return info;
}

bool discardUndo() {
  auto& files = platform::FileSystem::shared();
  const std::string path = undoSnapshotPath();
  if (!files.fileExists(path)) return true;
  return !files.remove(path);
}

RestoreResult undo(bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                   const std::function<bool()>& shouldCancel, const std::vector<Displays::Frame>& displayLayout) {
  if (keptOversizedUndoSnapshot()) {
    const std::string limit = std::to_string(maxDocumentBytes >> 20);
    return {0, 0,
            text("Der Schnappschuss zum Rückgängigmachen ist größer als " + limit +
                     " MB und wurde nicht gelesen; er liegt als _undo.json.too-large im Ordner ~/.harbend.",
                 "The snapshot to undo is larger than " + limit +
                     " MB and was not read; it was kept as _undo.json.too-large in the folder ~/.harbend."),
            std::nullopt};
  }
  platform::FileReader reader(undoSnapshotPath(), maxDocumentBytes);
  auto document = parseDocumentAndPositions(reader);
  if (!document) {
    discardUndo();
    return {0, 0, text("Es gibt keinen Profilwechsel zum Rückgängigmachen.", "There is no profile switch to undo."),
            std::nullopt};
  }
  RestoreResult result = restoreDocument(*document, includeWallpaper, includeApps, hideOthers, quitOthers,
                                         launchDelay, false, shouldCancel, displayLayout);
  discardUndo();
  return result;
}

}  // namespace Profiles
