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

std::string saveInvalidNameMessage() {
  return Localization::text(
      "Ungültiger Profilname. Erlaubt sind Buchstaben, Zahlen, Leerzeichen, - und _ (nicht am Anfang).",
      "Invalid profile name. Only letters, numbers, spaces, - and _ (not at the start) are allowed.");
}

std::string nothingToSaveMessage() {
  return Localization::text("Keine Daten zum Speichern gefunden", "No data found to save");
}

SaveResult saveFailure(std::string message) { return {0, std::nullopt, std::move(message), {}, {}}; }

// The bundle identifiers of the running applications the user chose by name.
std::set<std::string> chosenBundleIDs(const std::vector<std::string>& includedApps) {
  const std::set<std::string> chosen(includedApps.begin(), includedApps.end());
  std::set<std::string> bundleIDs;
  for (const auto& app : Apps::getRunning())
    if (app.bundleID && chosen.count(app.name)) bundleIDs.insert(*app.bundleID);
  return bundleIDs;
}

// With an explicit choice every running application outside it is excluded
// and the configured exclusions do not apply.
std::set<std::string> captureExclusions(const SaveOptions& options, const std::vector<std::string>& appExclusions) {
  if (!options.includedApps) return {appExclusions.begin(), appExclusions.end()};
  const std::set<std::string> chosen(options.includedApps->begin(), options.includedApps->end());
  std::set<std::string> excluded;
  for (const auto& app : Apps::getRunning())
    if (!chosen.count(app.name)) excluded.insert(app.name);
  return excluded;
}

}  // namespace

JSON positionsObject(const PositionMap& positions) {
  JSON object = JSON::object();
  for (const auto& [name, position] : positions) object[name] = {{"x", position.x}, {"y", position.y}};
  return object;
}

JSON layoutArray(const std::vector<Displays::Frame>& layout) { return Displays::layoutJSON(layout); }

JSON appsArray(const std::vector<Apps::AppInfo>& apps) {
  JSON records = JSON::array();
  for (const auto& app : apps) records.push_back(appObject(app));
  return records;
}

JSON tabsObject(const BrowserTabs::TabsMap& tabs) {
  JSON object = JSON::object();
  for (const auto& [bundleID, urls] : tabs) object[bundleID] = urls;
  return object;
}

JSON windowsObject(const BrowserTabs::WindowFramesMap& windows) {
  JSON object = JSON::object();
  for (const auto& [bundleID, frames] : windows) {
    JSON list = JSON::array();
    for (const auto& frame : frames) list.push_back(frameObject(frame));
    object[bundleID] = std::move(list);
  }
  return object;
}

SaveResult save(const std::string& name, const std::vector<std::string>& appExclusions, const SaveOptions& options,
                bool overwrite, const std::vector<Displays::Frame>& displayLayout) {
  auto valid = validatedName(name);
  if (!valid) return saveFailure(saveInvalidNameMessage());
  const std::string target = *profilePath(*valid);

  std::optional<JSON> previous;
  if (overwrite) previous = load(*valid);
  else if (exists(*valid)) return saveFailure(existsMessage(*valid));

  // Absent when the capture failed, which an empty desktop is not.
  const std::optional<PositionMap> positions =
      options.withPositions ? DesktopIcons::readPositions() : std::optional(PositionMap{});
  int hiddenError = 0;
  const std::optional<std::vector<std::string>> hidden =
      options.withHidden ? DesktopIcons::readHiddenItems(&hiddenError) : std::optional(std::vector<std::string>{});
  const std::optional<std::vector<std::string>> wallpaper =
      options.withWallpaper ? Wallpaper::read() : std::optional(std::vector<std::string>{});
  // Beside the pictures in System Events' order, each screen's by its identity.
  const std::vector<Wallpaper::ScreenPicture> screenPictures =
      options.withWallpaper ? Wallpaper::readByScreen(displayLayout) : std::vector<Wallpaper::ScreenPicture>{};
  // Taken before any browser is asked, so a browser busy with its script still counts as running.
  const std::set<std::string> running = BrowserTabs::runningBundleIDs();

  const std::set<std::string> bundleIDs =
      options.includedApps ? chosenBundleIDs(*options.includedApps) : std::set<std::string>{};
  const BrowserTabs::Selection selection = BrowserTabs::selectedBrowsers(options.includedApps, bundleIDs);

  // One window listing for the browsers' frames and the apps' windows.
  std::optional<std::optional<Apps::ShownByPID>> listing;
  auto windowListing = [&]() -> const std::optional<Apps::ShownByPID>& {
    if (!listing) listing = Apps::readWindowListing();
    return *listing;
  };

  BrowserTabs::TabsMap tabs;
  BrowserTabs::WindowFramesMap windows;
  if (options.withBrowserTabs) {
    tabs = BrowserTabs::capture(selection);
    windows = BrowserTabs::windowPositions(Apps::framesOf(windowListing().value_or(Apps::ShownByPID{})), selection);
  }

  const JSON layout = layoutArray(displayLayout);
  const JSON systemState = SystemState::capture(options.systemStateKeys);
  std::vector<Apps::AppInfo> apps;
  if (options.withApps) {
    const auto exclusions = captureExclusions(options, appExclusions);
    apps = listing ? Apps::capture(exclusions, *listing) : Apps::capture(exclusions);
    for (auto& app : apps) app.windowScreens = Apps::screensOfWindows(app.windows, displayLayout);
  }

  // On an overwrite a part whose capture failed keeps what the profile stored.
  const JSON noDocument = JSON::object();
  const JSON& old = previous ? *previous : noDocument;
  std::vector<std::string> keptParts;
  auto capturedOrStored = [&](const char* key, bool captured, JSON fresh, std::string part) {
    const JSON* stored = JSONNumber::member(old, key);
    if (captured || !stored) return fresh;
    keptParts.push_back(std::move(part));
    return *stored;
  };
  const JSON positionsJSON =
      capturedOrStored("positions", positions.has_value(), positionsObject(positions.value_or(PositionMap{})),
                       Localization::text("Symbolpositionen", "icon positions"));
  const JSON hiddenJSON = capturedOrStored("hidden", hidden.has_value(), hidden.value_or(std::vector<std::string>{}),
                                           Localization::text("ausgeblendete Objekte", "hidden items"));
  const JSON wallpaperJSON =
      capturedOrStored("wallpaper", wallpaper.has_value(), wallpaper.value_or(std::vector<std::string>{}),
                       Localization::text("Hintergrundbild", "wallpaper"));

  // Window frames and the display layout alone are not worth a profile.
  if (positionsJSON.empty() && hiddenJSON.empty() && wallpaperJSON.empty() && apps.empty() && tabs.empty() &&
      systemState.empty())
    return saveFailure(nothingToSaveMessage());

  // Only a running browser that gave nothing now keeps what it had.
  const JSON oldTabs =
      tabsObject(BrowserTabs::limited(BrowserTabs::parse(JSONNumber::member(old, "browser_tabs")), selection));
  auto mergedTabs = BrowserTabs::tabsForSave(tabs, &oldTabs, options.withBrowserTabs, running);
  const JSON oldWindows = windowsObject(
      BrowserTabs::limited(BrowserTabs::parseWindowPositions(JSONNumber::member(old, "browser_windows")), selection));
  auto mergedWindows = BrowserTabs::windowPositionsForSave(windows, &oldWindows, options.withBrowserTabs, running);

  // A desktop folder the app may not list is named. A new profile then stores
  // no hidden items at all, so its restore leaves the hidden flags alone
  // instead of showing every item.
  std::vector<std::string> notes;
  SaveOptions stored = options;
  if (!hidden && hiddenError != ENOENT) {
    notes.push_back(hiddenError == EPERM ? Permissions::folderRefusedMessage("Desktop")
                                         : Localization::text("Der Schreibtisch-Ordner ist nicht lesbar.",
                                                              "The Desktop folder cannot be read."));
    if (!JSONNumber::member(old, "hidden")) stored.withHidden = false;
  }

  auto members = [](const JSON& value) { return value.is_structured() ? value.size() : 0; };
  const auto count = static_cast<std::int64_t>(members(positionsJSON) + members(hiddenJSON));
  JSON document = JSON::object();
  document["profile"] = *valid;
  document["saved_at"] = currentTimestamp();
  document["icon_count"] = count;
  document["positions"] = positionsJSON;
  document["hidden"] = hiddenJSON;
  document["wallpaper"] = wallpaperJSON;
  if (!screenPictures.empty()) document["wallpaper_screens"] = Wallpaper::screenPicturesJSON(screenPictures);
  else if (const JSON* kept = JSONNumber::member(old, "wallpaper_screens"); kept && !wallpaper)
    document["wallpaper_screens"] = *kept;
  document["apps"] = appsArray(apps);
  document["browser_tabs"] = tabsObject(mergedTabs.tabs);
  document["browser_windows"] = windowsObject(mergedWindows);
  document["system_state"] = systemState;
  document["display_layout"] = layout;
  document["settings"] = settingsObject(stored, options.includedApps);

  try {
    if (overwrite) atomicWrite(document, target);
    // A profile that appeared while the capture ran is not ours to replace.
    else if (!atomicWriteNoReplace(document, target)) return saveFailure(existsMessage(*valid));
  } catch (const WriteError& error) {
    return saveFailure(error.what());
  }
  const bool windowsUnreadable = !apps.empty() && !Apps::windowsAccessible();
  if (windowsUnreadable) SwitchLog::fail({Shell::Cause::accessibilityMissing, std::nullopt, ""});
  return {
      count,           target, std::nullopt, std::move(mergedTabs.preserved), std::move(keptParts), windowsUnreadable,
      std::move(notes)};
}

}  // namespace Profiles
