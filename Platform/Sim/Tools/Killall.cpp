// killall: ends the processes of a name; the Finder and the Dock come back at
// once and read their preferences anew, as launchd restarts them.
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

int killallTool(Invocation& call) {
  std::vector<std::string> names;
  for (const auto& arg : call.args)
    if (arg.empty() || arg.front() != '-') names.push_back(arg);  // signal and option flags change nothing here
  if (names.empty()) {
    err("usage: killall [-delmsvz] [-help] [-I] [-u user] [-t tty] [-c cmd] [-SIGNAL] [cmd]...\n");
    return 2;
  }
  int killed = call.state.change([&](Mac& mac) {
    int count = 0;
    for (const auto& name : names) {
      std::vector<std::int32_t> pids;
      for (const auto& app : mac.running)
        if (app.name == name) pids.push_back(app.pid);
      for (auto pid : pids) mac.kill(pid);
      count += static_cast<int>(pids.size());
    }
    return count;
  });
  if (killed == 0) {
    err("No matching processes belonging to you were found\n");
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace sim::tools

int killallMain(int argc, char** argv) { return sim::tools::run("killall", argc, argv, sim::tools::killallTool); }
