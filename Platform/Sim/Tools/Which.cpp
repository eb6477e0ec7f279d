// which: the tools present under the sim root, in the folders of the PATH it
// was given (a start at login has launchd's, without Homebrew's folders),
// printed as paths this machine can run.
#include <unistd.h>

#include <cstdlib>

#include "Platform/Sim/SimPrograms.h"
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

// PATH's folders as macOS paths; launchd's when there is none.
std::vector<std::string> givenSearchPath() {
  const char* given = std::getenv("PATH");
  const std::string path = given ? given : "/usr/bin:/bin:/usr/sbin:/sbin";
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // Only absolute folders: a relative one would name the caller's working folder.
    if (end > start && path[start] == '/') folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

int whichTool(Invocation& call) {
  bool all = false, silent = false;
  std::vector<std::string> names;
  for (const auto& arg : call.args) {
    if (arg == "-a") all = true;
    else if (arg == "-s") silent = true;
    else names.push_back(arg);
  }
  if (names.empty()) {
    err("usage: which [-as] program ...\n");
    return 1;
  }
  int code = 0;
  for (const auto& name : names) {
    bool found = false;
    if (name.find('/') == std::string::npos && !name.empty()) {
      for (const auto& folder : givenSearchPath()) {
        std::string path = call.state.root() + folder + "/" + name;
        if (::access(path.c_str(), X_OK) != 0) continue;
        found = true;
        if (!silent) out(path + "\n");
        if (!all) break;
      }
    }
    if (!found) code = 1;
  }
  return code;
}

}  // namespace
}  // namespace sim::tools

int whichMain(int argc, char** argv) { return sim::tools::run("which", argc, argv, sim::tools::whichTool); }
