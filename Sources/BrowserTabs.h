#pragma once

#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Apps.h"
#include "JSONNumber.h"
#include "Shell.h"

// Open tabs and window frames of the supported browsers: captured by script on
// save, put back on restore by quitting each browser and opening it again
// with its saved addresses.
namespace BrowserTabs {

// Bundle identifier -> addresses, window by window, tab by tab.
using TabsMap = std::map<std::string, std::vector<std::string>>;
// Bundle identifier -> window frames ("x", "y", "w", "h").
using WindowFramesMap = std::map<std::string, std::vector<IntDict>>;
// Browser bundle identifiers; absent means every supported browser.
using Selection = std::optional<std::set<std::string>>;

struct RestoreOutcome {
  int restoredTabs = 0;               // addresses handed to browsers that started
  std::vector<std::string> failures;  // one text per browser that failed
  int unchanged = 0;                  // browsers that already showed their tabs and kept running
  bool operator==(const RestoreOutcome&) const = default;
};

struct TabsForSave {
  TabsMap tabs;
  std::vector<std::string> preserved;  // names of browsers whose previous tabs were kept
};

// Of every running application, whatever its activation policy.
std::set<std::string> runningBundleIDs();

// The supported browsers among the chosen applications; absent when there is no choice.
Selection selectedBrowsers(const std::optional<std::vector<std::string>>& appNames,
                           const std::set<std::string>& bundleIDs);

template <class Map>
Map limited(Map map, const Selection& selection) {
  if (!selection) return map;
  for (auto it = map.begin(); it != map.end();) it = selection->count(it->first) ? std::next(it) : map.erase(it);
  return map;
}

TabsMap capture(const Selection& selection);
struct TabsCapture {
  TabsMap tabs;
  std::vector<std::string> failed;  // bundle identifiers of running browsers whose script failed
};
// As capture, also naming the browsers that could not be asked.
TabsCapture captureTabs(const Selection& selection);
struct SessionsCapture {
  TabsMap tabs;
  std::map<std::string, int> privateWindows;  // bundle identifier -> private windows open, when any
  std::vector<std::string> failed;            // as in TabsCapture
};
// As captureTabs, also counting the private windows, which a quit closes and
// no script can reopen.
SessionsCapture captureSessions(const Selection& selection);
WindowFramesMap captureWindowPositions(const Selection& selection);
// The browsers' frames out of an existing window listing.
WindowFramesMap windowPositions(const Apps::WindowsByPID& windows, const Selection& selection);

// Web addresses with a host and local file addresses, first occurrence of each.
std::vector<std::string> validURLs(const std::vector<std::string>& candidates);

// The profile's stored maps (null for an absent value).
TabsMap parse(const JSON* value);
WindowFramesMap parseWindowPositions(const JSON* value);

// Keeps a running browser's previous entries when the capture yielded nothing for it.
TabsForSave tabsForSave(const TabsMap& captured, const JSON* existing, bool captureRequested,
                        const std::optional<std::set<std::string>>& runningBundleIDs);
WindowFramesMap windowPositionsForSave(const WindowFramesMap& captured, const JSON* existing, bool captureRequested,
                                       const std::optional<std::set<std::string>>& runningBundleIDs);

// The supported browser's name, or the identifier itself.
std::string browserName(const std::string& bundleID);

RestoreOutcome restore(const TabsMap& tabs, const WindowFramesMap& windowPositions,
                       const Shell::CancelCheck& shouldCancel = {});

}  // namespace BrowserTabs
