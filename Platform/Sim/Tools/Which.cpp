// which: the tools present under the sim root, by the Mac's search path,
// printed as paths this machine can run.
#include <unistd.h>

#include "Platform/Sim/SimPrograms.h"
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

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
      for (const auto& folder : searchPath()) {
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
