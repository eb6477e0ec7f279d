#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/Dispatch.h"
#include "Platform/FileSystem.h"
#include "Profiles.h"

namespace Profiles {

namespace {

// A file as the listing compares it: a new time, size or identity (an atomic
// replace makes a new file) means it is read again.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t modifiedNanoseconds = 0;
  platform::FileIdentity identity;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::optional<platform::FileInfo>& info) {
  if (!info) return {};
  return {info->size, info->modifiedNanoseconds, info->identity};
}

// What the last listing found in one file: kept while the file keeps its
// name and stamp, so a changed profile is the only one read again.
struct ListedFile {
  FileStamp stamp;
  std::optional<Summary> summary;  // absent: the file could not be read as a profile
};

// One name of the folder in the order the folder gave it.
struct ScannedName {
  std::string fileName;
  bool isProfile = false;  // only these are stat'ed
  FileStamp stamp;
};

// The last listing. It belongs to one folder, so a changed home folder never
// answers from another folder's listing.
struct ListCache {
  std::string folder;
  std::unordered_map<std::string, ListedFile> files;
  // Shared with the menus built from it.
  std::shared_ptr<const std::vector<Summary>> summaries = std::make_shared<const std::vector<Summary>>();
  std::vector<std::string> unreadable;
  // The folder as that listing scanned it: while a new scan meets the same
  // names in the same order with the same stamps, nothing needs sorting,
  // looking up or copying.
  std::vector<ScannedName> scanned;
  bool complete = false;

  explicit ListCache(std::string listed) : folder(std::move(listed)) {}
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

// Replaced whole, never changed in place: a listing takes the pointer under
// the lock and compares against it without holding the lock.
std::shared_ptr<const ListCache>& listCache() {
  static std::shared_ptr<const ListCache> cache;
  return cache;
}

std::shared_ptr<const ListCache> currentCache(const std::string& folder) {
  std::lock_guard lock(listCacheLock());
  const auto& cache = listCache();
  return cache && cache->folder == folder ? cache : nullptr;
}

void replaceCache(ListCache fresh) {
  auto replacement = std::make_shared<const ListCache>(std::move(fresh));
  std::lock_guard lock(listCacheLock());
  listCache() = std::move(replacement);
}

// The cached summaries when the folder holds what the cache saw; one pass
// over the folder that stats only the profile files.
bool folderUnchanged(const ListCache& cache) {
  if (!cache.complete) return false;
  platform::DirectoryScan scan(cache.folder);
  if (!scan.isOpen()) return false;
  std::size_t at = 0;
  while (const char* name = scan.next()) {
    if (at == cache.scanned.size()) return false;
    const ScannedName& seen = cache.scanned[at++];
    if (seen.fileName != name) return false;
    if (seen.isProfile && stampOf(scan.info()) != seen.stamp) return false;
  }
  return !scan.failed() && at == cache.scanned.size();
}

std::atomic<std::uint64_t> profileReads{0};

std::string pathFor(const std::string& validName) { return Paths::profilesDir() + "/" + validName + ".json"; }

std::optional<JSON> readDocument(const std::string& path) {
  profileReads.fetch_add(1, std::memory_order_relaxed);
  noteFolderRead();
  auto contents = platform::FileSystem::shared().read(path, maxDocumentBytes);
  if (!contents) return std::nullopt;
  return parseDocument(*contents);
}

// Read as it is parsed: the text is never held whole.
std::optional<ParsedDocument> readParsedDocument(const std::string& path, bool withPositions) {
  profileReads.fetch_add(1, std::memory_order_relaxed);
  noteFolderRead();
  platform::FileReader reader(path, maxDocumentBytes);
  return parseDocumentAndPositions(reader, withPositions);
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
  return Localization::text("Ein Profil '" + name + "' existiert bereits.", "A profile '" + name + "' already exists.");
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

std::optional<ParsedDocument> loadWithPositions(const std::string& name) {
  auto path = profilePath(name);
  if (!path) return std::nullopt;
  return readParsedDocument(*path, true);
}

bool delete_(const std::string& name) {
  auto path = profilePath(name);
  return path && !platform::FileSystem::shared().remove(*path);
}

std::uint64_t profileReadCount() { return profileReads.load(std::memory_order_relaxed); }

namespace {
std::atomic<std::uint64_t> mainThreadFolderReads{0};
}  // namespace

std::uint64_t mainThreadReadCount() { return mainThreadFolderReads.load(std::memory_order_relaxed); }

void noteFolderRead() {
  const platform::Dispatch* dispatch = platform::Dispatch::installed();
  if (dispatch && dispatch->isMainThread()) mainThreadFolderReads.fetch_add(1, std::memory_order_relaxed);
}

std::vector<Summary> list() {
  bool complete = true;
  return list(std::numeric_limits<std::int64_t>::max(), complete);
}

std::vector<Summary> list(std::int64_t readUpTo, bool& complete) { return *sharedList(readUpTo, complete); }

std::shared_ptr<const std::vector<Summary>> sharedList(std::int64_t readUpTo, bool& complete) {
  complete = true;
  const std::string folder = Paths::profilesDir();
  const auto previous = currentCache(folder);
  if (previous && folderUnchanged(*previous)) return previous->summaries;

  ListCache fresh{folder};
  struct Entry {
    std::size_t scanned;  // index into fresh.scanned
    std::string name, sortKey;
    std::optional<ListedFile> listed;
  };
  std::vector<Entry> kept;
  {
    platform::DirectoryScan scan(folder);
    while (const char* found = scan.next()) {
      ScannedName entry{found, false, {}};
      constexpr std::string_view suffix = ".json";
      if (std::string_view(entry.fileName).ends_with(suffix)) {
        std::string name = entry.fileName.substr(0, entry.fileName.size() - suffix.size());
        if (auto sortKey = profileSortKey(entry.fileName, name)) {
          entry.isProfile = true;
          entry.stamp = stampOf(scan.info());
          kept.push_back({fresh.scanned.size(), std::move(name), std::move(*sortKey), {}});
        }
      }
      fresh.scanned.push_back(std::move(entry));
    }
    if (!scan.isOpen() || scan.failed()) {
      replaceCache(ListCache{folder});
      return std::make_shared<const std::vector<Summary>>();
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

  if (previous)
    for (auto& entry : kept) {
      const ScannedName& scanned = fresh.scanned[entry.scanned];
      if (auto it = previous->files.find(scanned.fileName);
          it != previous->files.end() && it->second.stamp == scanned.stamp)
        entry.listed = it->second;
    }

  std::vector<Summary> summaries;
  std::string path;
  for (auto& entry : kept) {
    const ScannedName& scanned = fresh.scanned[entry.scanned];
    if (!entry.listed && scanned.stamp.size > readUpTo) {
      // Left for a later listing, which reads it.
      complete = false;
      continue;
    }
    if (!entry.listed) {
      path.assign(folder).append("/").append(scanned.fileName);
      // A summary needs no positions, which are most of a big profile.
      auto parsed = readParsedDocument(path, false);
      entry.listed = ListedFile{scanned.stamp,
                                parsed ? std::optional(summarise(entry.name, path, parsed->document)) : std::nullopt};
    }
    if (entry.listed->summary) summaries.push_back(*entry.listed->summary);
    else fresh.unreadable.push_back(scanned.fileName);
    fresh.files.emplace(scanned.fileName, std::move(*entry.listed));
  }
  fresh.complete = complete;
  fresh.summaries = std::make_shared<const std::vector<Summary>>(std::move(summaries));
  auto listed = fresh.summaries;
  replaceCache(std::move(fresh));
  return listed;
}

std::vector<Summary> cachedList() { return *sharedCachedList(); }

std::shared_ptr<const std::vector<Summary>> sharedCachedList() {
  const auto cache = currentCache(Paths::profilesDir());
  return cache ? cache->summaries : std::make_shared<const std::vector<Summary>>();
}

std::vector<std::string> unreadableFiles() {
  const auto cache = currentCache(Paths::profilesDir());
  return cache ? cache->unreadable : std::vector<std::string>{};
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
