#include <algorithm>
#include <map>
#include <set>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/UUID.h"
#include "Profiles.h"
#include "SystemState.h"

namespace Profiles {

namespace {

std::string notFoundMessage(const std::string& oldName) {
  return Localization::text("Profil '" + oldName + "' nicht gefunden.", "Profile '" + oldName + "' not found.");
}

std::string invalidNameMessage() { return Localization::text("Ungültiger Profilname.", "Invalid profile name."); }

enum class Change { sameFile, caseOnlyRename, newFile };

std::vector<std::string> withoutRepeats(const std::vector<std::string>& names) {
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const auto& name : names)
    if (seen.insert(name).second) unique.push_back(name);
  return unique;
}

// The records of "apps" when it is an array of objects, else none.
std::vector<JSON> storedRecords(const JSON& document) {
  const JSON* apps = JSONNumber::member(document, "apps");
  if (!apps || !apps->is_array()) return {};
  if (!std::all_of(apps->begin(), apps->end(), [](const JSON& record) { return record.is_object(); })) return {};
  return {apps->begin(), apps->end()};
}

const std::string* recordName(const JSON& record) { return JSONNumber::string_(JSONNumber::member(record, "name")); }

// The chosen applications' records: stored ones as they are, missing ones
// captured now, the rest dropped.
JSON chosenAppRecords(const std::vector<JSON>& stored, const std::vector<std::string>& chosen) {
  std::map<std::string, JSON> byName;
  for (const auto& record : stored)
    if (const std::string* name = recordName(record)) byName[*name] = record;

  std::set<std::string> missing;
  for (const auto& name : chosen)
    if (!byName.count(name)) missing.insert(name);
  std::map<std::string, JSON> captured;
  if (!missing.empty())
    for (const auto& app : Apps::capture({}))
      if (missing.count(app.name)) captured[app.name] = appObject(app);

  JSON records = JSON::array();
  for (const auto& name : chosen) {
    if (auto it = byName.find(name); it != byName.end()) records.push_back(it->second);
    else if (auto fresh = captured.find(name); fresh != captured.end()) records.push_back(fresh->second);
  }
  return records;
}

std::vector<std::string> storedAppNames(const std::vector<JSON>& stored) {
  std::vector<std::string> names;
  for (const auto& record : stored)
    if (const std::string* name = recordName(record)) names.push_back(*name);
  return names;
}

template <class Map>
void addMissing(Map& map, const Map& additions) {
  for (const auto& [key, value] : additions) map.emplace(key, value);
}

// Tabs and frames of the browsers the edit newly selects; stored entries stay as they were.
void mergeBrowserMaps(JSON& document, const JSON& previous, const SaveOptions& options,
                      const std::optional<std::vector<std::string>>& chosen) {
  BrowserTabs::Selection selection;
  if (chosen) {
    std::set<std::string> bundleIDs;
    for (const auto& app : parseApps(JSONNumber::member(document, "apps")))
      if (app.bundleID) bundleIDs.insert(*app.bundleID);
    selection = BrowserTabs::selectedBrowsers(chosen, bundleIDs);
  }
  auto tabs = BrowserTabs::limited(BrowserTabs::parse(JSONNumber::member(previous, "browser_tabs")), selection);
  auto windows = BrowserTabs::parseWindowPositions(JSONNumber::member(previous, "browser_windows"));

  if (selection) {
    windows = BrowserTabs::limited(std::move(windows), selection);
    std::set<std::string> newlySelected;
    for (const auto& bundleID : *selection)
      if (!tabs.count(bundleID)) newlySelected.insert(bundleID);
    if (options.withBrowserTabs && !newlySelected.empty()) {
      addMissing(tabs, BrowserTabs::capture(newlySelected));
      addMissing(windows, BrowserTabs::captureWindowPositions(newlySelected));
    }
  } else if (options.withBrowserTabs && tabs.empty()) {
    tabs = BrowserTabs::capture(std::nullopt);
    windows = BrowserTabs::captureWindowPositions(std::nullopt);
  }
  document["browser_tabs"] = tabsObject(tabs);
  document["browser_windows"] = windowsObject(windows);
}

constexpr std::string_view caseRenamePrefix = ".rename-";

// The detour by a temporary name makes the volume record the new letter case.
std::optional<std::string> renameCaseOnly(const std::string& from, const std::string& to) {
  auto& fileSystem = platform::FileSystem::shared();
  const std::string temporary =
      Paths::profilesDir() + "/" + std::string(caseRenamePrefix) + platform::randomUUID() + ".json";
  if (auto error = fileSystem.move(from, temporary)) return error;
  auto error = fileSystem.move(temporary, to);
  // Back under its old name the profile stays listed; only if that fails too
  // is it left under the temporary name, which the listing skips.
  if (error) fileSystem.move(temporary, from);
  return error;
}

}  // namespace

std::vector<std::string> recoverInterruptedRenames() {
  auto& fileSystem = platform::FileSystem::shared();
  const std::string folder = Paths::profilesDir();
  std::vector<std::string> recovered;
  auto entries = fileSystem.list(folder);
  if (!entries) return recovered;
  for (const auto& entry : *entries) {
    if (!entry.starts_with(caseRenamePrefix) || !entry.ends_with(".json")) continue;
    const std::string path = folder + "/" + entry;
    auto text = fileSystem.read(path, maxDocumentBytes);
    auto document = text ? parseDocument(*text) : std::nullopt;
    const JSON* stored = document ? JSONNumber::member(*document, "profile") : nullptr;
    auto name = stored && stored->is_string() ? validatedName(stored->get<std::string>()) : std::nullopt;
    // Without a name of its own there is nothing sure to give it back under; it stays.
    if (!name) continue;
    for (int next = 2; next < 1000; ++next) {
      auto target = profilePath(*name);
      if (target && !fileSystem.fileExists(*target) && !fileSystem.moveNoReplace(path, *target)) {
        recovered.push_back(*name);
        break;
      }
      auto numbered = validatedName(stored->get<std::string>() + " " + std::to_string(next));
      if (!numbered) break;
      name = numbered;
    }
  }
  return recovered;
}

JSON mergedSystemState(const JSON& existing, const std::vector<std::string>& keys, const SystemStateCapture& capture) {
  JSON state = JSON::object();
  std::vector<std::string> missing;
  for (const auto& key : keys) {
    if (const JSON* value = JSONNumber::member(existing, key)) state[key] = *value;
    else missing.push_back(key);
  }
  if (missing.empty()) return state;
  const JSON captured = capture(missing);
  if (!captured.is_object()) return state;
  for (const auto& [key, value] : captured.items())
    if (!state.contains(key) && std::find(keys.begin(), keys.end(), key) != keys.end()) state[key] = value;
  return state;
}

std::optional<std::string> applyEdit(const std::string& oldName, const std::string& newName,
                                     const SaveOptions& options) {
  const auto oldPath = profilePath(oldName);
  auto previous = oldPath ? load(oldName) : std::nullopt;
  if (!previous) return notFoundMessage(oldName);

  const auto valid = validatedName(newName);
  if (!valid) return invalidNameMessage();
  const std::string newPath = *profilePath(*valid);

  Change change = Change::newFile;
  if (newPath == *oldPath) change = Change::sameFile;
  else if (isSameFile(*oldPath, newPath)) change = Change::caseOnlyRename;
  else if (platform::FileSystem::shared().fileExists(newPath)) return existsMessage(*valid);

  JSON document = *previous;
  const std::vector<JSON> stored = storedRecords(*previous);
  std::optional<std::vector<std::string>> chosen;
  std::vector<std::string> appNames;
  if (options.includedApps) {
    chosen = withoutRepeats(*options.includedApps);
    document["apps"] = chosenAppRecords(stored, *chosen);
    appNames = *chosen;
  } else {
    appNames = storedAppNames(stored);
  }

  const JSON* storedState = JSONNumber::member(*previous, "system_state");
  document["system_state"] = mergedSystemState(storedState && storedState->is_object() ? *storedState : JSON::object(),
                                               options.systemStateKeys, SystemState::capture);
  mergeBrowserMaps(document, *previous, options, chosen);
  document["settings"] = settingsObject(options, appNames);
  document["profile"] = *valid;
  document["saved_at"] = currentTimestamp();

  auto& fileSystem = platform::FileSystem::shared();
  try {
    switch (change) {
      case Change::sameFile: atomicWrite(document, *oldPath); return std::nullopt;
      case Change::caseOnlyRename: atomicWrite(document, *oldPath); return renameCaseOnly(*oldPath, newPath);
      case Change::newFile:
        // The name was free before the capture; a save that took it meanwhile stays.
        if (!atomicWriteNoReplace(document, newPath)) return existsMessage(*valid);
        return fileSystem.remove(*oldPath);
    }
  } catch (const WriteError& error) {
    return error.what();
  }
  return std::nullopt;
}

}  // namespace Profiles
