#include <algorithm>
#include <limits>
#include <cerrno>
#include <set>

#include "Config.h"
#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "Platform/Workspace.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "SystemState.h"
#include "Wallpaper.h"

namespace Profiles {

namespace {

using Localization::text;

// The snapshot's own "settings": the restore pipeline puts back the parts of
// the scope and nothing else (as an earlier version reads the snapshot too).
JSON scopedSnapshotSettings(bool positions, bool hidden, bool wallpaper, bool apps, bool browserTabs) {
  JSON settings = JSON::object();
  settings["restore_positions"] = positions;
  settings["capture_hidden"] = hidden;
  settings["restore_wallpaper"] = wallpaper;
  settings["restore_apps"] = apps;
  settings["restore_browser_tabs"] = browserTabs;
  settings["network_mode"] = "none";
  return settings;
}

JSON undoScopeObject(const SwitchScope& scope, bool switchesWiFi) {
  JSON opens = JSON::array();
  for (const auto& app : scope.opens)
    opens.push_back({{"name", app.name}, {"bundle_id", app.bundleID ? JSON(*app.bundleID) : JSON(nullptr)}});
  return {{"positions", scope.positions},
          {"hidden", scope.hiddenItems},
          {"wallpaper", scope.wallpaper},
          {"apps", scope.launchesApps},
          {"other_apps", scope.hidesOrQuitsOthers},
          {"browsers", std::vector<std::string>(scope.browsers.begin(), scope.browsers.end())},
          {"system_state_keys", scope.systemStateKeys},
          {"wifi", switchesWiFi},
          {"opens", opens}};
}

bool undoScopeFlag(const JSON& scope, const char* key) {
  const JSON* value = JSONNumber::member(scope, key);
  return value && value->is_boolean() && value->get<bool>();
}

// The same application: by bundle identifier when both have one, else by name.
bool isSameUndoApp(const Apps::AppInfo& a, const Apps::AppInfo& b) {
  if (a.bundleID && b.bundleID) return *a.bundleID == *b.bundleID;
  return !a.name.empty() && a.name == b.name;
}

bool undoListHasApp(const std::vector<Apps::AppInfo>& apps, const Apps::AppInfo& app) {
  return std::any_of(apps.begin(), apps.end(), [&](const Apps::AppInfo& other) { return isSameUndoApp(other, app); });
}

// The names of the running regular applications that are hidden.
std::set<std::string> hiddenRunningAppNames() {
  std::set<std::string> names;
  for (const auto& app : platform::Workspace::shared().runningApplications())
    if (app.hidden && app.localizedName) names.insert(*app.localizedName);
  return names;
}

std::optional<JSON> readUndoSnapshot() {
  noteFolderRead();
  auto contents = platform::FileSystem::shared().read(undoSnapshotPath(), maxDocumentBytes);
  return contents ? parseDocument(*contents) : std::nullopt;
}

std::optional<JSON> undoSnapshotScope(const JSON& document) {
  const JSON* scope = JSONNumber::member(document, "scope");
  if (scope && scope->is_object()) return *scope;
  return std::nullopt;
}

struct SwitchLaunchedApp {
  Apps::AppInfo app;
  std::int32_t pid = 0;
};

std::vector<SwitchLaunchedApp> switchLaunchedApps(const JSON& document) {
  std::vector<SwitchLaunchedApp> launched;
  const JSON* list = JSONNumber::member(document, "launched");
  if (!list || !list->is_array()) return launched;
  for (const auto& record : *list) {
    if (!record.is_object()) continue;
    auto pid = JSONNumber::int_(JSONNumber::member(record, "pid"));
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<std::int32_t>::max()) continue;
    Apps::AppInfo app;
    app.name = JSONNumber::stringMember(record, "name");
    if (const JSON* id = JSONNumber::member(record, "bundle_id"); id && id->is_string())
      app.bundleID = id->get<std::string>();
    launched.push_back({app, static_cast<std::int32_t>(*pid)});
  }
  return launched;
}

std::string privateWindowsKeptWarning(const std::vector<std::string>& browsers) {
  std::string names;
  for (const auto& name : browsers) names += (names.empty() ? "" : ", ") + name;
  return text(
      "Nicht zurückgesetzt, weil private Fenster offen sind, die sich nicht wieder öffnen lassen: " + names + ".",
      "Left as they are because they have private windows open, which cannot be reopened: " + names + ".");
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
  else platform::Log::shared().write("Kivora: Schnappschuss zu groß, nicht gelesen, aufbewahrt als " + aside);
  return true;
}

}  // namespace

std::string undoSnapshotPath() { return Paths::profilesDir() + "/_undo.json"; }

UndoCapture captureUndo(const UndoRequest& request) {
  discardUndo();
  const auto target = load(request.switchingTo);
  if (!target) return {};
  const SwitchScope scope = switchScope(*target, request.restore);

  UndoCapture capture;
  JSON document = JSON::object();
  document["switched_to"] = request.switchingTo;
  document["active_before"] = request.activeProfile ? JSON(*request.activeProfile) : JSON(nullptr);
  document["saved_at"] = currentTimestamp();
  document["scope"] = undoScopeObject(scope, request.switchesWiFi);

  // An unlistable desktop folder (refused) is no desktop without hidden items:
  // the undo then leaves the hidden flags alone. A missing folder is an empty desktop.
  bool unlistable = false;
  if (scope.positions || scope.hiddenItems) {
    int listingError = 0;
    const auto listed = DesktopIcons::readAllItems(&listingError);
    unlistable = !listed && listingError != ENOENT;
    if (unlistable && scope.hiddenItems) capture.missing.push_back(text("ausgeblendete Objekte", "hidden items"));
    std::vector<std::string> hidden;
    bool anyShown = false;
    for (const auto& item : listed.value_or(std::vector<DesktopIcons::DesktopItem>{})) {
      if (item.hidden) hidden.push_back(item.name);
      else anyShown = true;
    }
    if (scope.hiddenItems && !unlistable) document["hidden"] = hidden;
    if (scope.positions) {
      auto positions = DesktopIcons::readPositions();
      // Only a Finder that could not be asked loses positions; an empty desktop has none to lose.
      if (!positions || (positions->empty() && anyShown))
        capture.missing.push_back(text("Symbolpositionen", "icon positions"));
      document["positions"] = positionsObject(positions.value_or(PositionMap{}));
    }
  }

  if (scope.wallpaper) {
    const std::vector<std::string> wallpaper = Wallpaper::get();
    if (wallpaper.empty()) capture.missing.push_back(text("Schreibtischbilder", "desktop pictures"));
    document["wallpaper"] = wallpaper;
    // Undone by screen identity too, as a profile is restored.
    if (auto byScreen = Wallpaper::readByScreen(request.displayLayout); !byScreen.empty())
      document["wallpaper_screens"] = Wallpaper::screenPicturesJSON(byScreen);
  }

  std::map<std::string, int> privateWindowsBefore;
  if (scope.launchesApps || scope.hidesOrQuitsOthers || !scope.browsers.empty()) {
    std::vector<Apps::AppInfo> running = Apps::getRunning();
    JSON before = JSON::array();
    for (const auto& app : running) before.push_back(appObject(app));
    document["running_before"] = before;

    // One window listing serves the applications and the browsers.
    const auto windows = Apps::readWindowsByPID();
    if (!windows) capture.missing.push_back(text("Fensterpositionen", "window positions"));
    // Hiding or quitting may reach every app; opening only the profile's own.
    std::vector<Apps::AppInfo> affected;
    for (auto& app : running) {
      if (!scope.hidesOrQuitsOthers && !(scope.launchesApps && undoListHasApp(scope.opens, app))) continue;
      if (app.bundleID && scope.browsers.count(*app.bundleID)) continue;  // comes back with its tabs
      if (windows && app.pid)
        if (auto found = windows->find(*app.pid); found != windows->end()) app.windows = found->second;
      affected.push_back(app);
    }
    document["apps"] = appsArray(affected);
    const auto hiddenApps = hiddenRunningAppNames();
    document["hidden_apps"] = std::vector<std::string>(hiddenApps.begin(), hiddenApps.end());

    if (!scope.browsers.empty()) {
      // Only the browsers the switch restarts are asked.
      const BrowserTabs::SessionsCapture sessions = BrowserTabs::captureSessions(scope.browsers);
      for (const auto& bundleID : sessions.failed)
        capture.missing.push_back(text("Tabs von ", "tabs of ") + BrowserTabs::browserName(bundleID));
      document["browser_tabs"] = tabsObject(sessions.tabs);
      document["browser_windows"] = windowsObject(windows ? BrowserTabs::windowPositions(*windows, scope.browsers)
                                                          : BrowserTabs::WindowFramesMap{});
      JSON privateWindows = JSON::object();
      for (const auto& [bundleID, count] : sessions.privateWindows) privateWindows[bundleID] = count;
      privateWindowsBefore = sessions.privateWindows;
      document["private_windows"] = privateWindows;
    }
  }

  if (!scope.systemStateKeys.empty()) document["system_state"] = SystemState::capture(scope.systemStateKeys);
  document["display_layout"] = layoutArray(request.displayLayout);
  document["settings"] =
      scopedSnapshotSettings(scope.positions, scope.hiddenItems && !unlistable, scope.wallpaper,
                             scope.launchesApps || scope.hidesOrQuitsOthers, !scope.browsers.empty());
  document["missing"] = capture.missing;

  capture.info = {request.switchingTo, request.activeProfile, {}, request.switchesWiFi};
  for (const auto& [bundleID, count] : privateWindowsBefore)
    if (count > 0) capture.info.closedPrivateWindows.push_back(BrowserTabs::browserName(bundleID));
  try {
    atomicWrite(document, undoSnapshotPath());
    capture.taken = true;
  } catch (const WriteError& error) {
    capture.error = error.what();
  }
  return capture;
}

void recordSwitchLaunches() {
  auto document = readUndoSnapshot();
  if (!document) return;
  const auto scope = undoSnapshotScope(*document);
  if (!scope) return;
  const std::vector<Apps::AppInfo> opens = parseApps(JSONNumber::member(*scope, "opens"));
  if (opens.empty()) return;
  const std::vector<Apps::AppInfo> before = parseApps(JSONNumber::member(*document, "running_before"));
  // Started by the switch: one it opens that did not run before. A browser it
  // restarted with its tabs ran before under another pid, so it is not one.
  JSON launched = JSON::array();
  const auto note = [&](const Apps::AppInfo& app, std::int32_t pid) {
    launched.push_back(
        {{"name", app.name}, {"bundle_id", app.bundleID ? JSON(*app.bundleID) : JSON(nullptr)}, {"pid", pid}});
  };
  // Read off the main thread, the workspace's list may not show yet what the
  // switch just started; the process table does, for apps with a bundle.
  auto& workspace = platform::Workspace::shared();
  std::set<std::string> looked;
  for (const auto& app : opens) {
    if (!app.bundleID || app.bundleID->empty() || undoListHasApp(before, app) || !looked.insert(*app.bundleID).second)
      continue;
    for (auto pid : workspace.processesOf(*app.bundleID))
      if (!workspace.hasEnded(pid)) note(app, pid);
  }
  for (const auto& app : Apps::getRunning())
    if (app.pid && (!app.bundleID || app.bundleID->empty()) && undoListHasApp(opens, app) &&
        !undoListHasApp(before, app))
      note(app, *app.pid);
  (*document)["launched"] = launched;
  try {
    atomicWrite(*document, undoSnapshotPath());
  } catch (const WriteError& error) {
    platform::Log::shared().write(std::string("Kivora: the undo snapshot could not note the apps the switch opened: ") +
                                  error.what());
  }
}

std::optional<UndoInfo> undoInfo() {
  if (keptOversizedUndoSnapshot()) return std::nullopt;
  auto document = readUndoSnapshot();
  if (!document) return std::nullopt;
  const JSON* target = JSONNumber::member(*document, "switched_to");
  if (!target || !target->is_string()) return std::nullopt;
  UndoInfo info{target->get<std::string>(), std::nullopt};
  if (const JSON* before = JSONNumber::member(*document, "active_before"); before && before->is_string())
    info.activeBefore = before->get<std::string>();
  if (const auto scope = undoSnapshotScope(*document)) {
    if (const JSON* wifi = JSONNumber::member(*scope, "wifi"); wifi && wifi->is_boolean())
      info.switchedWiFi = wifi->get<bool>();
    const auto browsers = stringArray(JSONNumber::member(*scope, "browsers")).value_or(std::vector<std::string>{});
    const JSON* privateWindows = JSONNumber::member(*document, "private_windows");
    for (const auto& bundleID : browsers)
      if (privateWindows && privateWindows->is_object())
        if (auto count = JSONNumber::int_(JSONNumber::member(*privateWindows, bundleID)); count && *count > 0)
          info.closedPrivateWindows.push_back(BrowserTabs::browserName(bundleID));
  }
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
  auto parsed = parseDocumentAndPositions(reader);
  if (!parsed) {
    discardUndo();
    return {0, 0, text("Es gibt keinen Profilwechsel zum Rückgängigmachen.", "There is no profile switch to undo."),
            std::nullopt};
  }
  const JSON* document = &parsed->document;
  const auto scope = undoSnapshotScope(*document);
  if (!scope) {
    // Taken by an earlier version: everything it holds, as it was put back then.
    RestoreResult result = restoreDocument(*parsed, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay,
                                           false, shouldCancel, displayLayout);
    discardUndo();
    return result;
  }

  const auto browsers = stringArray(JSONNumber::member(*scope, "browsers")).value_or(std::vector<std::string>{});
  const BrowserTabs::Selection touched = std::set<std::string>(browsers.begin(), browsers.end());
  BrowserTabs::TabsMap previousTabs =
      BrowserTabs::limited(BrowserTabs::parse(JSONNumber::member(*document, "browser_tabs")), touched);
  const std::vector<SwitchLaunchedApp> launched = switchLaunchedApps(*document);

  // A browser with private windows open now is neither quit nor restarted:
  // those windows would be lost for good.
  std::set<std::string> toAsk;
  for (const auto& [bundleID, urls] : previousTabs) toAsk.insert(bundleID);
  for (const auto& started : launched)
    if (started.app.bundleID && touched->count(*started.app.bundleID)) toAsk.insert(*started.app.bundleID);
  std::set<std::string> keptOpen;
  if (!toAsk.empty()) {
    SwitchLog::step("private_windows");
    const BrowserTabs::SessionsCapture now = BrowserTabs::captureSessions(toAsk);
    for (const auto& [bundleID, count] : now.privateWindows) keptOpen.insert(bundleID);
    // A browser that shows its previous tabs already needs no restart.
    for (const auto& [bundleID, urls] : now.tabs)
      if (auto previous = previousTabs.find(bundleID); previous != previousTabs.end() && previous->second == urls)
        previousTabs.erase(previous);
  }

  // What the switch started goes, politely, as quitting does everywhere; a
  // process of that name started since then is another one and stays.
  if (!launched.empty()) {
    SwitchLog::step("quit_launched");
    auto& workspace = platform::Workspace::shared();
    for (const auto& started : launched) {
      if (started.app.bundleID && keptOpen.count(*started.app.bundleID)) continue;
      // The process table: the workspace's list, read off the main thread, may
      // not show yet what the switch just started.
      if (started.app.bundleID && !started.app.bundleID->empty()) {
        const auto pids = workspace.processesOf(*started.app.bundleID);
        if (std::find(pids.begin(), pids.end(), started.pid) != pids.end()) workspace.terminate(started.pid);
        continue;
      }
      for (const auto& running : workspace.runningApplications()) {
        if (running.processIdentifier != started.pid) continue;
        Apps::AppInfo now{
            running.localizedName.value_or(""), running.bundleIdentifier, "", {}, running.processIdentifier};
        if (isSameUndoApp(now, started.app)) workspace.terminate(running.processIdentifier);
      }
    }
  }

  std::vector<std::string> keptNames;
  for (const auto& bundleID : keptOpen) {
    keptNames.push_back(BrowserTabs::browserName(bundleID));
    previousTabs.erase(bundleID);
  }
  JSON restorable = *document;
  restorable["browser_tabs"] = tabsObject(previousTabs);
  std::set<std::string> reopened;
  for (const auto& [bundleID, urls] : previousTabs) reopened.insert(bundleID);
  restorable["browser_windows"] = windowsObject(BrowserTabs::limited(
      BrowserTabs::parseWindowPositions(JSONNumber::member(*document, "browser_windows")), reopened));
  // Apps hidden before the switch stay hidden: only those it quit come back.
  const auto hiddenBefore =
      stringArray(JSONNumber::member(*document, "hidden_apps")).value_or(std::vector<std::string>{});
  const std::vector<Apps::AppInfo> runningNow = Apps::getRunning();
  std::vector<Apps::AppInfo> apps;
  for (const auto& app : parseApps(JSONNumber::member(*document, "apps"))) {
    const bool wasHidden = std::find(hiddenBefore.begin(), hiddenBefore.end(), app.name) != hiddenBefore.end();
    if (!wasHidden || !undoListHasApp(runningNow, app)) apps.push_back(app);
  }
  restorable["apps"] = appsArray(apps);
  if (stringArray(JSONNumber::member(*scope, "system_state_keys")).value_or(std::vector<std::string>{}).empty())
    restorable.erase("system_state");
  restorable["settings"] =
      scopedSnapshotSettings(undoScopeFlag(*scope, "positions"), undoScopeFlag(*scope, "hidden"),
                             undoScopeFlag(*scope, "wallpaper"), !apps.empty(), !previousTabs.empty());

  // Never hides or quits others: the undo takes back, it does not switch.
  RestoreResult result = restoreDocument(ParsedDocument{std::move(restorable), std::move(parsed->positions)}, true,
                                         true, false, false, launchDelay, false, shouldCancel, displayLayout);
  if (!keptNames.empty()) {
    const std::string warning = privateWindowsKeptWarning(keptNames);
    result.warning = result.warning ? *result.warning + "\n" + warning : warning;
    result.incomplete = true;
  }
  discardUndo();
  return result;
}

}  // namespace Profiles
