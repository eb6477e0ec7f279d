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

namespace Apps {

namespace {

constexpr double scriptTimeout = 30;
constexpr double openTimeout = 20;
constexpr double windowScriptTimeout = 5;
constexpr double finderScriptTimeout = 5;
// Gives freshly started applications time to open their windows.
constexpr double windowSettleDelay = 3;
// Beyond that, started applications that are slow to draw are waited for
// this long at most, looking once a second.
constexpr double windowWaitLimit = 10;
constexpr double windowLookInterval = 1;

// A process whose windows do not come within this many seconds is hung: an
// accessibility call to it waits about six, and the listing must not wait
// that long for every hung app.
constexpr int processAnswerSeconds = 3;

// A line "unanswered||pid" for each process that did not answer in time; no
// listing line begins so, since every one begins with a pid.
const char* const unansweredMarker = "unanswered||";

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
  const std::vector<std::string> tail{
      "            end timeout",
      "        on error errorText number errorNumber",
      "            if errorNumber is -1712 then set output to output & \"" + std::string(unansweredMarker) +
          "\" & procID & linefeed",
      "        end try",
      "    end repeat",
      "    return output",
      "end tell",
  };
  lines.insert(lines.end(), tail.begin(), tail.end());
  return Text::joinedLines(lines);
}

// Three Apple events per process, whatever its number of windows: positions
// and sizes are read as whole lists.
const std::string& windowListingScript() {
  static const std::string script = listingScript({
      "                set procID to unix id of proc",
      "                set windowPositions to position of every window of proc",
      "                set windowSizes to size of every window of proc",
      "                repeat with i from 1 to length of windowPositions",
      "                    set p to item i of windowPositions",
      "                    set s to item i of windowSizes",
      "                    set output to output & procID & \"||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & "
      "(item 1 of s) & \"||\" & (item 2 of s) & linefeed",
      "                end repeat",
  });
  return script;
}

// One line per window: pid, then the title ("" when it has none). Two Apple
// events per process: the titles are read as one list.
const std::string& windowTitlesScript() {
  static const std::string script = listingScript({
      "                set procID to unix id of proc",
      "                set windowNames to name of every window of proc",
      "                repeat with i from 1 to length of windowNames",
      "                    set t to item i of windowNames",
      "                    if t is missing value then set t to \"\"",
      "                    set output to output & procID & \"||\" & t & linefeed",
      "                end repeat",
  });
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

// The process of a profile's application among the running ones.
std::optional<std::int32_t> runningPID(const AppInfo& app, const std::vector<AppInfo>& running) {
  for (const auto& candidate : running) {
    bool same = app.bundleID && !app.bundleID->empty() ? candidate.bundleID == app.bundleID : candidate.name == app.name;
    if (same) return candidate.pid;
  }
  return std::nullopt;
}

// After the settle delay, an application started by this restore may not have
// drawn its windows yet: look again once a second until each shows as many as
// were saved, or shows some and no more than at the last look, or the bound
// is reached. Returns the last look's titles.
TitlesByPID waitForWindows(const std::vector<AppInfo>& apps, const std::set<std::string>& started,
                           const Shell::CancelCheck& shouldCancel) {
  auto& clock = platform::Clock::shared();
  const double start = clock.now();
  std::map<std::size_t, std::size_t> lastCounts;
  for (;;) {
    TitlesByPID shown = getWindowTitlesByPID();
    if (!windowsAccessible()) return shown;  // nothing would ever show up
    const auto running = getRunning();
    bool ready = true;
    for (std::size_t i = 0; i < apps.size(); ++i) {
      if (apps[i].windows.empty() || !started.count(apps[i].name)) continue;
      auto pid = runningPID(apps[i], running);
      if (!pid) continue;
      auto it = shown.find(*pid);
      std::size_t count = it == shown.end() ? 0 : it->second.size();
      auto last = lastCounts.find(i);
      bool settled = count >= apps[i].windows.size() || (count > 0 && last != lastCounts.end() && last->second == count);
      lastCounts[i] = count;
      ready = ready && settled;
    }
    if (ready || clock.now() - start >= windowWaitLimit) return shown;
    if (!sleepInSlices(windowLookInterval, shouldCancel)) return shown;
  }
}

std::vector<WindowMismatch> placeWindows(const std::vector<AppInfo>& apps, const TitlesByPID& shown,
                                         const Shell::CancelCheck& shouldCancel) {
  std::vector<WindowMismatch> mismatches;
  const auto running = getRunning();
  for (const auto& app : apps) {
    if (cancelled(shouldCancel)) break;
    std::vector<int> targets;
    if (auto pid = runningPID(app, running); pid && shown.count(*pid))
      targets = matchWindows(app.windowTitles, shown.at(*pid));
    auto missed = placeWindowsOf(app, targets, windowScriptTimeout, shouldCancel);
    mismatches.insert(mismatches.end(), missed.begin(), missed.end());
  }
  return mismatches;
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
  std::vector<AppInfo> apps;
  for (auto& app : getRunning())
    if (!exclusions.count(app.name)) apps.push_back(std::move(app));
  if (apps.empty()) return apps;

  WindowsByPID windows = getWindowsByPID();
  if (windows.empty()) return apps;
  const TitlesByPID titles = getWindowTitlesByPID();
  for (auto& app : apps) {
    if (!app.pid) continue;
    auto it = windows.find(*app.pid);
    if (it != windows.end()) app.windows = it->second;
    // Titles count only when both listings saw the same windows.
    auto named = titles.find(*app.pid);
    if (named != titles.end() && named->second.size() == app.windows.size()) app.windowTitles = named->second;
  }
  return apps;
}

bool windowsAccessible() { return platform::Accessibility::shared().isProcessTrusted(false); }

const std::string& accessibilitySettingsURL() {
  static const std::string url = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
  return url;
}

std::optional<WindowsByPID> readWindowsByPID() {
  auto output = Shell::runAppleScript(windowListingScript(), scriptTimeout);
  if (!output) return std::nullopt;
  noteUnanswered(*output);
  return parseWindowLines(*output);
}

WindowsByPID getWindowsByPID() { return readWindowsByPID().value_or(WindowsByPID{}); }

TitlesByPID getWindowTitlesByPID() {
  auto output = Shell::runAppleScript(windowTitlesScript(), scriptTimeout);
  if (!output) return {};
  noteUnanswered(*output);
  return parseTitleLines(*output);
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

std::vector<int> matchWindows(const std::vector<std::string>& savedTitles, const std::vector<std::string>& shownTitles) {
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

int launch(const std::vector<AppInfo>& apps, double staggerDelay, const Shell::CancelCheck& shouldCancel,
           std::vector<WindowMismatch>* windowMismatches) {
  // A hand-edited delay must not hold the restore queue for ever.
  staggerDelay = std::clamp(staggerDelay, 0.0, maxLaunchDelay);
  std::set<std::string> runningNames;
  for (const auto& app : getRunning()) runningNames.insert(app.name);

  std::vector<std::string> namesToShow;
  std::set<std::string> startedNames;
  int started = 0;
  for (const auto& app : apps) {
    if (cancelled(shouldCancel)) return started;
    bool alreadyRunning = runningNames.count(app.name) > 0;
    if (alreadyRunning) namesToShow.push_back(app.name);
    if (openApp(app, shouldCancel) && !alreadyRunning) {
      ++started;
      startedNames.insert(app.name);
      if (!sleepInSlices(staggerDelay, shouldCancel)) return started;
    }
  }
  if (!namesToShow.empty()) setVisible(namesToShow, true);

  bool anyWindows = false;
  for (const auto& app : apps) anyWindows = anyWindows || !app.windows.empty();
  if (anyWindows) {
    if (!sleepInSlices(windowSettleDelay, shouldCancel)) return started;
    auto mismatches = placeWindows(apps, waitForWindows(apps, startedNames, shouldCancel), shouldCancel);
    if (windowMismatches) *windowMismatches = std::move(mismatches);
  }
  return started;
}

void restoreWindows(const std::vector<AppInfo>& apps, const Shell::CancelCheck& shouldCancel) {
  bool anyWindows = false;
  for (const auto& app : apps) anyWindows = anyWindows || !app.windows.empty();
  placeWindows(apps, anyWindows ? getWindowTitlesByPID() : TitlesByPID{}, shouldCancel);
}

std::optional<std::string> windowRestoreScript(const AppInfo& app, const std::vector<int>& targets) {
  if (app.windows.empty()) return std::nullopt;
  std::string process;
  if (app.bundleID && !app.bundleID->empty())
    process = "first process whose bundle identifier is \"" + Shell::escapeForAppleScript(*app.bundleID) + "\"";
  else if (!app.name.empty())
    process = "process \"" + Shell::escapeForAppleScript(app.name) + "\"";
  else
    return std::nullopt;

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
    const std::string size = "      set size of window " + number + " to {" + value(window, "w") + ", " +
                             value(window, "h") + "}";
    // Each step in its own try: a fixed-size window still moves.
    for (const std::string& step :
         {size, "      set position of window " + number + " to {" + value(window, "x") + ", " + value(window, "y") + "}",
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

}  // namespace Apps
