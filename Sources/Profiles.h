#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Apps.h"
#include "BrowserTabs.h"
#include "DesktopIcons.h"
#include "JSONNumber.h"
#include "Network.h"
#include "Wallpaper.h"

// Profiles: one JSON document per profile in the profiles folder. Stateless
// apart from the cache of the last listing; safe to call from any thread.
namespace Profiles {

// ---- Document ----

// What a save captures; the five flags are also stored as the restore flags.
// No defaults: every creator sets every field.
struct SaveOptions {
  bool withPositions;
  bool withHidden;
  bool withWallpaper;
  bool withApps;
  bool withBrowserTabs;
  std::optional<std::vector<std::string>> includedApps;
  std::vector<std::string> systemStateKeys;
  std::string emoji;
  std::string wifiSSID;
  NetworkMode networkMode;
  bool switchWiFi;
};

// Icon positions are the desktop adapter's own type.
using DesktopIcons::Position;
using DesktopIcons::PositionMap;

// The fifteen members of "settings"; `includedApps` absent is written as null.
JSON settingsObject(const SaveOptions& options, const std::optional<std::vector<std::string>>& includedApps);

// An application record; the process identifier is never stored.
JSON appObject(const Apps::AppInfo& app);
// A frame object: the frame keys first, in their order.
JSON frameObject(const IntDict& frame);

// Empty unless `value` is an array of objects only; no record is dropped.
std::vector<Apps::AppInfo> parseApps(const JSON* value);
// Icons whose position object holds integer "x" and "y"; the others are skipped.
PositionMap parsePositions(const JSON* value);

// Booleans as settings store them: a JSON boolean, or a number exactly 0 or 1.
std::optional<bool> plainBool(const JSON* value);
// The settings flag `key`, or `fallback` when it is missing or not a plain boolean.
bool flag(const JSON& settings, const std::string& key, bool fallback);

// Elements of an array in which every element is a string; absent otherwise.
std::optional<std::vector<std::string>> stringArray(const JSON* value);

// ISO 8601 in UTC with milliseconds and Z: 2025-03-14T09:26:53.589Z.
std::string timestamp(double secondsSince1970);
// timestamp() of the platform clock's now.
std::string currentTimestamp();

// A profile document from file contents: absent unless the text is JSON whose
// top level is an object. Nesting deeper than a profile can sensibly hold is
// refused, so no later copy or write of the document can exhaust the stack.
std::optional<JSON> parseDocument(std::string_view text);

// ---- Store ----

// The private file writes throw this; what() is the description to show.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row of the profile list.
struct Summary {
  std::string name;
  std::int64_t count = 0;
  std::int64_t hiddenCount = 0;
  std::int64_t appCount = 0;
  bool hasWallpaper = false;
  std::string savedAt;
  std::string emoji;
  std::string wifiSSID;
  NetworkMode networkMode = NetworkMode::none;
  std::string url;
  bool operator==(const Summary&) const = default;
};

// The longest file name a volume takes, in bytes.
constexpr std::size_t maxFileNameBytes = 255;
// Larger files in the profiles folder, or picked for import, are not read.
constexpr std::int64_t maxDocumentBytes = std::int64_t{64} << 20;

// The name trimmed of white space and line breaks when it is a valid profile
// name: not empty, no leading "_", only letters, numbers, "-", "_" and spaces,
// and short enough that its file name fits the volume.
std::optional<std::string> validatedName(const std::string& name);
// The name in NFC; keys compare bytewise in scalar-value order.
std::string nameSortKey(const std::string& name);

std::optional<std::string> profilePath(const std::string& name);
// "A profile '<name>' already exists." in the current language.
std::string existsMessage(const std::string& name);
bool exists(const std::string& name);
std::optional<JSON> load(const std::string& name);
bool delete_(const std::string& name);

// Every readable profile in name order (NFC, by scalar value). Reads only
// the files that changed their name, time or size since the last listing.
// Blocking: a big profile takes a while, so the menu asks cachedList().
std::vector<Summary> list();
// As list(), but a file larger than `readUpTo` bytes that is not cached yet
// is left out for now (and `complete` set false), so the rest is listed
// without waiting for it.
std::vector<Summary> list(std::int64_t readUpTo, bool& complete);
// What the last list() of the current profiles folder returned; reads nothing.
std::vector<Summary> cachedList();
// File names, in list order, that the last list() could not read as a
// profile (damaged, not a regular file, or larger than maxDocumentBytes).
std::vector<std::string> unreadableFiles();

// Profile files read by list() and load() so far; shows the cache at work.
std::uint64_t profileReadCount();

// Creates the profiles folder, then replaces `target` in one rename.
// Throws WriteError; on failure the earlier file is left as it was.
void atomicWrite(const JSON& document, const std::string& target);
// As atomicWrite, but never replaces a file: false when something is at
// `target` by the time of the rename. Throws WriteError for other failures.
bool atomicWriteNoReplace(const JSON& document, const std::string& target);

// One file on its volume, whatever the spelling of the two paths.
bool isSameFile(const std::string& a, const std::string& b);

// `rules` without those whose "profile" is the string `removingProfile`.
std::vector<JSON> autoSwitchRules(const std::vector<JSON>& rules, const std::string& removingProfile);

// ---- Capture and save ----

struct SaveResult {
  std::int64_t count = 0;
  std::optional<std::string> url;
  std::optional<std::string> error;
  std::vector<std::string> preservedBrowserTabs;
  // Parts of an overwritten profile kept as stored because their capture
  // failed, named for the user ("icon positions", "hidden items", "wallpaper").
  std::vector<std::string> keptParts;
  // Applications were saved, but their windows could not be read (no accessibility permission).
  bool windowsUnreadable = false;
  // Ready-to-show sentences about parts that could not be read and why
  // (a protected folder the user has not allowed).
  std::vector<std::string> notes = {};
};

// Blocking: captures what `options` asks for and writes the profile. Without
// `overwrite` an existing profile is never replaced, not even one that
// appears while the capture runs. `displayLayout` is the screens' arrangement,
// read on the main thread before the work started (the screens belong to it).
SaveResult save(const std::string& name, const std::vector<std::string>& appExclusions, const SaveOptions& options,
                bool overwrite, const std::vector<Displays::Frame>& displayLayout);

// "positions", "display_layout" and "apps" as the document stores them.
JSON positionsObject(const PositionMap& positions);
JSON layoutArray(const std::vector<Displays::Frame>& layout);
JSON appsArray(const std::vector<Apps::AppInfo>& apps);
// "browser_tabs" and "browser_windows" as the document stores them.
JSON tabsObject(const BrowserTabs::TabsMap& tabs);
JSON windowsObject(const BrowserTabs::WindowFramesMap& windows);

// ---- Edit ----

// Blocking; absent on success, else the message to show.
std::optional<std::string> applyEdit(const std::string& oldName, const std::string& newName,
                                     const SaveOptions& options);

using SystemStateCapture = std::function<JSON(const std::vector<std::string>& keys)>;
// The keys of `keys` only: stored values as they are, the missing ones read
// with one call of `capture`.
JSON mergedSystemState(const JSON& existing, const std::vector<std::string>& keys, const SystemStateCapture& capture);

// ---- Restore ----

struct RestoreResult {
  std::int64_t success = 0;
  std::int64_t failed = 0;
  std::optional<std::string> error;
  std::optional<std::string> warning;
};

// What one restore puts back.
struct RestorePlan {
  bool positions = false;
  bool hiddenItems = false;
  bool wallpaper = false;
  bool apps = false;
  bool browserTabs = false;
  bool operator==(const RestorePlan&) const = default;
};

// The profile's own flags (missing or unreadable ones count as on) together
// with the caller's; `iconsOnly` switches off all but positions and hidden items.
RestorePlan restorePlan(const JSON& settings, bool includeWallpaper, bool includeApps, bool iconsOnly);

// The applications to open in the ordinary way: not the browsers that the
// browser restore starts with their saved tabs.
std::vector<Apps::AppInfo> appsForGeneralLaunch(const std::vector<Apps::AppInfo>& apps,
                                                const BrowserTabs::TabsMap& browserTabs);
// The profile's applications, then one record per browser with saved tabs
// (bundle identifier only), which hiding or quitting must spare.
std::vector<Apps::AppInfo> appsToKeep(const std::vector<Apps::AppInfo>& profileApps,
                                      const BrowserTabs::TabsMap& browserTabs);

// Blocking; runs on the restore queue. `displayLayout` is the screens'
// arrangement, read on the main thread before the switch started.
RestoreResult restore(const std::string& name, bool includeWallpaper, bool includeApps, bool hideOthers,
                      bool quitOthers, double launchDelay, bool iconsOnly, const std::function<bool()>& shouldCancel,
                      const std::vector<Displays::Frame>& displayLayout);
// restore() of a document already read.
RestoreResult restoreDocument(const JSON& document, bool includeWallpaper, bool includeApps, bool hideOthers,
                              bool quitOthers, double launchDelay, bool iconsOnly,
                              const std::function<bool()>& shouldCancel,
                              const std::vector<Displays::Frame>& displayLayout);

// The first profile whose stored display arrangement is `layout` (in any
// order): the `preferred` names first, then the profile list's order. Blocking.
std::optional<std::string> profileForLayout(const std::vector<Displays::Frame>& layout,
                                            const std::vector<std::string>& preferred);

// ---- Undo of the last switch ----

// What the main thread knows of a switch about to start.
struct UndoRequest {
  std::string switchingTo;                  // the profile the switch restores
  std::optional<std::string> activeProfile;  // the active one before it
  std::vector<Displays::Frame> displayLayout;
};

// What the snapshot says about itself.
struct UndoInfo {
  std::string switchedTo;
  std::optional<std::string> activeBefore;
  bool operator==(const UndoInfo&) const = default;
};

struct UndoCapture {
  bool taken = false;
  // The parts that could not be read, as the user reads them ("icon positions").
  std::vector<std::string> missing;
  // The snapshot could not be written.
  std::optional<std::string> error;
};

// The snapshot lives in the profiles folder under a name no profile can have,
// so the listing, the shortcuts, import and export never see it.
std::string undoSnapshotPath();

// Blocking; runs on the restore queue before the switch. Captures what the
// switch to `request.switchingTo` may change and replaces the snapshot; a part
// that cannot be read is left out and named. Nothing is taken for a profile
// that does not exist, and the previous snapshot is dropped either way.
UndoCapture captureUndo(const UndoRequest& request);

// The stored snapshot's own record, when there is a readable snapshot.
std::optional<UndoInfo> undoInfo();
// Removes the snapshot; true when none is left.
bool discardUndo();

// Blocking; runs on the restore queue. Puts the snapshot back with the restore
// pipeline, then removes it.
RestoreResult undo(bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                   const std::function<bool()>& shouldCancel, const std::vector<Displays::Frame>& displayLayout);

// ---- Import and export ----

// Something to tell the user: a notification's title and message.
struct Notice {
  std::string title;
  std::string message;
  bool operator==(const Notice&) const = default;
};

// A profile name made of the usable characters of `raw`; absent when none are left.
std::optional<std::string> importName(const std::string& raw);
// `name`, or the first of "name 2", "name 3", … that has no file.
std::string freeName(const std::string& name);
// The document with its name set and the values the import must not trust
// normalised; everything else is kept as it came.
JSON sanitizedImport(JSON document, const std::string& name);
// Writes the sanitised document as profile `as`, never replacing a file:
// false when one is there by the time of the write. Throws WriteError.
bool writeImported(JSON document, const std::string& as);

// A file's contents that look like a profile: an object with a "positions" object.
std::optional<JSON> importableDocument(const std::optional<std::string>& contents);
// The string "profile" of the document, else the file's name without its extension.
std::string importNameSource(const JSON& document, const std::string& path);
// Everything the import does once the user has picked `path`.
Notice importProfile(const std::string& path);

// The stored file of profile `name`, when the name is valid and the file exists.
std::optional<std::string> exportablePath(const std::string& name);
// Replaces whatever is at `destination` by a copy of `source`, the file of profile `name`.
Notice exportProfile(const std::string& source, const std::string& destination, const std::string& name);

}  // namespace Profiles
