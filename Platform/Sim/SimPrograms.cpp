#include "Platform/Sim/SimPrograms.h"

#include <algorithm>

#include "Platform/Sim/MacState.h"

namespace sim {

const std::vector<ProgramLink>& programLinks() {
  static const std::vector<ProgramLink> links{
      {"osascript", "/usr/bin/osascript"},
      {"defaults", "/usr/bin/defaults"},
      {"killall", "/usr/bin/killall"},
      {"open", "/usr/bin/open"},
      {"networksetup", "/usr/sbin/networksetup"},
      {"ipconfig", "/usr/sbin/ipconfig"},
      {"launchctl", "/bin/launchctl"},
      {"which", "/usr/bin/which"},
      {"shortcuts", "/usr/bin/shortcuts"},
      {"brightness", "/usr/local/bin/brightness"},
  };
  return links;
}

const std::vector<std::string>& searchPath() {
  static const std::vector<std::string> folders{"/usr/bin", "/bin",           "/usr/sbin",
                                                "/sbin",    "/usr/local/bin", "/opt/homebrew/bin"};
  return folders;
}

std::string rootForTool(const std::string& invokedAs, const std::string& programName) {
  if (invokedAs.empty() || invokedAs.front() != '/') return MacState::defaultRoot();
  // Its own place, or any folder of the search path (an optional tool may sit
  // in any of them); the longest match wins, so /usr/local/bin/x is not read
  // as /bin/x under a root ending in /usr/local.
  std::vector<std::string> places;
  for (const auto& link : programLinks())
    if (link.name == programName) places.push_back(link.macPath);
  for (const auto& folder : searchPath()) places.push_back(folder + "/" + programName);
  std::stable_sort(places.begin(), places.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& tail : places)
    if (invokedAs.size() > tail.size() && invokedAs.ends_with(tail))
      return invokedAs.substr(0, invokedAs.size() - tail.size());
  return MacState::defaultRoot();
}

}  // namespace sim
