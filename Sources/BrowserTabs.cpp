#include "BrowserTabs.h"

#include <algorithm>
#include <string_view>

#include "Apps.h"
#include "LicenseText.h"
#include "Platform/Clock.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"
#include "Text.h"
#include "TimeLimits.h"

namespace BrowserTabs {

namespace {

struct Browser {
  std::string name;
  std::string bundleID;
};

const std::vector<Browser>& supportedBrowsers() {
  static const std::vector<Browser> browsers{
      {"Safari", "com.apple.Safari"},
      {"Google Chrome", "com.google.Chrome"},
      {"Microsoft Edge", "com.microsoft.edgemac"},
  };
  return browsers;
}

bool isSupported(const std::string& bundleID) {
  for (const auto& browser : supportedBrowsers())
    if (browser.bundleID == bundleID) return true;
  return false;
}

bool isSelected(const std::string& bundleID, const Selection& selection) {
  return !selection || selection->count(bundleID) > 0;
}

constexpr double tabScriptTimeout = 30;
// No address: validURLs drops it.
constexpr const char* privateWindowLine = "#private-window";
constexpr double quitScriptTimeout = 2;
constexpr double openTimeout = 20;
constexpr double windowScriptTimeout = 5;

// A hung browser costs each of its events the timeout, not the runner's limit.
constexpr int tabEventTimeout = 5;

// Private windows are left out; a window whose mode cannot be read counts as
// ordinary. A window's addresses are one Apple event; only when that fails is
// each tab asked alone, so one unreadable tab costs no more than itself.
// With `markPrivate` each private window adds a line of its own, privateWindowLine.
std::string tabScript(const std::string& browserName, bool markPrivate = false) {
  const std::string privateBranch = markPrivate ? "        else\n            set output to output & \"" +
                                                      std::string(privateWindowLine) + "\" & linefeed\n"
                                                : "";
  return "with timeout of " + std::to_string(tabEventTimeout) + " seconds\n" + "tell application \"" +
         Shell::escapeForAppleScript(browserName) + "\"\n" +
         R"(    set output to ""
    repeat with w in windows
        set isPrivate to false
        try
            if (mode of w as string) is "incognito" then set isPrivate to true
        end try
        if not isPrivate then
            try
                set tabURLs to URL of every tab of w
            on error
                set tabURLs to {}
                repeat with t in tabs of w
                    try
                        set tabURLs to tabURLs & {URL of t}
                    end try
                end repeat
            end try
            repeat with i from 1 to length of tabURLs
                set output to output & (item i of tabURLs) & linefeed
            end repeat
)" + privateBranch +
         R"(        end if
    end repeat
    return output
end tell
end timeout)";
}

// Responses are ignored so that a browser asking to confirm the quit cannot hold the script.
std::string quitScript(const std::string& browserName) {
  return "ignoring application responses\n    tell application \"" + browserName + "\" to quit\nend ignoring";
}

// --- Address syntax -------------------------------------------------------

struct URLParts {
  std::string scheme;  // lower case
  std::optional<std::string> host;
  std::string path;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(char c) { return Text::isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The strict characters of an authority, with every "%" starting an escape.
bool isAuthorityText(std::string_view text) {
  static const std::string_view allowed = "-._~!$&'()*+,;=:@[]";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!isAlpha(c) && !Text::isDigit(c) && allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Paths, queries and fragments are taken as browsers report them (brackets,
// bars and the like unescaped); only blanks and control characters are foreign.
bool isPathText(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool hasBrackets(std::string_view text) { return text.find_first_of("[]") != std::string_view::npos; }

// Host of an authority, without user information and port ("" when empty);
// none when the authority is malformed. Brackets only around an address literal.
std::optional<std::string> parseHost(std::string_view authority) {
  if (!isAuthorityText(authority)) return std::nullopt;
  auto at = authority.find('@');
  if (at != std::string_view::npos) {
    if (authority.find('@', at + 1) != std::string_view::npos || hasBrackets(authority.substr(0, at)))
      return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority, inner = authority, port;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    inner = host.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = inner = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (hasBrackets(inner)) return std::nullopt;
  for (char c : port)
    if (!Text::isDigit(c)) return std::nullopt;
  return std::string(host);
}

// An absolute address: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
std::optional<URLParts> parseURL(std::string_view text) {
  auto colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || !isAlpha(text.front())) return std::nullopt;
  for (char c : text.substr(0, colon))
    if (!isAlpha(c) && !Text::isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;

  URLParts parts{Text::lowercased(text.substr(0, colon)), std::nullopt, {}};
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    auto host = parseHost(rest.substr(0, end));
    if (!host) return std::nullopt;
    if (!host->empty()) parts.host = std::move(*host);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (!isPathText(rest)) return std::nullopt;
  parts.path = std::string(rest.substr(0, rest.find_first_of("?#")));
  return parts;
}

bool isAccepted(const std::string& candidate) {
  auto url = parseURL(candidate);
  if (!url) return false;
  if (url->scheme == "http" || url->scheme == "https") return url->host.has_value();
  if (url->scheme == "file")
    return (!url->host || Text::lowercased(*url->host) == "localhost") && !url->path.empty() &&
           url->path.front() == '/';
  return false;
}

// --- Save merge -----------------------------------------------------------

// Entries of a running browser that the capture missed are carried over;
// captured entries always win.
template <class Map>
Map merged(const Map& captured, const Map& previous, const std::optional<std::set<std::string>>& running,
           std::vector<std::string>* preserved) {
  Map result = captured;
  for (const auto& [bundleID, entry] : previous) {
    if (captured.count(bundleID) || (running && !running->count(bundleID))) continue;
    result[bundleID] = entry;
    if (preserved) preserved->push_back(browserName(bundleID));
  }
  return result;
}

// --- Quitting ---------------------------------------------------------------

struct StopResult {
  bool stopped;
  std::optional<std::string> message;
};

bool waitUntilStopped(const std::vector<std::int32_t>& pids, double timeout, const Shell::CancelCheck& shouldCancel) {
  auto& clock = platform::Clock::shared();
  auto& workspace = platform::Workspace::shared();
  double deadline = clock.now() + timeout;
  do {
    bool allEnded = true;
    for (auto pid : pids) allEnded = allEnded && workspace.hasEnded(pid);
    if (allEnded) return true;
    if (shouldCancel && shouldCancel()) return false;
    clock.sleep(timeLimits().pollInterval);
  } while (clock.now() < deadline);
  return false;
}

StopResult stop(const Browser& browser, const Shell::CancelCheck& shouldCancel) {
  auto& workspace = platform::Workspace::shared();
  std::vector<std::int32_t> pids;
  for (auto pid : workspace.processesOf(browser.bundleID))
    if (!workspace.hasEnded(pid)) pids.push_back(pid);
  if (pids.empty()) return {true, std::nullopt};

  auto osascript = platform::Programs::shared().path(platform::Program::osascript);
  if (Shell::run(osascript, {"-e", quitScript(browser.name)}, quitScriptTimeout, shouldCancel).code != 0) {
    for (auto pid : pids)
      if (!workspace.hasEnded(pid)) workspace.terminate(pid);
  }
  if (waitUntilStopped(pids, timeLimits().browserQuit, shouldCancel)) return {true, std::nullopt};
  return {false, Localization::text(browser.name + ": Beenden wurde nach 15 Sekunden nicht abgeschlossen",
                                    browser.name + ": quit did not complete within 15 seconds")};
}

// A browser set to restore its last session brings back the windows it had
// when it quit besides the one `open` made for the profile's addresses (its
// front window). Closing them keeps switches from piling up windows.
std::string closeRestoredWindowsScript(const std::string& browserName) {
  return "tell application \"" + Shell::escapeForAppleScript(browserName) + "\"\n" +
         R"(    repeat with i from (count of windows) to 2 by -1
        close window i
    end repeat
end tell)";
}

// The running process of a browser, if one has not ended.
std::optional<std::int32_t> browserPID(const Browser& browser) {
  auto& workspace = platform::Workspace::shared();
  for (auto pid : workspace.processesOf(browser.bundleID))
    if (!workspace.hasEnded(pid)) return pid;
  return std::nullopt;
}

// Whether the running browser already shows exactly these addresses, in this
// order, window by window, as a save would read them. Asked with a short
// limit: a browser too busy to answer is quit and started as before.
bool showsTabs(const Browser& browser, const std::vector<std::string>& urls) {
  auto output = Shell::runAppleScript(tabScript(browser.name), windowScriptTimeout);
  return output && validURLs(Text::nonEmptyLines(*output)) == urls;
}

}  // namespace

std::set<std::string> runningBundleIDs() {
  std::set<std::string> result;
  for (const auto& app : platform::Workspace::shared().runningApplications())
    if (app.bundleIdentifier) result.insert(*app.bundleIdentifier);
  return result;
}

Selection selectedBrowsers(const std::optional<std::vector<std::string>>& appNames,
                           const std::set<std::string>& bundleIDs) {
  if (!appNames) return std::nullopt;
  std::set<std::string> names(appNames->begin(), appNames->end());
  std::set<std::string> selection;
  for (const auto& browser : supportedBrowsers())
    if (bundleIDs.count(browser.bundleID) || names.count(browser.name)) selection.insert(browser.bundleID);
  return selection;
}

TabsCapture captureTabs(const Selection& selection) {
  auto running = runningBundleIDs();
  TabsCapture result;
  for (const auto& browser : supportedBrowsers()) {
    if (!running.count(browser.bundleID) || !isSelected(browser.bundleID, selection)) continue;
    auto output = Shell::runAppleScript(tabScript(browser.name), tabScriptTimeout);
    if (!output) {
      result.failed.push_back(browser.bundleID);
      continue;
    }
    auto urls = validURLs(Text::nonEmptyLines(*output));
    if (!urls.empty()) result.tabs[browser.bundleID] = std::move(urls);
  }
  return result;
}

TabsMap capture(const Selection& selection) { return captureTabs(selection).tabs; }

SessionsCapture captureSessions(const Selection& selection) {
  auto running = runningBundleIDs();
  SessionsCapture result;
  for (const auto& browser : supportedBrowsers()) {
    if (!running.count(browser.bundleID) || !isSelected(browser.bundleID, selection)) continue;
    auto output = Shell::runAppleScript(tabScript(browser.name, true), tabScriptTimeout);
    if (!output) {
      result.failed.push_back(browser.bundleID);
      continue;
    }
    const auto lines = Text::nonEmptyLines(*output);
    const auto privateWindows = std::count(lines.begin(), lines.end(), privateWindowLine);
    if (privateWindows > 0) result.privateWindows[browser.bundleID] = static_cast<int>(privateWindows);
    auto urls = validURLs(lines);
    if (!urls.empty()) result.tabs[browser.bundleID] = std::move(urls);
  }
  return result;
}

WindowFramesMap captureWindowPositions(const Selection& selection) {
  return windowPositions(Apps::getWindowsByPID(), selection);
}

WindowFramesMap windowPositions(const Apps::WindowsByPID& windows, const Selection& selection) {
  WindowFramesMap result;
  for (const auto& app : platform::Workspace::shared().runningApplications()) {
    if (!app.bundleIdentifier || !isSupported(*app.bundleIdentifier) || !isSelected(*app.bundleIdentifier, selection))
      continue;
    auto it = windows.find(app.processIdentifier);
    if (it == windows.end() || it->second.empty()) continue;
    auto& entry = result[*app.bundleIdentifier];
    entry.insert(entry.end(), it->second.begin(), it->second.end());
  }
  return result;
}

std::vector<std::string> validURLs(const std::vector<std::string>& candidates) {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const auto& candidate : candidates)
    if (isAccepted(candidate) && seen.insert(candidate).second) result.push_back(candidate);
  return result;
}

TabsMap parse(const JSON* value) {
  TabsMap result;
  if (!value || !value->is_object()) return result;
  for (const auto& [bundleID, entry] : value->items()) {
    std::vector<std::string> strings;
    if (entry.is_array()) {
      for (const auto& element : entry) {
        if (!element.is_string()) {
          strings.clear();
          break;
        }
        strings.push_back(element.get<std::string>());
      }
    }
    auto urls = validURLs(strings);
    if (!urls.empty()) result[bundleID] = std::move(urls);
  }
  return result;
}

WindowFramesMap parseWindowPositions(const JSON* value) {
  WindowFramesMap result;
  if (!value || !value->is_object()) return result;
  for (const auto& [bundleID, entry] : value->items()) {
    if (!entry.is_array()) continue;
    std::vector<IntDict> frames;
    for (const auto& element : entry) {
      auto frame = JSONNumber::intDict(&element, JSONNumber::frameKeys());
      if (frame && frame->at("w") > 0 && frame->at("h") > 0) frames.push_back(std::move(*frame));
    }
    if (!frames.empty()) result[bundleID] = std::move(frames);
  }
  return result;
}

TabsForSave tabsForSave(const TabsMap& captured, const JSON* existing, bool captureRequested,
                        const std::optional<std::set<std::string>>& runningBundleIDs) {
  if (!captureRequested) return {captured, {}};
  TabsForSave result;
  result.tabs = merged(captured, parse(existing), runningBundleIDs, &result.preserved);
  return result;
}

WindowFramesMap windowPositionsForSave(const WindowFramesMap& captured, const JSON* existing, bool captureRequested,
                                       const std::optional<std::set<std::string>>& runningBundleIDs) {
  if (!captureRequested) return captured;
  return merged(captured, parseWindowPositions(existing), runningBundleIDs, nullptr);
}

std::string browserName(const std::string& bundleID) {
  for (const auto& browser : supportedBrowsers())
    if (browser.bundleID == bundleID) return browser.name;
  return bundleID;
}

RestoreOutcome restore(const TabsMap& tabs, const WindowFramesMap& windowPositions,
                       const Shell::CancelCheck& shouldCancel) {
  auto& workspace = platform::Workspace::shared();
  auto open = platform::Programs::shared().path(platform::Program::open);
  RestoreOutcome outcome;
  for (const auto& browser : supportedBrowsers()) {
    if (!workspace.urlForApplication(browser.bundleID)) continue;
    auto entry = tabs.find(browser.bundleID);
    if (entry == tabs.end()) continue;
    auto urls = validURLs(entry->second);
    if (urls.empty()) continue;

    auto frames = windowPositions.find(browser.bundleID);
    const bool placeFrames = frames != windowPositions.end() && !frames->second.empty();
    const Apps::AppInfo windowsApp{browser.name, browser.bundleID, "",
                                   placeFrames ? frames->second : std::vector<IntDict>{}, std::nullopt};

    // A browser that already shows the profile's tabs keeps running; only
    // its windows are put where the profile has them.
    if (auto pid = browserPID(browser); pid && showsTabs(browser, urls)) {
      outcome.restoredTabs += static_cast<int>(urls.size());
      ++outcome.unchanged;
      if (placeFrames) Apps::placeWindowsWhenShown(windowsApp, *pid, 0, shouldCancel);
      continue;
    }

    auto stopped = stop(browser, shouldCancel);
    if (!stopped.stopped) {
      outcome.failures.push_back(stopped.message.value_or(browser.name));
      continue;
    }
    std::vector<std::string> arguments{"-b", browser.bundleID};
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    if (Shell::run(open, arguments, openTimeout).code != 0) {
      outcome.failures.push_back(browser.name);
      continue;
    }
    outcome.restoredTabs += static_cast<int>(urls.size());
    // Waits for the launch: the browser answers once it has started.
    Shell::runAppleScript(closeRestoredWindowsScript(browser.name), windowScriptTimeout, shouldCancel);

    if (!placeFrames) continue;
    Apps::placeWindowsWhenShown(windowsApp, browserPID(browser), timeLimits().browserWindows, shouldCancel);
  }
  return outcome;
}

}  // namespace BrowserTabs
