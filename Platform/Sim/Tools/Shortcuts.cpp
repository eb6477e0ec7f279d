// shortcuts: runs and lists the user's shortcuts.
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

const char* const usage =
    "OVERVIEW: Command-line utility for running shortcuts.\n\n"
    "USAGE: shortcuts <subcommand>\n\n"
    "SUBCOMMANDS:\n"
    "  run                     Run a shortcut.\n"
    "  list                    List your shortcuts.\n";

int shortcutsTool(Invocation& call) {
  const auto& args = call.args;
  if (args.size() >= 2 && args[0] == "run") {
    // Input and output options (-i, -o) have nothing to carry here.
    const std::string& name = args[1];
    if (!call.state.change([&](Mac& mac) { return mac.runShortcut(name); })) {
      err("Error: The operation couldn\u2019t be completed. (WFBackgroundShortcutRunnerErrorDomain error 1.)\n"
          "Couldn\u2019t find shortcut \u201c" +
          name + "\u201d\n");
      return 1;
    }
    return 0;
  }
  if (args.size() == 1 && args[0] == "list") {
    for (const auto& shortcut : call.state.read().shortcuts) out(shortcut.name + "\n");
    return 0;
  }
  err(usage);
  return 64;
}

}  // namespace
}  // namespace sim::tools

int shortcutsMain(int argc, char** argv) { return sim::tools::run("shortcuts", argc, argv, sim::tools::shortcutsTool); }
