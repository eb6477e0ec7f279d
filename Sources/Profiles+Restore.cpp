#include <algorithm>
#include <set>

#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "SystemState.h"
#include "Wallpaper.h"

namespace Profiles {

namespace {

std::string notFoundMessage(const std::string& name) {
  return Localization::text("Profil '" + name + "' nicht gefunden", "Profile '" + name + "' not found");
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::string browserWarning(const std::vector<std::string>& failures) {
  const std::string names = joined(failures, ", ");
  return Localization::text("Browser konnte nicht beendet oder mit den gespeicherten Tabs gestartet werden (" +
                                names + ").",
                            "Browser could not be quit or started with the saved tabs (" + names + ").");
}

std::string windowsWarning() {
  return Localization::text("Fenster wurden nicht platziert: „Kivora“ fehlt die Bedienungshilfen-Berechtigung.",
                            "Windows were not placed: “Kivora” lacks the Accessibility permission.");
}

bool anyWindows(const std::vector<Apps::AppInfo>& apps) {
  return std::any_of(apps.begin(), apps.end(), [](const Apps::AppInfo& app) { return !app.windows.empty(); });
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

// Items that are there now but not in the stored list become visible.
void restoreVisibility(const std::set<std::string>& hidden) {
  std::vector<DesktopIcons::VisibilityWish> wishes;
  for (const auto& item : DesktopIcons::getAllItems()) wishes.push_back({item.name, hidden.count(item.name) > 0});
  DesktopIcons::applyVisibility(wishes);
}

// Older profiles store a single picture as a plain string.
void restoreWallpaper(const JSON* wallpaper) {
  if (auto pictures = stringArray(wallpaper); pictures && !pictures->empty()) Wallpaper::set(*pictures);
  else if (wallpaper && wallpaper->is_string() && !wallpaper->get_ref<const std::string&>().empty())
    Wallpaper::set({wallpaper->get<std::string>()});
}

// Older profiles kept browser windows only in the application records.
BrowserTabs::WindowFramesMap browserWindows(const JSON& document, const std::vector<Apps::AppInfo>& apps,
                                            const BrowserTabs::TabsMap& tabs,
                                            const BrowserTabs::Selection& selection) {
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
  const auto loaded = load(name);
  if (!loaded) return {0, 0, notFoundMessage(name), std::nullopt};
  return restoreDocument(*loaded, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay, iconsOnly,
                         shouldCancel, displayLayout);
}

RestoreResult restoreDocument(const JSON& document, bool includeWallpaper, bool includeApps, bool hideOthers,
                              bool quitOthers, double launchDelay, bool iconsOnly,
                              const std::function<bool()>& shouldCancel,
                              const std::vector<Displays::Frame>& displayLayout) {
  const std::set<std::string> hidden = hiddenNames(document);
  const JSON* storedSettings = JSONNumber::member(document, "settings");
  const JSON settings = storedSettings && storedSettings->is_object() ? *storedSettings : JSON::object();
  const RestorePlan plan = restorePlan(settings, includeWallpaper, includeApps, iconsOnly);
  const std::vector<Apps::AppInfo> apps = parseApps(JSONNumber::member(document, "apps"));

  std::set<std::string> bundleIDs;
  for (const auto& app : apps)
    if (app.bundleID) bundleIDs.insert(*app.bundleID);
  const BrowserTabs::Selection selection =
      BrowserTabs::selectedBrowsers(stringArray(JSONNumber::member(settings, "included_apps")), bundleIDs);
  // Needed also without the browser restore: browsers with saved tabs are spared below.
  const BrowserTabs::TabsMap tabs =
      BrowserTabs::limited(BrowserTabs::parse(JSONNumber::member(document, "browser_tabs")), selection);

  std::vector<std::string> warnings;
  std::vector<Apps::AppInfo> generalApps;
  if (plan.browserTabs) {
    SwitchLog::step("browser_tabs");
    auto windows = browserWindows(document, apps, tabs, selection);
    generalApps = appsForGeneralLaunch(apps, tabs);
    auto outcome = BrowserTabs::restore(tabs, windows, shouldCancel);
    if (outcome.unchanged > 0) SwitchLog::count("browsers_unchanged", outcome.unchanged);
    if (!outcome.failures.empty()) warnings.push_back(browserWarning(outcome.failures));
  } else {
    generalApps = appsForGeneralLaunch(apps, {});
  }

  if (plan.hiddenItems) {
    SwitchLog::step("hidden_items");
    restoreVisibility(hidden);
  }

  // Under a sorting arrangement the Finder keeps its own places, so a view
  // that ends the sort goes first and the icons placed after it stick.
  const JSON* storedState = JSONNumber::member(document, "system_state");
  const JSON* desktopView = storedState && storedState->is_object() ? JSONNumber::member(*storedState, "desktop_view")
                                                                    : nullptr;
  const bool viewFirst = !iconsOnly && plan.positions && desktopView;
  if (viewFirst) SystemState::restore(JSON{{"desktop_view", *desktopView}});

  RestoreResult result;
  if (plan.positions) {
    SwitchLog::step("icons");
    auto counts = DesktopIcons::setPositions(parsePositions(JSONNumber::member(document, "positions")), shouldCancel);
    result.success = counts.success;
    result.failed = counts.failed;
    SwitchLog::count("placed", counts.success);
    SwitchLog::count("failed", counts.failed);
  }

  if (plan.wallpaper) {
    SwitchLog::step("wallpaper");
    restoreWallpaper(JSONNumber::member(document, "wallpaper"));
  }
  if (plan.apps && !generalApps.empty()) {
    SwitchLog::step("apps");
    SwitchLog::count("launched", static_cast<std::int64_t>(generalApps.size()));
    Apps::launch(generalApps, launchDelay, shouldCancel);
    if (anyWindows(generalApps) && !Apps::windowsAccessible()) warnings.push_back(windowsWarning());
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
    }
  }

  const auto layout = JSONNumber::intDicts(JSONNumber::member(document, "display_layout"), JSONNumber::frameKeys());
  if (plan.positions && !layout.empty() && !Displays::layoutsMatch(layout, displayLayout))
    warnings.push_back(displayWarning());

  if (!warnings.empty()) result.warning = joined(warnings, "\n");
  return result;
}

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
    const auto stored = JSONNumber::intDicts(JSONNumber::member(*document, "display_layout"), JSONNumber::frameKeys());
    if (!stored.empty() && !layout.empty() && Displays::layoutsMatch(stored, layout)) return name;
  }
  return std::nullopt;
}

}  // namespace Profiles
