// brightness: lists the displays with their brightness (-l) or sets it.
#include <cstdio>
#include <cstdlib>

#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

int brightnessUsage() {
  err("usage: brightness [-m|-d display] [-v] <brightness>\n   or: brightness -l [-v]\n");
  return 1;
}

int brightnessTool(Invocation& call) {
  const auto& args = call.args;
  if (args.size() == 1 && args[0] == "-l") {
    Mac mac = call.state.read();
    std::string text;
    char line[128];
    // Only the built-in (main) display has a brightness control.
    for (size_t i = 0; i < mac.screens.size(); ++i) {
      std::snprintf(line, sizeof line, "display %zu: %s, active, awake, online, %s, ID 0x%x\n", i,
                    i == 0 ? "main" : "secondary", i == 0 ? "built-in" : "external",
                    0x4280a80u + static_cast<unsigned>(i));
      text += line;
      if (i == 0) {
        std::snprintf(line, sizeof line, "display %zu: brightness %f\n", i, mac.system.brightness);
        text += line;
      } else {
        std::snprintf(line, sizeof line, "display %zu: failed to get brightness of display 0x%x (error -536870201)\n",
                      i, 0x4280a80u + static_cast<unsigned>(i));
        text += line;
      }
    }
    out(text);
    return 0;
  }
  if (args.size() != 1 || args[0].empty()) return brightnessUsage();
  char* end = nullptr;
  double value = std::strtod(args[0].c_str(), &end);
  if (*end != '\0' || !(value >= 0 && value <= 1)) return brightnessUsage();
  call.state.change([&](Mac& mac) { mac.system.brightness = value; });
  return 0;
}

}  // namespace
}  // namespace sim::tools

int brightnessMain(int argc, char** argv) {
  return sim::tools::run("brightness", argc, argv, sim::tools::brightnessTool);
}
