#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
namespace platform {
class FileReader;
}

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

// A profile document with its icon positions read while parsing: `document`
// holds every member as parseDocument would, except that the members of
// "positions" are in `positions` (as parsePositions reads them) and the
// object itself is left empty. A big profile so never holds its icons twice.
struct ParsedDocument {
  JSON document;
  PositionMap positions;
};
// Absent where parseDocument is. Without `withPositions` the positions are
// skipped, for readers that need none (the list).
std::optional<ParsedDocument> parseDocumentAndPositions(std::string_view text, bool withPositions = true);
// The same read from a file piece by piece, so the text is never held whole.
std::optional<ParsedDocument> parseDocumentAndPositions(platform::FileReader& reader, bool withPositions = true);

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
// load() for a restore: the positions read while parsing (ParsedDocument).
std::optional<ParsedDocument> loadWithPositions(const std::string& name);
[[nodiscard]] bool delete_(const std::string& name);

// Every readable profile in name order (NFC, by scalar value). Reads only
// the files that changed their name, time or size since the last listing.
// Blocking: a big profile takes a while, so the menu asks cachedList().
std::vector<Summary> list();
// As list(), but a file larger than `readUpTo` bytes that is not cached yet
// is left out for now (and `complete` set false), so the rest is listed
// without waiting for it.
std::vector<Summary> list(std::int64_t readUpTo, bool& complete);
// list() without a copy: while the folder is unchanged, the very list the
// last listing made (and sharedCachedList() hands out).
std::shared_ptr<const std::vector<Summary>> sharedList(std::int64_t readUpTo, bool& complete);
// What the last list() of the current profiles folder returned; reads nothing.
std::vector<Summary> cachedList();
// The same without a copy: the list stays as it is while it is held.
std::shared_ptr<const std::vector<Summary>> sharedCachedList();
// File names, in list order, that the last list() could not read as a
// profile (damaged, not a regular file, or larger than maxDocumentBytes).
std::vector<std::string> unreadableFiles();

// Profile files read by list() and load() so far; shows the cache at work.
std::uint64_t profileReadCount();
// Files of the profiles folder (profiles and the undo snapshot) read on the
// main thread so far: none belongs there, a big one freezes the menu.
std::uint64_t mainThreadReadCount();
// Counts a read of a file of the profiles folder for mainThreadReadCount().
void noteFolderRead();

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
[[nodiscard]] SaveResult save(const std::string& name, const std::vector<std::string>& appExclusions,
                              const SaveOptions& options, bool overwrite,
                              const std::vector<Displays::Frame>& displayLayout);

// "positions", "display_layout" and "apps" as the document stores them.
JSON positionsObject(const PositionMap& positions);
JSON layoutArray(const std::vector<Displays::Frame>& layout);
JSON appsArray(const std::vector<Apps::AppInfo>& apps);
// "browser_tabs" and "browser_windows" as the document stores them.
JSON tabsObject(const BrowserTabs::TabsMap& tabs);
JSON windowsObject(const BrowserTabs::WindowFramesMap& windows);

// ---- Edit ----

// Blocking; absent on success, else the message to show.
[[nodiscard]] std::optional<std::string> applyEdit(const std::string& oldName, const std::string& newName,
                                                   const SaveOptions& options);
// A rename of the letter case alone passes the profile through a hidden
// ".rename-<uuid>.json"; one that a kill cut short is put back under the name
// its document holds (the next free one if that was taken meanwhile). Blocking;
// the names of the profiles recovered.
std::vector<std::string> recoverInterruptedRenames();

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
  // Some item was not put back: it failed, or was skipped for a missing permission.
  bool incomplete = false;
  // Items failed and none was put back.
  bool nothingRestored = false;
  // Windows whose frame read back differs from the saved one; the warning names them.
  std::int64_t windowsMisplaced = 0;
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
// The same with the positions read while parsing.
RestoreResult restoreDocument(const ParsedDocument& parsed, bool includeWallpaper, bool includeApps, bool hideOthers,
                              bool quitOthers, double launchDelay, bool iconsOnly,
                              const std::function<bool()>& shouldCancel,
                              const std::vector<Displays::Frame>& displayLayout);

// The first profile whose stored display arrangement is `layout` (in any
// order): the `preferred` names first, then the profile list's order. Blocking.
std::optional<std::string> profileForLayout(const std::vector<Displays::Frame>& layout,
                                            const std::vector<std::string>& preferred);

// ---- Undo of the last switch ----

// The caller's flags of one restore, as the controller derives them.
struct RestoreRequest {
  bool includeWallpaper = true;
  bool includeApps = true;
  bool hideOthers = false;
  bool quitOthers = false;
  bool iconsOnly = false;
  bool operator==(const RestoreRequest&) const = default;
};

// What a restore of a document with a request will change, no more: the
// snapshot keeps these parts and the undo puts back only these.
struct SwitchScope {
  bool positions = false;
  bool hiddenItems = false;
  bool wallpaper = false;
  // Opens the profile's applications (`opens`) and places their windows.
  bool launchesApps = false;
  bool hidesOrQuitsOthers = false;
  // The browsers whose tabs the restore replaces (quit and reopened).
  std::set<std::string> browsers;
  // The keys of the system state it sets.
  std::vector<std::string> systemStateKeys;
  // Everything it may start: the applications it opens and the browsers above.
  std::vector<Apps::AppInfo> opens;
  bool operator==(const SwitchScope&) const = default;
};

SwitchScope switchScope(const JSON& document, const RestoreRequest& request);

// What the main thread knows of a switch about to start.
struct UndoRequest {
  std::string switchingTo;                   // the profile the switch restores
  std::optional<std::string> activeProfile;  // the active one before it
  std::vector<Displays::Frame> displayLayout;
  RestoreRequest restore = {};  // what the switch is asked to put back
  bool switchesWiFi = true;     // the switch sets Wi-Fi as the profile asks
};

// What the snapshot says about itself.
struct UndoInfo {
  std::string switchedTo;
  std::optional<std::string> activeBefore;
  // Browsers whose private windows the switch closed; no undo brings them back.
  std::vector<std::string> closedPrivateWindows = {};
  // The switch set Wi-Fi, so the undo sets it back.
  bool switchedWiFi = true;
  bool operator==(const UndoInfo&) const = default;
};

struct UndoCapture {
  bool taken = false;
  // The parts that could not be read, as the user reads them ("icon positions").
  std::vector<std::string> missing;
  // The snapshot could not be written.
  std::optional<std::string> error;
  // Its record, as undoInfo() reads it back.
  UndoInfo info = {};
};

// The snapshot lives in the profiles folder under a name no profile can have,
// so the listing, the shortcuts, import and export never see it.
std::string undoSnapshotPath();

// Blocking; runs on the restore queue before the switch. Captures the parts
// the switch to `request.switchingTo` will change (its scope) and replaces the
// snapshot; a part that cannot be read is left out and named. Nothing is taken
// for a profile that does not exist, and the previous snapshot is dropped either way.
UndoCapture captureUndo(const UndoRequest& request);

// Blocking; runs on the restore queue right after the switch. Adds to the
// snapshot the applications the switch started, so that the undo quits them
// and nothing else.
void recordSwitchLaunches();

// The stored snapshot's own record, when there is a readable snapshot.
std::optional<UndoInfo> undoInfo();
// Removes the snapshot; true when none is left.
bool discardUndo();

// Blocking; runs on the restore queue. Puts back the parts of the snapshot's
// scope, quits what the switch started, then removes the snapshot. The flags
// apply only to a snapshot of an earlier version, which has no scope.
RestoreResult undo(bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                   const std::function<bool()>& shouldCancel, const std::vector<Displays::Frame>& displayLayout);

// ---- Import and export ----

// Something to tell the user: a notification's title and message, and
// whether it tells of a failure (never read from the translated title).
struct [[nodiscard]] Notice {
  std::string title;
  std::string message;
  bool failed = false;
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
