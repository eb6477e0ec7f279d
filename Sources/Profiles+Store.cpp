#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Profiles.h"

namespace Profiles {

namespace {

// What the last listing found in one file: kept while the file keeps its
// name, time and size, so a changed profile is the only one read again.
struct ListedFile {
  std::string fingerprint;
  std::optional<Summary> summary;  // absent: the file could not be read as a profile
};

// The last listing. It belongs to one folder, so a changed home folder never
// answers from another folder's listing.
struct ListCache {
  std::string folder;
  std::unordered_map<std::string, ListedFile> files;
  std::vector<Summary> summaries;
  std::vector<std::string> unreadable;
};

// File name -> sort key of its profile name, or nothing when the file is no
// profile. Names are checked with ICU, which would otherwise dominate a
// cached listing; the folder's names rarely change.
std::mutex& nameMemoLock() {
  static std::mutex lock;
  return lock;
}
std::unordered_map<std::string, std::optional<std::string>>& nameMemo() {
  static std::unordered_map<std::string, std::optional<std::string>> memo;
  return memo;
}

std::optional<std::string> profileSortKey(const std::string& fileName, const std::string& name) {
  {
    std::lock_guard lock(nameMemoLock());
    if (auto it = nameMemo().find(fileName); it != nameMemo().end()) return it->second;
  }
  // A name that trimming would change is not the name of its file.
  std::optional<std::string> key;
  if (validatedName(name) == name) key = nameSortKey(name);
  std::lock_guard lock(nameMemoLock());
  if (nameMemo().size() > 100000) nameMemo().clear();
  nameMemo().emplace(fileName, key);
  return key;
}

std::mutex& listCacheLock() {
  static std::mutex lock;
  return lock;
}

std::optional<ListCache>& listCache() {
  static std::optional<ListCache> cache;
  return cache;
}

std::atomic<std::uint64_t> profileReads{0};

std::string pathFor(const std::string& validName) { return Paths::profilesDir() + "/" + validName + ".json"; }

std::optional<JSON> readDocument(const std::string& path) {
  profileReads.fetch_add(1, std::memory_order_relaxed);
  auto contents = platform::FileSystem::shared().read(path, maxDocumentBytes);
  if (!contents) return std::nullopt;
  return parseDocument(*contents);
}

// Modification time in seconds (shortest round-trip form), "|", size in bytes.
std::string fingerprint(const std::optional<platform::FileInfo>& info) {
  if (!info) return "0.0|-1";
  char text[64];
  double seconds = static_cast<double>(info->modifiedNanoseconds) / 1e9;
  auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
  std::string result(text, end);
  result += '|';
  end = std::to_chars(text, text + sizeof text, info->size).ptr;
  result.append(text, end);
  return result;
}

Summary summarise(const std::string& name, const std::string& path, const JSON& document) {
  static const JSON noSettings = JSON::object();
  const JSON* settings = JSONNumber::member(document, "settings");
  if (!settings || !settings->is_object()) settings = &noSettings;
  auto size = [&](const char* key) -> std::int64_t {
    const JSON* value = JSONNumber::member(document, key);
    return value && value->is_array() ? static_cast<std::int64_t>(value->size()) : 0;
  };
  const JSON* wallpaper = JSONNumber::member(document, "wallpaper");
  Summary summary;
  summary.name = name;
  summary.count = JSONNumber::int_(JSONNumber::member(document, "icon_count")).value_or(0);
  summary.hiddenCount = size("hidden");
  summary.appCount = size("apps");
  summary.hasWallpaper = wallpaper && !wallpaper->is_null();
  summary.savedAt = JSONNumber::stringMember(document, "saved_at");
  summary.emoji = JSONNumber::stringMember(*settings, "emoji");
  summary.wifiSSID = JSONNumber::stringMember(*settings, "wifi_ssid");
  summary.networkMode = NetworkMode::from(*settings);
  summary.url = path;
  return summary;
}

}  // namespace

std::string existsMessage(const std::string& name) {
  return Localization::text("Ein Profil '" + name + "' existiert bereits.",
                            "A profile '" + name + "' already exists.");
}

std::optional<std::string> profilePath(const std::string& name) {
  auto valid = validatedName(name);
  if (!valid) return std::nullopt;
  return pathFor(*valid);
}

bool exists(const std::string& name) {
  auto path = profilePath(name);
  return path && platform::FileSystem::shared().fileExists(*path);
}

std::optional<JSON> load(const std::string& name) {
  auto path = profilePath(name);
  if (!path) return std::nullopt;
  return readDocument(*path);
}

bool delete_(const std::string& name) {
  auto path = profilePath(name);
  return path && !platform::FileSystem::shared().remove(*path);
}

std::uint64_t profileReadCount() { return profileReads.load(std::memory_order_relaxed); }

std::vector<Summary> list() {
  bool complete = true;
  return list(std::numeric_limits<std::int64_t>::max(), complete);
}

std::vector<Summary> list(std::int64_t readUpTo, bool& complete) {
  complete = true;
  auto& fileSystem = platform::FileSystem::shared();
  const std::string folder = Paths::profilesDir();
  auto entries = fileSystem.list(folder);
  if (!entries) {
    std::lock_guard lock(listCacheLock());
    listCache() = ListCache{folder, {}, {}, {}};
    return {};
  }

  struct Entry {
    std::string fileName, name, sortKey, fingerprint;
    std::int64_t size = 0;
    std::optional<ListedFile> listed;
  };
  std::vector<Entry> kept;
  for (auto& fileName : *entries) {
    constexpr std::string_view suffix = ".json";
    if (!std::string_view(fileName).ends_with(suffix)) continue;
    std::string name = fileName.substr(0, fileName.size() - suffix.size());
    auto sortKey = profileSortKey(fileName, name);
    if (!sortKey) continue;
    kept.push_back({std::move(fileName), std::move(name), std::move(*sortKey), {}, 0, {}});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

  std::string path;
  for (auto& entry : kept) {
    path.assign(folder).append("/").append(entry.fileName);
    auto info = fileSystem.info(path);
    entry.fingerprint = fingerprint(info);
    entry.size = info ? info->size : 0;
  }
  {
    std::lock_guard lock(listCacheLock());
    if (const auto& cache = listCache(); cache && cache->folder == folder)
      for (auto& entry : kept)
        if (auto it = cache->files.find(entry.fileName);
            it != cache->files.end() && it->second.fingerprint == entry.fingerprint)
          entry.listed = it->second;
  }

  ListCache fresh{folder, {}, {}, {}};
  for (auto& entry : kept) {
    if (!entry.listed && entry.size > readUpTo) {
      // Left for a later listing, which reads it.
      complete = false;
      continue;
    }
    if (!entry.listed) {
      path.assign(folder).append("/").append(entry.fileName);
      auto document = readDocument(path);
      entry.listed = ListedFile{entry.fingerprint, document ? std::optional(summarise(entry.name, path, *document))
                                                            : std::nullopt};
    }
    if (entry.listed->summary) fresh.summaries.push_back(*entry.listed->summary);
    else fresh.unreadable.push_back(entry.fileName);
    fresh.files.emplace(std::move(entry.fileName), std::move(*entry.listed));
  }
  std::vector<Summary> summaries = fresh.summaries;
  std::lock_guard lock(listCacheLock());
  listCache() = std::move(fresh);
  return summaries;
}

std::vector<Summary> cachedList() {
  const std::string folder = Paths::profilesDir();
  std::lock_guard lock(listCacheLock());
  const auto& cache = listCache();
  if (!cache || cache->folder != folder) return {};
  return cache->summaries;
}

std::vector<std::string> unreadableFiles() {
  const std::string folder = Paths::profilesDir();
  std::lock_guard lock(listCacheLock());
  const auto& cache = listCache();
  if (!cache || cache->folder != folder) return {};
  return cache->unreadable;
}

namespace {

// JSON has no room for infinities and NaN; the writer would turn them into null.
bool holdsOnlyFiniteNumbers(const JSON& document) {
  std::vector<const JSON*> pending{&document};
  while (!pending.empty()) {
    const JSON* value = pending.back();
    pending.pop_back();
    if (value->is_number_float() && !std::isfinite(value->get<double>())) return false;
    if (value->is_structured())
      for (const auto& child : *value) pending.push_back(&child);
  }
  return true;
}

std::string serialised(const JSON& document) {
  const auto unstorable = [] {
    return WriteError(Localization::text("Das Profil enthält Werte, die JSON nicht speichern kann.",
                                         "The profile holds values that JSON cannot store."));
  };
  if (!holdsOnlyFiniteNumbers(document)) throw unstorable();
  try {
    return document.dump(2);
  } catch (const JSON::exception&) {
    // Text that is not UTF-8.
    throw unstorable();
  }
}

}  // namespace

void atomicWrite(const JSON& document, const std::string& target) {
  auto& fileSystem = platform::FileSystem::shared();
  if (auto error = fileSystem.createDirectories(Paths::profilesDir())) throw WriteError(*error);
  std::string text = serialised(document);
  if (auto error = fileSystem.atomicWrite(target, text)) throw WriteError(*error);
}

bool atomicWriteNoReplace(const JSON& document, const std::string& target) {
  auto& fileSystem = platform::FileSystem::shared();
  if (auto error = fileSystem.createDirectories(Paths::profilesDir())) throw WriteError(*error);
  std::string text = serialised(document);
  auto error = fileSystem.atomicWriteNoReplace(target, text);
  if (!error) return true;
  // Whatever made the rename fail, a file that is there now must stay.
  if (fileSystem.fileExists(target)) return false;
  throw WriteError(*error);
}

bool isSameFile(const std::string& a, const std::string& b) {
  auto& fileSystem = platform::FileSystem::shared();
  auto first = fileSystem.identity(a);
  auto second = fileSystem.identity(b);
  return first && second && *first == *second;
}

std::vector<JSON> autoSwitchRules(const std::vector<JSON>& rules, const std::string& removingProfile) {
  std::vector<JSON> kept;
  std::copy_if(rules.begin(), rules.end(), std::back_inserter(kept), [&](const JSON& rule) {
    const JSON* profile = JSONNumber::member(rule, "profile");
    return !(profile && profile->is_string() && profile->get_ref<const std::string&>() == removingProfile);
  });
  return kept;
}

}  // namespace Profiles
