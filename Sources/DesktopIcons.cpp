#include "DesktopIcons.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"
#include "SwitchLog.h"
#include "Text.h"
#include "TimeLimits.h"

namespace DesktopIcons {

namespace {

constexpr double scriptTimeout = 30;
constexpr double killallTimeout = 5;

std::string desktopPath() { return platform::FileSystem::shared().homeDirectory() + "/Desktop"; }

std::string program(platform::Program which) { return platform::Programs::shared().path(which); }

bool runSucceeds(platform::Program which, const std::vector<std::string>& arguments, double timeout) {
  return Shell::run(program(which), arguments, timeout).code == 0;
}

// Names compare by the code points of their composed forms, so a name the
// file system stores decomposed sorts where the user expects it.
std::string composedForm(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return name;
  icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(name), status);
  if (U_FAILURE(status)) return name;
  std::string utf8;
  composed.toUTF8String(utf8);
  return utf8;
}

// ---- Tool output ------------------------------------------------------------

// Skips a run of digits; false when there is none.
bool skipDigits(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  while (at < text.size() && Text::isDigit(text[at])) ++at;
  return at > start;
}

void skipSign(std::string_view text, std::size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}

// Optional sign, digits, optional fraction and exponent; nothing around it.
bool isDecimalNumber(std::string_view text) {
  std::size_t at = 0;
  skipSign(text, at);
  if (!skipDigits(text, at)) return false;
  if (at < text.size() && text[at] == '.' && (++at, !skipDigits(text, at))) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    skipSign(text, at);
    if (!skipDigits(text, at)) return false;
  }
  return at == text.size();
}

// A coordinate as the Finder prints it, truncated toward zero; absent when it
// is not a number or does not fit 64 bits. Not Text::truncatedInteger: the
// syntax wants digits on both sides of a point, a value that underflows reads
// as 0, and -2^63 fits.
std::optional<std::int64_t> truncatedCoordinate(std::string_view text) {
  if (!isDecimalNumber(text)) return std::nullopt;
  // Parsed in the C locale: the process locale may use a decimal comma.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string copy(text);
  const double value = std::trunc(strtod_l(copy.c_str(), nullptr, cLocale));
  if (!std::isfinite(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// ---- Positions --------------------------------------------------------------

// Every Apple event is a round trip to the Finder, so the scripts read whole
// lists in one event and address items by name instead of asking each item
// for its name: the events grow with the icons, not with their square.

// The first line is a marker the parser drops: the runner trims its output,
// and without the marker that would take the leading blanks off the first
// item's name (" Read me first.txt" is a common way to sort to the top).
// Names and positions come in two reads; should the desktop change between
// them, the lists no longer pair up and the listing fails.
const char* const getPositionsScript =
    "tell application \"Finder\"\n"
    "    set output to \"positions\" & linefeed\n"
    "    set itemNames to name of every item of desktop\n"
    "    set itemPositions to desktop position of every item of desktop\n"
    "    if (length of itemNames) is not (length of itemPositions) then error \"The desktop changed while it was "
    "read.\"\n"
    "    repeat with i from 1 to length of itemNames\n"
    "        set itemName to item i of itemNames as text\n"
    "        set itemPos to item i of itemPositions\n"
    "        set x to item 1 of itemPos\n"
    "        set y to item 2 of itemPos\n"
    "        set output to output & itemName & \"||\" & x & \"||\" & y & linefeed\n"
    "    end repeat\n"
    "    return output\n"
    "end tell";

// The Finder finds the item by its name (ignoring case, as `is` does); an item
// it cannot find or move counts as failed. The names and places of all items
// come first, in two events, so an icon already at its place costs no event
// and is not moved: the third count says how many were.
const char* const applyPositionsBody =
    "\nset successCount to 0"
    "\nset failedCount to 0"
    "\nset inPlaceCount to 0"
    "\ntell application \"Finder\""
    "\n    set itemNames to name of every item of desktop"
    "\n    set itemPositions to desktop position of every item of desktop"
    "\n    repeat with t in targets"
    "\n        set tName to item 1 of t"
    "\n        set tX to item 2 of t"
    "\n        set tY to item 3 of t"
    "\n        set current to missing value"
    "\n        if (length of itemNames) is (length of itemPositions) then"
    "\n            repeat with i from 1 to length of itemNames"
    "\n                if (item i of itemNames as text) is tName then"
    "\n                    set current to item i of itemPositions"
    "\n                    exit repeat"
    "\n                end if"
    "\n            end repeat"
    "\n        end if"
    "\n        try"
    "\n            if current is {tX, tY} then"
    "\n                set inPlaceCount to inPlaceCount + 1"
    "\n            else"
    "\n                set desktop position of item tName of desktop to {tX, tY}"
    "\n            end if"
    "\n            set successCount to successCount + 1"
    "\n        on error"
    "\n            set failedCount to failedCount + 1"
    "\n        end try"
    "\n    end repeat"
    "\nend tell"
    "\nreturn (successCount as text) & \"|\" & (failedCount as text) & \"|\" & (inPlaceCount as text)";

std::optional<std::pair<std::string, Position>> parsePositionLine(std::string_view line) {
  auto fields = Text::split(line, "||");
  if (fields.size() != 3) return std::nullopt;
  auto x = truncatedCoordinate(fields[1]);
  auto y = truncatedCoordinate(fields[2]);
  if (!x || !y) return std::nullopt;
  return std::pair{std::move(fields[0]), Position{*x, *y}};
}

std::string positionsScript(const PositionMap& targets) {
  std::string list;
  for (const auto& [name, position] : targets) {
    if (!list.empty()) list += ", ";
    list += "{\"" + Shell::escapeForAppleScript(name) + "\", " + std::to_string(position.x) + ", " +
            std::to_string(position.y) + "}";
  }
  return "set targets to {" + list + "}" + applyPositionsBody;
}

// A tenth of a second per icon on top of five, within ten to thirty seconds.
double positionsTimeout(std::size_t entries) {
  return std::clamp(0.1 * static_cast<double>(entries) + 5.0, 10.0, 30.0);
}

// One placing pass; `inPlace` (when given) gets how many icons were already
// where they belong and were not moved, or -1 when that is not known.
Counts applyPositionsOnce(const PositionMap& targets, const Shell::CancelCheck& shouldCancel, int* inPlace = nullptr) {
  const Counts nonePlaced{0, static_cast<int>(targets.size())};
  if (inPlace) *inPlace = -1;
  auto output = Shell::runAppleScript(positionsScript(targets), positionsTimeout(targets.size()), shouldCancel);
  if (!output) return nonePlaced;
  auto fields = Text::split(*output, "|");
  if (fields.size() != 2 && fields.size() != 3) return nonePlaced;
  auto success = Text::decimalInteger<int>(fields[0]);
  auto failed = Text::decimalInteger<int>(fields[1]);
  if (!success || !failed) return nonePlaced;
  if (fields.size() == 3) {
    auto unmoved = Text::decimalInteger<int>(fields[2]);
    if (!unmoved) return nonePlaced;
    if (inPlace) *inPlace = *unmoved;
  }
  return {*success, *failed};
}

PositionMap mismatchedPositions(const PositionMap& desired, const PositionMap& actual) {
  PositionMap mismatched;
  for (const auto& [name, position] : desired) {
    auto found = actual.find(name);
    if (found == actual.end() || found->second != position) mismatched.emplace(name, position);
  }
  return mismatched;
}

// A restart closes the Finder's windows, loses what was not yet saved in
// them and takes seconds: it is for a Finder that does not answer or failed
// the update itself, never for a refusal, a missing folder or a Finder that is
// not there.
bool restartCures(const Shell::Failure& failure) {
  if (failure.cause == Shell::Cause::timedOut) return true;
  if (failure.cause != Shell::Cause::scriptError || failure.application != "Finder") return false;
  static constexpr int notCured[] = {-43, -1728, -10810, -10814};  // no such file or object, app not found
  return !failure.errorNumber ||
         std::find(std::begin(notCured), std::end(notCured), *failure.errorNumber) == std::end(notCured);
}

JSON restartNote(const char* outcome, const std::string& reason) {
  return JSON{{"finder_restart", outcome}, {"reason", reason}};
}

// Restarts the Finder when this piece of work still may; says so in the log either way.
bool restartFinder(const std::string& reason) {
  if (auto refusal = SwitchLog::restartRefusal("Finder")) {
    SwitchLog::note(restartNote("skipped", reason + "; " + *refusal));
    return false;
  }
  const bool done = Shell::restartSystemProcess("Finder", "com.apple.finder", killallTimeout);
  SwitchLog::note(restartNote(done ? "done" : "failed", reason));
  return done;
}

void refreshFinderDesktop() {
  const std::string path = desktopPath();
  platform::Workspace::shared().noteFileSystemChanged(path);
  const std::string script = "set desktopFolder to (POSIX file \"" + Shell::escapeForAppleScript(path) +
                             "\") as alias\n"
                             "tell application \"Finder\"\n"
                             "    update desktopFolder\n"
                             "end tell";
  const Shell::Result result = Shell::run(program(platform::Program::osascript), {"-e", script}, scriptTimeout);
  if (result.code == 0) return;
  const Shell::Failure failure = Shell::diagnose(result, script);
  const std::string reason = "update_failed: " + SwitchLog::causeName(failure.cause) +
                             (failure.errorNumber ? " (" + std::to_string(*failure.errorNumber) + ")" : "");
  if (!restartCures(failure)) {
    SwitchLog::note(restartNote("not_needed", reason));
    return;
  }
  // A restarted Finder redraws the desktop by itself.
  restartFinder(reason);
}

// ---- Visibility -------------------------------------------------------------

// Wishes come from profile files; a name that is not one entry of the desktop
// folder must not reach a file elsewhere.
bool isDesktopEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool isTruthyDefaultsValue(const std::string& value) { return value == "1" || value == "true" || value == "yes"; }

bool finderShowsHiddenFiles() {
  auto result = Shell::run(program(platform::Program::defaults), {"read", "com.apple.finder", "AppleShowAllFiles"},
                           scriptTimeout);
  if (result.code != 0) return false;
  return isTruthyDefaultsValue(Text::lowercased(Text::trimmedASCIIWhitespace(result.output)));
}

void enforceFinderHidesHiddenFiles() {
  // The Finder reads the preference only when it starts.
  if (runSucceeds(platform::Program::defaults, {"write", "com.apple.finder", "AppleShowAllFiles", "-bool", "false"},
                  scriptTimeout) &&
      restartFinder("show_all_files_off"))
    return;
  refreshFinderDesktop();
}

}  // namespace

std::vector<DesktopItem> getAllItems() { return readAllItems().value_or(std::vector<DesktopItem>{}); }

namespace {
// The desktop folder whose last listing was refused ("" when none): a folder
// of its own per home, as the system keeps its answer per user.
std::mutex desktopRefusalLock;
std::string refusedDesktopFolder;

void noteDesktopListing(const std::string& folder, bool refused) {
  std::lock_guard lock(desktopRefusalLock);
  if (refused) refusedDesktopFolder = folder;
  else if (refusedDesktopFolder == folder) refusedDesktopFolder.clear();
}
}  // namespace

bool desktopFolderRefused() {
  const std::string folder = desktopPath();
  std::lock_guard lock(desktopRefusalLock);
  return !refusedDesktopFolder.empty() && refusedDesktopFolder == folder;
}

std::optional<std::vector<DesktopItem>> readAllItems(int* error) {
  auto& files = platform::FileSystem::shared();
  const std::string folder = desktopPath();
  int reason = 0;
  auto names = files.list(folder, reason);
  if (error) *error = reason;
  if (reason == EPERM || names) noteDesktopListing(folder, reason == EPERM);
  if (!names) return std::nullopt;

  std::erase_if(*names, [](const std::string& name) { return name.starts_with("."); });
  // One look at the attributes of all entries.
  const auto hidden = files.hiddenFlags(folder, *names);
  std::vector<std::pair<std::string, DesktopItem>> keyed;
  for (std::size_t i = 0; i < names->size(); ++i) {
    std::string& name = (*names)[i];
    std::string key = composedForm(name);
    keyed.push_back({std::move(key), DesktopItem{std::move(name), i < hidden.size() && hidden[i].value_or(false)}});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<DesktopItem> items;
  items.reserve(keyed.size());
  for (auto& entry : keyed) items.push_back(std::move(entry.second));
  return items;
}

std::vector<std::string> getHiddenItems() { return readHiddenItems().value_or(std::vector<std::string>{}); }

std::optional<std::vector<std::string>> readHiddenItems(int* error) {
  auto items = readAllItems(error);
  if (!items) return std::nullopt;
  std::vector<std::string> names;
  for (auto& item : *items)
    if (item.hidden) names.push_back(std::move(item.name));
  return names;
}

std::optional<PositionMap> readPositions() {
  auto output = Shell::runAppleScript(getPositionsScript, scriptTimeout);
  if (!output) return std::nullopt;
  PositionMap positions;
  for (const auto& line : Text::nonEmptyLines(*output)) {
    if (auto entry = parsePositionLine(line)) positions.insert_or_assign(entry->first, entry->second);
  }
  return positions;
}

PositionMap getPositions() { return readPositions().value_or(PositionMap{}); }

Counts setPositions(const PositionMap& desired, const Shell::CancelCheck& shouldCancel) {
  if (desired.empty()) return {};
  int inPlace = -1;
  const Counts firstPass = applyPositionsOnce(desired, shouldCancel, &inPlace);
  if (firstPass.success <= 0) return firstPass;
  // Nothing was moved: there is nothing to redraw or to check.
  if (inPlace == firstPass.success) {
    SwitchLog::count("icons_in_place", inPlace);
    return firstPass;
  }

  refreshFinderDesktop();
  PositionMap actual = getPositions();
  if (actual.empty()) return firstPass;
  PositionMap mismatched = mismatchedPositions(desired, actual);
  if (mismatched.empty()) return firstPass;

  // Two more passes for what the Finder moved back or ignored.
  for (int retry = 0; retry < 2; ++retry) {
    if (shouldCancel && shouldCancel()) break;
    // Gives the Finder time to finish rearranging before the next pass.
    platform::Clock::shared().sleep(timeLimits().iconRetryPause);
    applyPositionsOnce(mismatched, shouldCancel);
    refreshFinderDesktop();
    if (retry == 1) break;
    actual = getPositions();
    if (actual.empty()) break;
    mismatched = mismatchedPositions(desired, actual);
    if (mismatched.empty()) break;
  }

  actual = getPositions();
  if (actual.empty()) return firstPass;
  const int missing = static_cast<int>(mismatchedPositions(desired, actual).size());
  return {static_cast<int>(desired.size()) - missing, missing};
}

bool groupsIntoStacks(const std::string& desktopViewSettings) {
  // "{\n    GroupBy = Kind;\n    ...}": any grouping but None makes stacks.
  static constexpr std::string_view key = "GroupBy = ";
  const std::size_t at = desktopViewSettings.find(key);
  if (at == std::string::npos) return false;
  const std::size_t start = at + key.size();
  const std::size_t end = desktopViewSettings.find_first_of(";\n", start);
  std::string value = desktopViewSettings.substr(start, end == std::string::npos ? std::string::npos : end - start);
  value = Text::trimmedASCIIWhitespace(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return !value.empty() && value != "None";
}

bool desktopUsesStacks() {
  auto result = Shell::run(program(platform::Program::defaults), {"read", "com.apple.finder", "DesktopViewSettings"},
                           scriptTimeout);
  return result.code == 0 && groupsIntoStacks(result.output);
}

std::vector<VisibilityWish> visibilityChanges(const std::vector<VisibilityWish>& desired,
                                              const std::vector<DesktopItem>& current) {
  std::map<std::string, bool> hiddenByName;
  for (const auto& item : current) hiddenByName.insert_or_assign(item.name, item.hidden);
  std::vector<VisibilityWish> changes;
  for (const auto& wish : desired) {
    auto found = hiddenByName.find(wish.name);
    if (found == hiddenByName.end() || found->second != wish.hidden) changes.push_back(wish);
  }
  return changes;
}

Counts applyVisibility(const std::vector<VisibilityWish>& wishes) {
  auto& files = platform::FileSystem::shared();
  const auto changes = visibilityChanges(wishes, getAllItems());
  Counts counts{static_cast<int>(wishes.size() - changes.size()), 0};
  bool changedSomething = false;
  const std::string folder = desktopPath();
  for (const auto& change : changes) {
    const std::string path = folder + "/" + change.name;
    if (!isDesktopEntryName(change.name) || !files.fileExists(path) || files.setHidden(path, change.hidden)) {
      ++counts.failed;
      continue;
    }
    ++counts.success;
    changedSomething = true;
  }

  bool hidesSomething = std::any_of(wishes.begin(), wishes.end(), [](const auto& wish) { return wish.hidden; });
  if (hidesSomething && finderShowsHiddenFiles()) {
    // A Finder that shows every file would show the newly hidden items too.
    enforceFinderHidesHiddenFiles();
    return counts;
  }
  if (changedSomething) refreshFinderDesktop();
  return counts;
}

}  // namespace DesktopIcons
