#include <algorithm>
#include <cerrno>
#include <set>

#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Permissions.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "SystemState.h"
#include "Wallpaper.h"

namespace Profiles {

namespace {

std::string restoreNotFoundMessage(const std::string& name) {
  return Localization::text("Profil '" + name + "' nicht gefunden", "Profile '" + name + "' not found");
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string browserWarning(const std::vector<std::string>& failures) {
  const std::string names = joined(failures, ", ");
  return Localization::text(
      "Browser konnte nicht beendet oder mit den gespeicherten Tabs gestartet werden (" + names + ").",
      "Browser could not be quit or started with the saved tabs (" + names + ").");
}

std::string windowsWarning() {
  return Localization::text("Fenster wurden nicht platziert: „Kivora“ fehlt die Bedienungshilfen-Berechtigung.",
                            "Windows were not placed: “Kivora” lacks the Accessibility permission.");
}

std::string misplacedWindowName(const Apps::WindowMismatch& window, bool german) {
  if (!window.title.empty()) return window.app + (german ? " „" + window.title + "“" : " “" + window.title + "”");
  return window.app + (german ? " (Fenster " : " (window ") + std::to_string(window.window) + ")";
}

std::string misplacedWindowsWarning(const std::vector<Apps::WindowMismatch>& windows) {
  std::vector<std::string> de, en;
  for (const auto& window : windows) {
    de.push_back(misplacedWindowName(window, true));
    en.push_back(misplacedWindowName(window, false));
  }
  const std::string count = std::to_string(windows.size());
  if (windows.size() == 1)
    return Localization::text("1 Fenster hat seinen gespeicherten Rahmen nicht angenommen: " + de[0] + ".",
                              "1 window did not take its saved frame: " + en[0] + ".");
  return Localization::text(
      count + " Fenster haben ihren gespeicherten Rahmen nicht angenommen: " + joined(de, ", ") + ".",
      count + " windows did not take their saved frame: " + joined(en, ", ") + ".");
}

bool anyWindows(const std::vector<Apps::AppInfo>& apps) {
  return std::any_of(apps.begin(), apps.end(), [](const Apps::AppInfo& app) { return !app.windows.empty(); });
}

std::string stacksWarning() {
  return Localization::text(
      "Symbolpositionen nicht wiederhergestellt: Der Schreibtisch verwendet Stapel (Finder: Darstellung › Stapel "
      "verwenden).",
      "Icon positions were not restored: the desktop uses Stacks (Finder: View › Use Stacks).");
}

std::string currentSpaceOnlyWarning() {
  return Localization::text(
      "Hintergrundbild nur für den aktuellen Space gesetzt; die anderen Spaces behalten ihr bisheriges.",
      "Desktop picture set for the current Space only; other Spaces keep theirs.");
}

std::string displayWarning() {
  return Localization::text("Bildschirm-Anordnung weicht ab \u2013 Symbolpositionen passen evtl. nicht.",
                            "Display arrangement differs \u2013 icon positions may not match.");
}

// The string elements of "hidden"; anything else in it is ignored.
std::set<std::string> hiddenNames(const JSON& document) {
  std::set<std::string> names;
  const JSON* hidden = JSONNumber::member(document, "hidden");
  if (hidden && hidden->is_array())
    for (const auto& element : *hidden)
      if (element.is_string()) names.insert(element.get<std::string>());
  return names;
}

// Items that are there now but not in the stored list become visible. The
// counts are of the items that had to change. A desktop folder that cannot be
// listed is named, never taken for an empty one.
struct VisibilityOutcome {
  DesktopIcons::Counts counts;
  std::optional<std::string> refused;
};

VisibilityOutcome restoreVisibility(const std::set<std::string>& hidden) {
  int error = 0;
  const auto items = DesktopIcons::readAllItems(&error);
  if (!items && error != ENOENT) {
    SwitchLog::count("desktop_unlistable", 1);
    if (error == EPERM) return {{}, Permissions::folderRefusedMessage("Desktop")};
    return {
        {},
        Localization::text("Ausgeblendete Objekte nicht wiederhergestellt: der Schreibtisch-Ordner ist nicht lesbar.",
                           "Hidden items were not restored: the Desktop folder cannot be read.")};
  }
  const auto listed = items.value_or(std::vector<DesktopIcons::DesktopItem>{});
  std::vector<DesktopIcons::VisibilityWish> wishes;
  for (const auto& item : listed) wishes.push_back({item.name, hidden.count(item.name) > 0});
  // Wishes fulfilled already count as successes there; nothing was done for them.
  const auto fulfilled = static_cast<int>(wishes.size() - DesktopIcons::visibilityChanges(wishes, listed).size());
  const auto counts = DesktopIcons::applyVisibility(wishes);
  return {{std::max(0, counts.success - fulfilled), counts.failed}, std::nullopt};
}

// Older profiles store a single picture as a plain string.
std::vector<std::string> storedPictures(const JSON* wallpaper) {
  if (auto pictures = stringArray(wallpaper); pictures && !pictures->empty()) return *pictures;
  if (wallpaper && wallpaper->is_string() && !wallpaper->get_ref<const std::string&>().empty())
    return {wallpaper->get<std::string>()};
  return {};
}

// Older profiles kept browser windows only in the application records.
BrowserTabs::WindowFramesMap browserWindows(const JSON& document, const std::vector<Apps::AppInfo>& apps,
                                            const BrowserTabs::TabsMap& tabs, const BrowserTabs::Selection& selection) {
  auto windows = BrowserTabs::limited(
      BrowserTabs::parseWindowPositions(JSONNumber::member(document, "browser_windows")), selection);
  if (!windows.empty()) return windows;
  for (const auto& app : apps)
    if (app.bundleID && tabs.count(*app.bundleID) && !app.windows.empty()) windows[*app.bundleID] = app.windows;
  return windows;
}

}  // namespace

RestorePlan restorePlan(const JSON& settings, bool includeWallpaper, bool includeApps, bool iconsOnly) {
  auto on = [&](const char* key) { return flag(settings, key, true); };
  RestorePlan plan;
  plan.positions = on("restore_positions");
  plan.hiddenItems = on("capture_hidden");
  if (!iconsOnly) {
    plan.wallpaper = includeWallpaper && on("restore_wallpaper");
    plan.apps = includeApps && on("restore_apps");
    plan.browserTabs = includeApps && on("restore_browser_tabs");
  }
  return plan;
}

std::vector<Apps::AppInfo> appsForGeneralLaunch(const std::vector<Apps::AppInfo>& apps,
                                                const BrowserTabs::TabsMap& browserTabs) {
  std::vector<Apps::AppInfo> general;
  for (const auto& app : apps)
    if (!app.bundleID || !browserTabs.count(*app.bundleID)) general.push_back(app);
  return general;
}

std::vector<Apps::AppInfo> appsToKeep(const std::vector<Apps::AppInfo>& profileApps,
                                      const BrowserTabs::TabsMap& browserTabs) {
  std::vector<Apps::AppInfo> keep = profileApps;
  for (const auto& [bundleID, urls] : browserTabs) keep.push_back({"", bundleID, "", {}, std::nullopt});
  return keep;
}

RestoreResult restore(const std::string& name, bool includeWallpaper, bool includeApps, bool hideOthers,
                      bool quitOthers, double launchDelay, bool iconsOnly, const std::function<bool()>& shouldCancel,
                      const std::vector<Displays::Frame>& displayLayout) {
  const auto loaded = loadWithPositions(name);
  if (!loaded) return {0, 0, restoreNotFoundMessage(name), std::nullopt};
  return restoreDocument(*loaded, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay, iconsOnly,
                         shouldCancel, displayLayout);
}

// The browser selection and the saved tabs of a document, limited to the selection.
struct RestorableDocumentTabs {
  BrowserTabs::Selection selection;
  BrowserTabs::TabsMap tabs;
};

static RestorableDocumentTabs restorableDocumentTabs(const JSON& document, const JSON& settings,
                                                     const std::vector<Apps::AppInfo>& apps) {
  std::set<std::string> bundleIDs;
  for (const auto& app : apps)
    if (app.bundleID) bundleIDs.insert(*app.bundleID);
  RestorableDocumentTabs result;
  result.selection =
      BrowserTabs::selectedBrowsers(stringArray(JSONNumber::member(settings, "included_apps")), bundleIDs);
  result.tabs =
      BrowserTabs::limited(BrowserTabs::parse(JSONNumber::member(document, "browser_tabs")), result.selection);
  return result;
}

static JSON restorableDocumentSettings(const JSON& document) {
  const JSON* stored = JSONNumber::member(document, "settings");
  return stored && stored->is_object() ? *stored : JSON::object();
}

SwitchScope switchScope(const JSON& document, const RestoreRequest& request) {
  const JSON settings = restorableDocumentSettings(document);
  const RestorePlan plan = restorePlan(settings, request.includeWallpaper, request.includeApps, request.iconsOnly);
  const std::vector<Apps::AppInfo> apps = parseApps(JSONNumber::member(document, "apps"));
  const RestorableDocumentTabs tabs = restorableDocumentTabs(document, settings, apps);

  SwitchScope scope;
  scope.positions = plan.positions;
  scope.hiddenItems = plan.hiddenItems;
  scope.wallpaper =
      plan.wallpaper && (!storedPictures(JSONNumber::member(document, "wallpaper")).empty() ||
                         !Wallpaper::storedScreenPictures(JSONNumber::member(document, "wallpaper_screens")).empty());
  std::vector<Apps::AppInfo> general =
      appsForGeneralLaunch(apps, plan.browserTabs ? tabs.tabs : BrowserTabs::TabsMap{});
  scope.launchesApps = plan.apps && !general.empty();
  if (scope.launchesApps) scope.opens = general;
  if (plan.browserTabs)
    for (const auto& [bundleID, urls] : tabs.tabs) {
      scope.browsers.insert(bundleID);
      scope.opens.push_back({BrowserTabs::browserName(bundleID), bundleID, "", {}, std::nullopt});
    }
  if (!request.iconsOnly) {
    scope.hidesOrQuitsOthers = request.hideOthers || request.quitOthers;
    const JSON* state = JSONNumber::member(document, "system_state");
    if (state && state->is_object())
      for (const auto& [key, value] : state->items()) scope.systemStateKeys.push_back(key);
  }
  return scope;
}

namespace {

RestoreResult restoreWithPositions(const JSON& document, const PositionMap* parsedPositions, bool includeWallpaper,
                                   bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                                   bool iconsOnly, const std::function<bool()>& shouldCancel,
                                   const std::vector<Displays::Frame>& displayLayout);

}  // namespace

RestoreResult restoreDocument(const JSON& document, bool includeWallpaper, bool includeApps, bool hideOthers,
                              bool quitOthers, double launchDelay, bool iconsOnly,
                              const std::function<bool()>& shouldCancel,
                              const std::vector<Displays::Frame>& displayLayout) {
  return restoreWithPositions(document, nullptr, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay,
                              iconsOnly, shouldCancel, displayLayout);
}

RestoreResult restoreDocument(const ParsedDocument& parsed, bool includeWallpaper, bool includeApps, bool hideOthers,
                              bool quitOthers, double launchDelay, bool iconsOnly,
                              const std::function<bool()>& shouldCancel,
                              const std::vector<Displays::Frame>& displayLayout) {
  return restoreWithPositions(parsed.document, &parsed.positions, includeWallpaper, includeApps, hideOthers, quitOthers,
                              launchDelay, iconsOnly, shouldCancel, displayLayout);
}

namespace {

RestoreResult restoreWithPositions(const JSON& document, const PositionMap* parsedPositions, bool includeWallpaper,
                                   bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                                   bool iconsOnly, const std::function<bool()>& shouldCancel,
                                   const std::vector<Displays::Frame>& displayLayout) {
  const std::set<std::string> hidden = hiddenNames(document);
  const JSON settings = restorableDocumentSettings(document);
  const RestorePlan plan = restorePlan(settings, includeWallpaper, includeApps, iconsOnly);
  const std::vector<Apps::AppInfo> apps = parseApps(JSONNumber::member(document, "apps"));
  // Needed also without the browser restore: browsers with saved tabs are spared below.
  const auto [selection, tabs] = restorableDocumentTabs(document, settings, apps);

  std::vector<std::string> warnings;
  // What was put back and what was not, for the outcome.
  bool anyDone = false, anyFailed = false;
  std::vector<Apps::AppInfo> generalApps;
  if (plan.browserTabs) {
    SwitchLog::step("browser_tabs");
    auto windows = browserWindows(document, apps, tabs, selection);
    generalApps = appsForGeneralLaunch(apps, tabs);
    auto outcome = BrowserTabs::restore(tabs, windows, shouldCancel);
    if (outcome.unchanged > 0) SwitchLog::count("browsers_unchanged", outcome.unchanged);
    if (!outcome.failures.empty()) warnings.push_back(browserWarning(outcome.failures));
    anyDone |= outcome.restoredTabs > 0;
    anyFailed |= !outcome.failures.empty();
  } else {
    generalApps = appsForGeneralLaunch(apps, {});
  }

  if (plan.hiddenItems) {
    SwitchLog::step("hidden_items");
    const auto outcome = restoreVisibility(hidden);
    anyDone |= outcome.counts.success > 0;
    anyFailed |= outcome.counts.failed > 0;
    if (outcome.refused) {
      warnings.push_back(*outcome.refused);
      anyFailed = true;
    }
  }

  // Under a sorting arrangement the Finder keeps its own places, so a view
  // that ends the sort goes first and the icons placed after it stick.
  const JSON* storedState = JSONNumber::member(document, "system_state");
  const JSON* desktopView =
      storedState && storedState->is_object() ? JSONNumber::member(*storedState, "desktop_view") : nullptr;
  const bool viewFirst = !iconsOnly && plan.positions && desktopView;
  if (viewFirst) SystemState::restore(JSON{{"desktop_view", *desktopView}});

  RestoreResult result;
  // Read while the document was parsed, or here.
  PositionMap positionsReadHere;
  if (plan.positions && !parsedPositions) positionsReadHere = parsePositions(JSONNumber::member(document, "positions"));
  const PositionMap& positions = parsedPositions ? *parsedPositions : positionsReadHere;
  if (plan.positions && !positions.empty() && DesktopIcons::desktopUsesStacks()) {
    // The Finder groups the icons: every move would be taken and change nothing.
    SwitchLog::step("icons");
    SwitchLog::note(JSON{{"icons", "not_placed"}, {"reason", "stacks"}});
    warnings.push_back(stacksWarning());
    anyFailed = true;
  } else if (plan.positions) {
    SwitchLog::step("icons");
    auto counts = DesktopIcons::setPositions(positions, shouldCancel);
    result.success = counts.success;
    result.failed = counts.failed;
    SwitchLog::count("placed", counts.success);
    SwitchLog::count("failed", counts.failed);
    anyDone |= counts.success > 0;
    anyFailed |= counts.failed > 0;
  }

  if (plan.wallpaper) {
    const auto pictures = storedPictures(JSONNumber::member(document, "wallpaper"));
    const auto byScreen = Wallpaper::storedScreenPictures(JSONNumber::member(document, "wallpaper_screens"));
    if (!pictures.empty() || !byScreen.empty()) {
      SwitchLog::step("wallpaper");
      const bool set = Wallpaper::restore(pictures, byScreen, displayLayout);
      anyDone |= set;
      anyFailed |= !set;
      // No call reaches the other Spaces: they keep what they show, and the result says so.
      if (const std::int64_t others = set ? Wallpaper::otherSpaces(displayLayout) : 0; others > 0) {
        SwitchLog::note(JSON{{"wallpaper", "current_space_only"}, {"other_spaces", others}});
        warnings.push_back(currentSpaceOnlyWarning());
      }
    }
  }
  if (plan.apps && !generalApps.empty()) {
    SwitchLog::step("apps");
    // A window goes with its screen where that screen is attached elsewhere now.
    Apps::followScreens(generalApps, Displays::storedLayout(JSONNumber::member(document, "display_layout")),
                        displayLayout);
    std::vector<Apps::WindowMismatch> misplaced;
    // The apps started, not the apps asked for: those already running are only shown.
    SwitchLog::count("launched", Apps::launch(generalApps, launchDelay, shouldCancel, &misplaced));
    anyDone = true;
    if (anyWindows(generalApps) && !Apps::windowsAccessible()) {
      warnings.push_back(windowsWarning());
      anyFailed = true;
      // Checked before any script ran, so no run tells the log why.
      SwitchLog::fail({Shell::Cause::accessibilityMissing, std::nullopt, ""});
    } else if (!misplaced.empty()) {
      result.windowsMisplaced = static_cast<std::int64_t>(misplaced.size());
      SwitchLog::count("windows_misplaced", result.windowsMisplaced);
      warnings.push_back(misplacedWindowsWarning(misplaced));
      anyFailed = true;
    }
  }

  if (!iconsOnly) {
    SwitchLog::step("other_apps_and_system_state");
    const auto keep = appsToKeep(apps, tabs);
    // Quitting wins over hiding.
    if (quitOthers) Apps::quitOthers(keep);
    else if (hideOthers) Apps::hideOthers(keep);
    if (storedState && storedState->is_object()) {
      JSON rest = *storedState;
      if (viewFirst) rest.erase("desktop_view");
      SystemState::restore(rest);
      anyDone |= !storedState->empty();
    }
  }

  const auto layout = Displays::storedLayout(JSONNumber::member(document, "display_layout"));
  if (plan.positions && !layout.empty() && !Displays::layoutsMatch(layout, displayLayout))
    warnings.push_back(displayWarning());

  if (!warnings.empty()) result.warning = joined(warnings, "\n");
  result.incomplete = anyFailed;
  result.nothingRestored = anyFailed && !anyDone;
  return result;
}

}  // namespace

std::optional<std::string> profileForLayout(const std::vector<Displays::Frame>& layout,
                                            const std::vector<std::string>& preferred) {
  std::vector<std::string> order;
  for (const auto& name : preferred)
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  for (const auto& summary : list())
    if (std::find(order.begin(), order.end(), summary.name) == order.end()) order.push_back(summary.name);
  for (const auto& name : order) {
    auto document = load(name);
    if (!document) continue;
    // A profile without a stored arrangement fits no arrangement in particular.
    const auto stored = Displays::storedLayout(JSONNumber::member(*document, "display_layout"));
    if (!stored.empty() && !layout.empty() && Displays::layoutsMatch(stored, layout)) return name;
  }
  return std::nullopt;
}

}  // namespace Profiles
