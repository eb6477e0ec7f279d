#include "Apps.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"
#include "SwitchLog.h"
#include "Text.h"
#include "TimeLimits.h"

namespace Apps {

namespace {

constexpr double scriptTimeout = 30;
constexpr double openTimeout = 20;
constexpr double windowScriptTimeout = 5;
constexpr double finderScriptTimeout = 5;
// Placings of one app's windows in all: the first and those for windows that
// were moved again after it.
constexpr int windowPlacementRuns = 3;

// A process whose windows do not come within this many seconds is hung: an
// accessibility call to it waits about six, and the listing must not wait
// that long for every hung app.
constexpr int processAnswerSeconds = 3;

// A line "unanswered||pid" for each process that did not answer in time; no
// listing line begins so, since every one begins with a pid.
const char* const unansweredMarker = "unanswered||";

// The lines of a listing that read the windows of `proc` (its pid in procID)
// as one line each: pid, frame and title.
const std::vector<std::string>& processWindowLines() {
  static const std::vector<std::string> lines{
      "                set windowPositions to position of every window of proc",
      "                set windowSizes to size of every window of proc",
      "                set windowNames to {}",
      "                try",
      "                    set windowNames to name of every window of proc",
      "                end try",
      "                repeat with i from 1 to length of windowPositions",
      "                    set p to item i of windowPositions",
      "                    set s to item i of windowSizes",
      "                    set t to \"\"",
      "                    try",
      "                        set t to item i of windowNames",
      "                        if t is missing value then set t to \"\"",
      "                    end try",
      // One script line, split to fit.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "                    set output to output & procID & \"||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & "
      "(item 1 of s) & \"||\" & (item 2 of s) & \"||\" & t & linefeed",
      "                end repeat",
  };
  return lines;
}

// The end of a listing's loop over processes: a process that did not answer in
// time gives an "unanswered" line.
const std::vector<std::string>& listingTailLines() {
  static const std::vector<std::string> lines{
      "            end timeout",
      "        on error errorText number errorNumber",
      "            if errorNumber is -1712 then set output to output & \"" + std::string(unansweredMarker) +
          "\" & procID & linefeed",
      "        end try",
      "    end repeat",
      "    return output",
      "end tell",
  };
  return lines;
}

std::string listingScript(const std::vector<std::string>& perProcess) {
  std::vector<std::string> lines{
      "tell application \"System Events\"",
      "    set output to \"\"",
      "    repeat with proc in (every process whose background only is false)",
      "        set procID to 0",
      "        try",
      "            with timeout of " + std::to_string(processAnswerSeconds) + " seconds",
  };
  lines.insert(lines.end(), perProcess.begin(), perProcess.end());
  const auto& tail = listingTailLines();
  lines.insert(lines.end(), tail.begin(), tail.end());
  return Text::joinedLines(lines);
}

// One line per window: pid, frame and title ("" when it has none). Four Apple
// events per process, whatever its number of windows: positions, sizes and
// titles are read as whole lists.
const std::string& windowListingScript() {
  static const std::string script = [] {
    std::vector<std::string> lines{"                set procID to unix id of proc"};
    const auto& windows = processWindowLines();
    lines.insert(lines.end(), windows.begin(), windows.end());
    return listingScript(lines);
  }();
  return script;
}

// The processes a listing says did not answer: each is named in the log and
// the notification as the cause, as a run that timed out would be.
void noteUnanswered(const std::string& output) {
  std::set<std::int32_t> pids;
  for (const auto& line : Text::nonEmptyLines(output))
    if (line.starts_with(unansweredMarker))
      if (auto pid = Text::decimalInteger<std::int32_t>(line.substr(std::string_view(unansweredMarker).size())))
        pids.insert(*pid);
  if (pids.empty()) return;
  for (const auto& app : platform::Workspace::shared().runningApplications())
    if (pids.count(app.processIdentifier) && app.localizedName)
      SwitchLog::fail({Shell::Cause::timedOut, -1712, *app.localizedName});
}

const std::string& finderHideScript() {
  static const std::string script = Text::joinedLines({
      "tell application \"Finder\"",
      "    repeat with finderWindow in windows",
      "        try",
      "            set visible of finderWindow to false",
      "        end try",
      "    end repeat",
      "end tell",
      "tell application \"System Events\" to set visible of process \"Finder\" to true",
  });
  return script;
}

// Fields between "||", blanks around each trimmed.
std::vector<std::string> splitFields(std::string_view line) {
  auto fields = Text::split(line, "||");
  for (auto& field : fields) field = Text::trimmedSpacesAndTabs(field);
  return fields;
}

std::optional<std::pair<std::int32_t, IntDict>> parseWindowLine(std::string_view line) {
  auto fields = splitFields(line);
  if (fields.size() != 5) return std::nullopt;
  auto pid = Text::decimalInteger<std::int32_t>(fields[0]);
  if (!pid) return std::nullopt;
  IntDict window;
  const char* keys[] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    auto number = Text::truncatedInteger(fields[i + 1]);
    if (!number) return std::nullopt;
    window[keys[i]] = *number;
  }
  return std::pair{*pid, std::move(window)};
}

bool isRegular(const platform::RunningApplication& app) {
  return app.activationPolicy == platform::ActivationPolicy::regular;
}

bool isBlacklisted(const std::optional<std::string>& bundleID, const std::string& name) {
  return (bundleID && appBlacklistBundles().count(*bundleID)) || appBlacklistNames().count(name);
}

struct KeepSets {
  std::set<std::string> bundleIDs, names;

  explicit KeepSets(const std::vector<AppInfo>& keep) {
    for (const auto& app : keep) {
      if (app.bundleID) bundleIDs.insert(*app.bundleID);
      if (!app.name.empty()) names.insert(app.name);
    }
  }
  bool keeps(const platform::RunningApplication& app) const {
    return (app.bundleIdentifier && bundleIDs.count(*app.bundleIdentifier)) || names.count(*app.localizedName);
  }
};

// The regular applications other than this one, the excluded ones and the kept ones.
std::vector<platform::RunningApplication> others(const std::vector<AppInfo>& keep) {
  KeepSets keepSets(keep);
  int ownPID = platform::ProcessInfo::shared().processIdentifier();
  std::vector<platform::RunningApplication> result;
  for (auto& app : platform::Workspace::shared().runningApplications()) {
    if (!isRegular(app) || app.processIdentifier == ownPID || !app.localizedName) continue;
    if (isBlacklisted(app.bundleIdentifier, *app.localizedName) || keepSets.keeps(app)) continue;
    result.push_back(std::move(app));
  }
  return result;
}

void setVisible(const std::vector<std::string>& names, bool visible) {
  std::vector<std::string> lines{"tell application \"System Events\""};
  for (const auto& name : names) {
    if (name.empty()) continue;
    lines.push_back("  try");
    lines.push_back("    set visible of process \"" + Shell::escapeForAppleScript(name) + "\" to " +
                    (visible ? "true" : "false"));
    lines.push_back("  end try");
  }
  if (lines.size() == 1) return;
  lines.push_back("end tell");
  Shell::runAppleScript(Text::joinedLines(lines), scriptTimeout);
}

bool open(const std::vector<std::string>& arguments, const Shell::CancelCheck& shouldCancel) {
  auto openPath = platform::Programs::shared().path(platform::Program::open);
  return Shell::run(openPath, arguments, openTimeout, shouldCancel).code == 0;
}

// Bundle identifier first, then the bundle path (or the name when there is
// none), then the name.
bool openApp(const AppInfo& app, const Shell::CancelCheck& shouldCancel) {
  if (app.bundleID && !app.bundleID->empty() && open({"-b", *app.bundleID}, shouldCancel)) return true;
  const std::string& target = app.path.empty() ? app.name : app.path;
  if (!target.empty() && open({"-a", target}, shouldCancel)) return true;
  return !app.name.empty() && open({"-a", app.name}, shouldCancel);
}

bool cancelled(const Shell::CancelCheck& shouldCancel) { return shouldCancel && shouldCancel(); }

// The process of a profile's application among the running ones, else in the
// process table: the workspace's list, read here off the main thread, can lag
// behind an application just started.
std::optional<std::int32_t> runningPID(const AppInfo& app, const std::vector<AppInfo>& running) {
  const bool byBundle = app.bundleID && !app.bundleID->empty();
  for (const auto& candidate : running) {
    bool same = byBundle ? candidate.bundleID == app.bundleID : candidate.name == app.name;
    if (same) return candidate.pid;
  }
  if (!byBundle) return std::nullopt;
  auto& workspace = platform::Workspace::shared();
  for (auto pid : workspace.processesOf(*app.bundleID))
    if (!workspace.hasEnded(pid)) return pid;
  return std::nullopt;
}

// The windows System Events shows of the given processes only, looked up by
// pid: four Apple events per process, whatever its number of windows; a
// process that does not answer in time is reported as the listing reports it.
std::string shownWindowsScript(const std::vector<std::int32_t>& pids) {
  std::string list;
  for (auto pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
  std::vector<std::string> lines{
      "tell application \"System Events\"",
      "    set output to \"\"",
      "    repeat with n from 1 to length of procIDs",
      "        set procID to item n of procIDs",
      "        try",
      "            with timeout of " + std::to_string(processAnswerSeconds) + " seconds",
      "                set proc to first process whose unix id is procID",
  };
  const auto& windows = processWindowLines();
  lines.insert(lines.end(), windows.begin(), windows.end());
  const auto& tail = listingTailLines();
  lines.insert(lines.end(), tail.begin(), tail.end());
  return "set procIDs to {" + list + "}\n" + Text::joinedLines(lines);
}

// One profile application whose windows are placed, with its process once known.
struct Placement {
  Placement(const AppInfo* app_, std::optional<std::int32_t> pid_, bool started_)
      : app(app_), pid(pid_), started(started_) {}
  const AppInfo* app;
  std::optional<std::int32_t> pid;
  bool started;
  // Number of windows seen at the last look, and since when.
  std::optional<std::size_t> lastCount;
  double countSince = 0;
  bool ready = false;
};

// The shown window each saved window of `app` goes to (from 1; 0: none).
std::vector<int> targetsFor(const AppInfo& app, const ShownWindows* shown) {
  if (!shown) return {};
  // Without a title for every saved window they go to the shown ones in order.
  std::vector<std::string> titles = app.windowTitles;
  if (titles.size() != app.windows.size()) titles.assign(app.windows.size(), "");
  return matchWindows(titles, shown->titles);
}

// Whether every saved window that has a shown window to go to is already at its frame.
bool windowsInPlace(const AppInfo& app, const ShownWindows& shown) {
  const auto targets = targetsFor(app, &shown);
  bool any = false;
  for (std::size_t i = 0; i < app.windows.size() && i < targets.size(); ++i) {
    if (targets[i] < 1) continue;
    any = true;
    if (shown.frames[static_cast<std::size_t>(targets[i] - 1)] != app.windows[i]) return false;
  }
  return any;
}

// Waits until each started app shows its windows: as many as were saved, or
// some whose number has held for a moment; at most the apps' window limit.
// Looks every poll interval at the pending apps alone. Returns the last look
// at every app to place (absent for an app System Events did not answer for).
ShownByPID awaitWindows(std::vector<Placement>& placements, double limit, const Shell::CancelCheck& shouldCancel) {
  const TimeLimits& limits = timeLimits();
  auto& clock = platform::Clock::shared();
  const double deadline = clock.now() + limit;
  std::vector<std::int32_t> all;
  for (const auto& placement : placements)
    if (placement.pid) all.push_back(*placement.pid);
  auto look = readShownWindows(all);
  if (!look) return {};
  ShownByPID shown = std::move(*look);
  // Without the permission nothing would ever show up.
  const bool waitable = windowsAccessible();
  const double start = clock.now();
  for (;;) {
    const double now = clock.now();
    bool allReady = true;
    for (auto& placement : placements) {
      if (placement.ready) continue;
      if (!placement.started || !waitable) {
        placement.ready = true;
        continue;
      }
      if (!placement.pid) {
        // Started, but not among the running apps (yet): looked for a while.
        placement.ready = now - start >= std::min(limit, limits.appListed);
        allReady = allReady && placement.ready;
        continue;
      }
      auto it = shown.find(*placement.pid);
      const std::size_t count = it == shown.end() ? 0 : it->second.frames.size();
      if (count != placement.lastCount) {
        placement.lastCount = count;
        placement.countSince = now;
      }
      placement.ready =
          count >= placement.app->windows.size() || (count > 0 && now - placement.countSince >= limits.windowsSteady);
      allReady = allReady && placement.ready;
    }
    if (allReady || clock.now() >= deadline) return shown;
    if (cancelled(shouldCancel)) return shown;
    clock.sleep(limits.pollInterval);

    // A started app the workspace did not list yet may be there now.
    std::vector<AppInfo> running;
    bool listed = false;
    std::vector<std::int32_t> pending;
    for (auto& placement : placements) {
      if (placement.ready) continue;
      if (!placement.pid) {
        if (!listed) running = getRunning(), listed = true;
        placement.pid = runningPID(*placement.app, running);
      }
      if (placement.pid) pending.push_back(*placement.pid);
    }
    if (pending.empty()) continue;
    auto again = readShownWindows(pending);
    if (!again) return shown;
    for (auto pid : pending) {
      auto it = again->find(pid);
      if (it == again->end()) shown.erase(pid);
      else shown[pid] = std::move(it->second);
    }
  }
}

// The window number the i-th saved window goes to; 0 when it is left out.
int targetOf(const std::vector<int>& targets, std::size_t i) {
  return i < targets.size() ? targets[i] : static_cast<int>(i + 1);
}

std::int64_t frameValue(const IntDict& frame, const char* key) {
  auto it = frame.find(key);
  return it == frame.end() ? 0 : it->second;
}

JSON frameJSON(const IntDict& frame) {
  JSON object = JSON::object();
  for (const char* key : {"x", "y", "w", "h"}) object[key] = frameValue(frame, key);
  return object;
}

// Places the windows of the apps that are not where the profile has them,
// then reads them back and places those again that were moved meanwhile (an
// app restoring its last frame), until they stay or the placings run out.
// Apps whose windows already are at their frames are left alone. Returns
// how many apps were left alone; `mismatches` gets the windows whose frame,
// read back after an app's last placing, is not the profile's.
int placeAndVerify(const std::vector<Placement>& placements, const ShownByPID& shown,
                   const Shell::CancelCheck& shouldCancel, std::vector<WindowMismatch>* mismatches = nullptr) {
  const TimeLimits& limits = timeLimits();
  int untouched = 0;
  std::map<const AppInfo*, std::vector<WindowMismatch>> lastMissed;
  // Hands the windows that missed, each app's from its last placing, to the caller.
  auto finish = [&] {
    if (mismatches)
      for (auto& [app, missed] : lastMissed) mismatches->insert(mismatches->end(), missed.begin(), missed.end());
    return untouched;
  };
  std::vector<const Placement*> pending;
  for (const auto& placement : placements) {
    const ShownWindows* windows = nullptr;
    if (placement.pid) {
      auto it = shown.find(*placement.pid);
      if (it != shown.end()) windows = &it->second;
    }
    if (windows && windowsInPlace(*placement.app, *windows)) {
      ++untouched;
      continue;
    }
    if (cancelled(shouldCancel)) return finish();
    lastMissed[placement.app] =
        placeWindowsOf(*placement.app, targetsFor(*placement.app, windows), windowScriptTimeout, shouldCancel);
    if (placement.pid && windows) pending.push_back(&placement);
  }

  ShownByPID before = shown;
  for (int run = 1; run < windowPlacementRuns && !pending.empty(); ++run) {
    std::vector<std::int32_t> pids;
    for (const auto* placement : pending) pids.push_back(*placement->pid);
    auto after = readShownWindows(pids);
    if (!after) return finish();
    std::vector<const Placement*> moved;
    for (const auto* placement : pending) {
      auto it = after->find(*placement->pid);
      if (it == after->end() || windowsInPlace(*placement->app, it->second)) continue;
      // The same frames as before this placing: the system keeps them so (a
      // minimum size, the screen's bounds), and placing again changes nothing.
      auto earlier = before.find(*placement->pid);
      if (run > 1 && earlier != before.end() && earlier->second.frames == it->second.frames) continue;
      moved.push_back(placement);
    }
    if (moved.empty()) return finish();
    if (run > 1 && !sleepInSlices(limits.placementGap, shouldCancel)) return finish();
    for (const auto* placement : moved) {
      const auto& windows = (*after)[*placement->pid];
      lastMissed[placement->app] =
          placeWindowsOf(*placement->app, targetsFor(*placement->app, &windows), windowScriptTimeout, shouldCancel);
    }
    before = std::move(*after);
    pending = std::move(moved);
  }
  return finish();
}

}  // namespace

const std::set<std::string>& appBlacklistBundles() {
  static const std::set<std::string> bundles{"com.apple.finder", "com.harbend.app", "com.kivora.app"};
  return bundles;
}

const std::set<std::string>& appBlacklistNames() {
  static const std::set<std::string> names{"Kivora", "Finder"};
  return names;
}

std::vector<AppInfo> getRunning() {
  std::vector<AppInfo> result;
  for (const auto& app : platform::Workspace::shared().runningApplications()) {
    if (!isRegular(app) || !app.localizedName || !app.bundlePath) continue;
    if (isBlacklisted(app.bundleIdentifier, *app.localizedName)) continue;
    result.push_back({*app.localizedName, app.bundleIdentifier, *app.bundlePath, {}, app.processIdentifier});
  }
  return result;
}

std::vector<AppInfo> capture(const std::set<std::string>& exclusions) {
  return capture(exclusions, std::nullopt, false);
}

std::vector<AppInfo> capture(const std::set<std::string>& exclusions, const std::optional<ShownByPID>& listing,
                             bool listed) {
  std::vector<AppInfo> apps;
  for (auto& app : getRunning())
    if (!exclusions.count(app.name)) apps.push_back(std::move(app));
  if (apps.empty()) return apps;

  const std::optional<ShownByPID> read = listed ? std::nullopt : readWindowListing();
  const std::optional<ShownByPID>& shown = listed ? listing : read;
  if (!shown || shown->empty()) return apps;
  for (auto& app : apps) {
    if (!app.pid) continue;
    auto it = shown->find(*app.pid);
    if (it == shown->end()) continue;
    app.windows = it->second.frames;
    // Titles that are all empty tell nothing to match windows by.
    const auto& titles = it->second.titles;
    if (std::any_of(titles.begin(), titles.end(), [](const std::string& title) { return !title.empty(); }))
      app.windowTitles = titles;
  }
  return apps;
}

bool windowsAccessible() { return platform::Accessibility::shared().isProcessTrusted(false); }

const std::string& accessibilitySettingsURL() {
  static const std::string url = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
  return url;
}

std::optional<ShownByPID> readWindowListing() {
  auto output = Shell::runAppleScript(windowListingScript(), scriptTimeout);
  if (!output) return std::nullopt;
  noteUnanswered(*output);
  return parseShownWindowLines(*output);
}

WindowsByPID framesOf(const ShownByPID& shown) {
  WindowsByPID frames;
  for (const auto& [pid, windows] : shown) frames[pid] = windows.frames;
  return frames;
}

std::optional<WindowsByPID> readWindowsByPID() {
  auto listing = readWindowListing();
  if (!listing) return std::nullopt;
  return framesOf(*listing);
}

WindowsByPID getWindowsByPID() { return readWindowsByPID().value_or(WindowsByPID{}); }

TitlesByPID getWindowTitlesByPID() {
  TitlesByPID titles;
  for (const auto& [pid, windows] : readWindowListing().value_or(ShownByPID{})) titles[pid] = windows.titles;
  return titles;
}

TitlesByPID parseTitleLines(const std::string& output) {
  TitlesByPID result;
  for (const auto& line : Text::nonEmptyLines(output)) {
    auto separator = line.find("||");
    if (separator == std::string::npos) continue;
    auto pid = Text::decimalInteger<std::int32_t>(Text::trimmedSpacesAndTabs(line.substr(0, separator)));
    if (pid) result[*pid].push_back(line.substr(separator + 2));
  }
  return result;
}

std::vector<int> matchWindows(const std::vector<std::string>& savedTitles,
                              const std::vector<std::string>& shownTitles) {
  const std::size_t count = savedTitles.size();
  std::vector<int> targets(count, 0);
  std::vector<bool> taken(shownTitles.size(), false);
  for (std::size_t i = 0; i < count; ++i) {
    if (savedTitles[i].empty()) continue;
    for (std::size_t j = 0; j < shownTitles.size(); ++j) {
      if (!taken[j] && shownTitles[j] == savedTitles[i]) {
        targets[i] = static_cast<int>(j + 1);
        taken[j] = true;
        break;
      }
    }
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (targets[i]) continue;
    while (next < taken.size() && taken[next]) ++next;
    if (next < taken.size()) {
      taken[next] = true;
      targets[i] = static_cast<int>(next + 1);
    }
  }
  return targets;
}

WindowsByPID parseWindowLines(const std::string& output) {
  WindowsByPID result;
  for (const auto& line : Text::nonEmptyLines(output))
    if (auto parsed = parseWindowLine(line)) result[parsed->first].push_back(std::move(parsed->second));
  return result;
}

ShownByPID parseShownWindowLines(const std::string& output) {
  ShownByPID result;
  for (const auto& line : Text::nonEmptyLines(output)) {
    // The title comes last and may hold "||" itself.
    std::size_t at = 0;
    for (int field = 0; field < 5 && at != std::string::npos; ++field) {
      at = line.find("||", at);
      if (at != std::string::npos) at += 2;
    }
    // Without a fifth separator the line has no title.
    const std::string_view frame =
        at == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, at - 2);
    auto parsed = parseWindowLine(frame);
    if (!parsed) continue;
    auto& windows = result[parsed->first];
    windows.frames.push_back(std::move(parsed->second));
    windows.titles.push_back(at == std::string::npos ? std::string() : line.substr(at));
  }
  return result;
}

std::optional<ShownByPID> readShownWindows(const std::vector<std::int32_t>& pids) {
  if (pids.empty()) return ShownByPID{};
  auto output = Shell::runAppleScript(shownWindowsScript(pids), scriptTimeout);
  if (!output) return std::nullopt;
  noteUnanswered(*output);
  return parseShownWindowLines(*output);
}

int launch(const std::vector<AppInfo>& apps, double staggerDelay, const Shell::CancelCheck& shouldCancel,
           std::vector<WindowMismatch>* windowMismatches) {
  // A hand-edited delay must not hold the restore queue for ever.
  staggerDelay = std::clamp(staggerDelay, 0.0, maxLaunchDelay);
  std::set<std::string> runningNames;
  for (const auto& app : getRunning()) runningNames.insert(app.name);

  std::vector<std::string> namesToShow;
  std::set<const AppInfo*> startedApps;
  int started = 0;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const AppInfo& app = apps[i];
    if (cancelled(shouldCancel)) return started;
    bool alreadyRunning = runningNames.count(app.name) > 0;
    if (alreadyRunning) namesToShow.push_back(app.name);
    if (openApp(app, shouldCancel) && !alreadyRunning) {
      ++started;
      startedApps.insert(&app);
      // The stagger lies between launches: none after the last app to start.
      bool anotherLaunch = std::any_of(apps.begin() + static_cast<std::ptrdiff_t>(i) + 1, apps.end(),
                                       [&](const AppInfo& later) { return !runningNames.count(later.name); });
      if (anotherLaunch && !sleepInSlices(staggerDelay, shouldCancel)) return started;
    }
  }
  if (!namesToShow.empty()) setVisible(namesToShow, true);

  std::vector<Placement> placements;
  const auto running = getRunning();
  for (const auto& app : apps)
    if (!app.windows.empty()) placements.emplace_back(&app, runningPID(app, running), startedApps.count(&app) > 0);
  if (placements.empty() || cancelled(shouldCancel)) return started;
  const ShownByPID shown = awaitWindows(placements, timeLimits().appWindows, shouldCancel);
  if (cancelled(shouldCancel)) return started;
  const int untouched = placeAndVerify(placements, shown, shouldCancel, windowMismatches);
  if (untouched > 0) SwitchLog::count("apps_in_place", untouched);
  return started;
}

void restoreWindows(const std::vector<AppInfo>& apps, const Shell::CancelCheck& shouldCancel) {
  std::vector<Placement> placements;
  const auto running = getRunning();
  std::vector<std::int32_t> pids;
  for (const auto& app : apps) {
    if (app.windows.empty()) continue;
    placements.emplace_back(&app, runningPID(app, running), false);
    if (placements.back().pid) pids.push_back(*placements.back().pid);
  }
  if (placements.empty()) return;
  placeAndVerify(placements, readShownWindows(pids).value_or(ShownByPID{}), shouldCancel);
}

bool placeWindowsWhenShown(const AppInfo& app, std::optional<std::int32_t> pid, double limit,
                           const Shell::CancelCheck& shouldCancel) {
  if (app.windows.empty()) return false;
  std::vector<Placement> placements;
  placements.emplace_back(&app, pid, limit > 0);
  const ShownByPID shown = awaitWindows(placements, limit, shouldCancel);
  if (cancelled(shouldCancel)) return false;
  return placeAndVerify(placements, shown, shouldCancel) > 0;
}

std::optional<std::string> windowRestoreScript(const AppInfo& app, const std::vector<int>& targets) {
  if (app.windows.empty()) return std::nullopt;
  std::string process;
  if (app.bundleID && !app.bundleID->empty())
    process = "first process whose bundle identifier is \"" + Shell::escapeForAppleScript(*app.bundleID) + "\"";
  else if (!app.name.empty()) process = "process \"" + Shell::escapeForAppleScript(app.name) + "\"";
  else return std::nullopt;

  auto value = [](const IntDict& window, const char* key) { return std::to_string(frameValue(window, key)); };
  // A hung app gets one bounded wait, not one per step: the first step that
  // times out ends the script with the app named.
  const std::string timedOut = "      if errorNumber is -1712 then error \"" + Shell::escapeForAppleScript(app.name) +
                               " got an error: AppleEvent timed out.\" number -1712";
  std::vector<std::string> lines{"tell application \"System Events\"", "  set output to \"\"",
                                 "  with timeout of " + std::to_string(processAnswerSeconds) + " seconds",
                                 "  tell " + process};
  for (std::size_t i = 0; i < app.windows.size(); ++i) {
    const auto& window = app.windows[i];
    const int target = targetOf(targets, i);
    if (target < 1) continue;
    const std::string number = std::to_string(target);
    const std::string size =
        "      set size of window " + number + " to {" + value(window, "w") + ", " + value(window, "h") + "}";
    // Each step in its own try: a fixed-size window still moves.
    for (const std::string& step :
         {size,
          "      set position of window " + number + " to {" + value(window, "x") + ", " + value(window, "y") + "}",
          size}) {
      lines.push_back("    try");
      lines.push_back(step);
      lines.push_back("    on error errorText number errorNumber");
      lines.push_back(timedOut);
      lines.push_back("    end try");
    }
    lines.push_back("    try");
    lines.push_back("      set p to position of window " + number);
    lines.push_back("      set s to size of window " + number);
    lines.push_back("      set output to output & \"" + number +
                    "||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & (item 1 of s) & \"||\" & "
                    "(item 2 of s) & linefeed");
    lines.push_back("    on error errorText number errorNumber");
    lines.push_back(timedOut);
    lines.push_back("    end try");
  }
  lines.push_back("  end tell");
  lines.push_back("  end timeout");
  lines.push_back("  return output");
  lines.push_back("end tell");
  return Text::joinedLines(lines);
}

std::map<int, IntDict> parseFrameReadBack(const std::string& output) {
  std::map<int, IntDict> frames;
  for (auto& [number, windows] : parseWindowLines(output))
    if (number > 0 && !windows.empty()) frames[number] = windows.back();
  return frames;
}

std::vector<WindowMismatch> frameMismatches(const AppInfo& app, const std::vector<int>& targets,
                                            const std::map<int, IntDict>& got) {
  std::vector<WindowMismatch> mismatches;
  for (std::size_t i = 0; i < app.windows.size(); ++i) {
    const int target = targetOf(targets, i);
    if (target < 1) continue;
    const IntDict& asked = app.windows[i];
    const std::string title = i < app.windowTitles.size() ? app.windowTitles[i] : std::string();
    auto found = got.find(target);
    if (found == got.end()) {
      mismatches.push_back({app.name, target, title, asked, std::nullopt});
      continue;
    }
    for (const char* key : {"x", "y", "w", "h"}) {
      const std::int64_t difference = frameValue(found->second, key) - frameValue(asked, key);
      if (difference > frameTolerance || difference < -frameTolerance) {
        mismatches.push_back({app.name, target, title, asked, found->second});
        break;
      }
    }
  }
  return mismatches;
}

std::vector<WindowMismatch> placeWindowsOf(const AppInfo& app, const std::vector<int>& targets, double timeout,
                                           const Shell::CancelCheck& shouldCancel) {
  auto script = windowRestoreScript(app, targets);
  if (!script) return {};
  auto output = Shell::runAppleScript(*script, timeout, shouldCancel);
  // A script that failed as a whole placed nothing and read nothing: its
  // failure, with the app it names, is in the log already.
  if (!output) return {};
  const std::map<int, IntDict> got = parseFrameReadBack(*output);
  for (std::size_t i = 0; i < app.windows.size(); ++i) {
    const int target = targetOf(targets, i);
    if (target < 1) continue;
    JSON note{{"window", app.name + " " + std::to_string(target)}, {"asked", frameJSON(app.windows[i])}};
    auto found = got.find(target);
    note["got"] = found == got.end() ? JSON() : frameJSON(found->second);
    SwitchLog::note(std::move(note));
  }
  return frameMismatches(app, targets, got);
}

int hideOthers(const std::vector<AppInfo>& keep) {
  std::vector<std::string> names;
  for (const auto& app : others(keep))
    if (!app.hidden) names.push_back(*app.localizedName);
  Shell::runAppleScript(finderHideScript(), finderScriptTimeout);
  setVisible(names, false);
  return static_cast<int>(names.size());
}

int quitOthers(const std::vector<AppInfo>& keep) {
  auto& workspace = platform::Workspace::shared();
  int accepted = 0;
  for (const auto& app : others(keep))
    if (workspace.terminate(app.processIdentifier)) ++accepted;
  return accepted;
}

bool sleepInSlices(double seconds, const Shell::CancelCheck& shouldCancel) {
  auto& clock = platform::Clock::shared();
  double start = clock.now();
  while (clock.now() - start < seconds) {
    if (cancelled(shouldCancel)) return false;
    clock.sleep(0.1);
  }
  return !cancelled(shouldCancel);
}

namespace {

// A screen's frame in System Events' coordinates: from the main screen's top left, downwards.
struct TopLeftScreenRect {
  std::int64_t x, y, w, h;
  bool contains(std::int64_t px, std::int64_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

TopLeftScreenRect topLeftRectOf(const Displays::Frame& screen, const Displays::Frame& main) {
  return {screen.x, main.y + main.h - (screen.y + screen.h), screen.w, screen.h};
}

const Displays::Frame* layoutScreenWithUUID(const std::vector<Displays::Frame>& layout, const std::string& uuid) {
  if (uuid.empty()) return nullptr;
  for (const auto& screen : layout)
    if (screen.uuid == uuid) return &screen;
  return nullptr;
}

}  // namespace

std::vector<std::string> screensOfWindows(const std::vector<IntDict>& windows,
                                          const std::vector<Displays::Frame>& layout) {
  if (std::none_of(layout.begin(), layout.end(), [](const Displays::Frame& screen) { return !screen.uuid.empty(); }))
    return {};
  std::vector<std::string> screens;
  screens.reserve(windows.size());
  for (const auto& window : windows) {
    auto at = [&](const char* key) {
      auto found = window.find(key);
      return found == window.end() ? std::int64_t{0} : found->second;
    };
    const std::int64_t x = at("x"), y = at("y"), w = at("w"), h = at("h");
    std::string on;
    for (auto point : {std::pair{x + w / 2, y + h / 2}, std::pair{x, y}}) {
      for (const auto& screen : layout)
        if (topLeftRectOf(screen, layout.front()).contains(point.first, point.second)) {
          on = screen.uuid;
          break;
        }
      if (!on.empty()) break;
    }
    screens.push_back(std::move(on));
  }
  return screens;
}

void followScreens(std::vector<AppInfo>& apps, const std::vector<Displays::Frame>& stored,
                   const std::vector<Displays::Frame>& current) {
  if (stored.empty() || current.empty()) return;
  for (auto& app : apps) {
    if (app.windowScreens.size() != app.windows.size()) continue;
    for (std::size_t i = 0; i < app.windows.size(); ++i) {
      const Displays::Frame* then = layoutScreenWithUUID(stored, app.windowScreens[i]);
      const Displays::Frame* now = layoutScreenWithUUID(current, app.windowScreens[i]);
      if (!then || !now) continue;
      const TopLeftScreenRect from = topLeftRectOf(*then, stored.front());
      const TopLeftScreenRect to = topLeftRectOf(*now, current.front());
      if (from.x == to.x && from.y == to.y) continue;
      IntDict& window = app.windows[i];
      window["x"] += to.x - from.x;
      window["y"] += to.y - from.y;
    }
  }
}

}  // namespace Apps
