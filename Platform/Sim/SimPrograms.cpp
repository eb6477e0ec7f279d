#include "Platform/Sim/SimPrograms.h"

#include "Platform/Sim/MacState.h"

namespace sim {

const std::vector<ProgramLink>& programLinks() {
  static const std::vector<ProgramLink> links{
      {"osascript", "/usr/bin/osascript"},       {"defaults", "/usr/bin/defaults"},
      {"killall", "/usr/bin/killall"},           {"open", "/usr/bin/open"},
      {"networksetup", "/usr/sbin/networksetup"}, {"ipconfig", "/usr/sbin/ipconfig"},
      {"launchctl", "/bin/launchctl"},           {"which", "/usr/bin/which"},
      {"shortcuts", "/usr/bin/shortcuts"},       {"brightness", "/usr/local/bin/brightness"},
  };
  return links;
}

const std::vector<std::string>& searchPath() {
  static const std::vector<std::string> folders{"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin",
                                                "/opt/homebrew/bin"};
  return folders;
}

std::string rootForTool(const std::string& invokedAs, const std::string& programName) {
  for (const auto& link : programLinks()) {
    if (link.name != programName) continue;
    const std::string& tail = link.macPath;
    if (invokedAs.size() > tail.size() && invokedAs.compare(invokedAs.size() - tail.size(), tail.size(), tail) == 0 &&
        invokedAs.front() == '/')
      return invokedAs.substr(0, invokedAs.size() - tail.size());
  }
  return MacState::defaultRoot();
}

}  // namespace sim
