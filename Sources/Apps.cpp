#include "Apps.h"

#include <string_view>

#include "Platform/Clock.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"
#include "Text.h"

namespace Apps {

namespace {

constexpr double scriptTimeout = 30;
constexpr double openTimeout = 20;
constexpr double windowScriptTimeout = 5;
constexpr double finderScriptTimeout = 5;
// Gives freshly started applications time to open their windows.
constexpr double windowSettleDelay = 3;

// Three Apple events per process, whatever its number of windows: positions
// and sizes are read as whole lists.
const std::string& windowListingScript() {
  static const std::string script = Text::joinedLines({
      "tell application \"System Events\"",
      "    set output to \"\"",
      "    repeat with proc in (every process whose background only is false)",
      "        try",
      "            set procID to unix id of proc",
      "            set windowPositions to position of every window of proc",
      "            set windowSizes to size of every window of proc",
      "            repeat with i from 1 to length of windowPositions",
      "                set p to item i of windowPositions",
      "                set s to item i of windowSizes",
      "                set output to output & procID & \"||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & "
      "(item 1 of s) & \"||\" & (item 2 of s) & linefeed",
      "            end repeat",
      "        end try",
      "    end repeat",
      "    return output",
      "end tell",
  });
  return script;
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
  for (auto& app : apps) {
    if (!app.pid) continue;
    auto it = windows.find(*app.pid);
    if (it != windows.end()) app.windows = it->second;
  }
  return apps;
}

WindowsByPID getWindowsByPID() {
  auto output = Shell::runAppleScript(windowListingScript(), scriptTimeout);
  if (!output) return {};
  return parseWindowLines(*output);
}

WindowsByPID parseWindowLines(const std::string& output) {
  WindowsByPID result;
  for (const auto& line : Text::nonEmptyLines(output))
    if (auto parsed = parseWindowLine(line)) result[parsed->first].push_back(std::move(parsed->second));
  return result;
}

int launch(const std::vector<AppInfo>& apps, double staggerDelay, const Shell::CancelCheck& shouldCancel) {
  std::set<std::string> runningNames;
  for (const auto& app : getRunning()) runningNames.insert(app.name);

  std::vector<std::string> namesToShow;
  int started = 0;
  for (const auto& app : apps) {
    if (cancelled(shouldCancel)) return started;
    bool alreadyRunning = runningNames.count(app.name) > 0;
    if (alreadyRunning) namesToShow.push_back(app.name);
    if (openApp(app, shouldCancel) && !alreadyRunning) {
      ++started;
      sleepInSlices(staggerDelay);
    }
  }
  if (!namesToShow.empty()) setVisible(namesToShow, true);

  bool anyWindows = false;
  for (const auto& app : apps) anyWindows = anyWindows || !app.windows.empty();
  if (anyWindows) {
    sleepInSlices(windowSettleDelay);
    restoreWindows(apps, shouldCancel);
  }
  return started;
}

void restoreWindows(const std::vector<AppInfo>& apps, const Shell::CancelCheck& shouldCancel) {
  for (const auto& app : apps) {
    if (cancelled(shouldCancel)) return;
    if (auto script = windowRestoreScript(app)) Shell::runAppleScript(*script, windowScriptTimeout, shouldCancel);
  }
}

std::optional<std::string> windowRestoreScript(const AppInfo& app) {
  if (app.windows.empty()) return std::nullopt;
  std::string process;
  if (app.bundleID && !app.bundleID->empty())
    process = "first process whose bundle identifier is \"" + Shell::escapeForAppleScript(*app.bundleID) + "\"";
  else if (!app.name.empty())
    process = "process \"" + Shell::escapeForAppleScript(app.name) + "\"";
  else
    return std::nullopt;

  auto value = [](const IntDict& window, const char* key) {
    auto it = window.find(key);
    return std::to_string(it == window.end() ? 0 : it->second);
  };
  std::vector<std::string> lines{"tell application \"System Events\"", "  tell " + process};
  for (std::size_t i = 0; i < app.windows.size(); ++i) {
    const auto& window = app.windows[i];
    std::string number = std::to_string(i + 1);
    lines.push_back("    try");
    lines.push_back("      set position of window " + number + " to {" + value(window, "x") + ", " +
                    value(window, "y") + "}");
    lines.push_back("      set size of window " + number + " to {" + value(window, "w") + ", " +
                    value(window, "h") + "}");
    lines.push_back("    end try");
  }
  lines.push_back("  end tell");
  lines.push_back("end tell");
  return Text::joinedLines(lines);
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

void sleepInSlices(double seconds) {
  auto& clock = platform::Clock::shared();
  double start = clock.now();
  while (clock.now() - start < seconds) clock.sleep(0.1);
}

}  // namespace Apps
