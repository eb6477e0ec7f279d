#include <cerrno>
#include <set>

#include "Config.h"
#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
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

}  // namespace

std::string undoSnapshotPath() { return Paths::profilesDir() + "/_undo.json"; }

UndoCapture captureUndo(const UndoRequest& request) {
  discardUndo();
  const auto target = load(request.switchingTo);
  if (!target) return {};

  UndoCapture capture;
  // An unlistable desktop folder (refused) is no desktop without hidden items:
  // the undo then leaves the hidden flags alone.
  // A missing folder is an empty desktop.
  int listingError = 0;
  const auto listed = DesktopIcons::readAllItems(&listingError);
  const bool unlistable = !listed && listingError != ENOENT;
  const auto items = listed.value_or(std::vector<DesktopIcons::DesktopItem>{});
  if (unlistable) capture.missing.push_back(text("ausgeblendete Objekte", "hidden items"));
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
  if (unlistable) document["settings"]["capture_hidden"] = false;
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
  auto contents = platform::FileSystem::shared().read(undoSnapshotPath());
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
  auto contents = platform::FileSystem::shared().read(undoSnapshotPath());
  auto document = contents ? parseDocument(*contents) : std::nullopt;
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
