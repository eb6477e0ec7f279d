// One executable for every outside program of the simulated Mac; the name it
// is started under picks the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Sim/Tools/Osascript.h"
#include "Platform/Sim/Tools/Tools.h"

namespace {

struct Entry {
  const char* name;
  int (*main)(int, char**);
};

constexpr Entry programs[] = {
    {"osascript", osascriptMain},       {"defaults", defaultsMain},
    {"killall", killallMain},           {"open", openMain},
    {"networksetup", networksetupMain}, {"ipconfig", ipconfigMain},
    {"launchctl", launchctlMain},       {"which", whichMain},
    {"shortcuts", shortcutsMain},       {"brightness", brightnessMain},
};

std::string programName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = argc > 0 ? programName(argv[0]) : "";
  for (const Entry& entry : programs)
    if (name == entry.name) return entry.main(argc, argv);
  std::fprintf(stderr, "kivora-sim-tools: unknown program name \"%s\"\n", name.c_str());
  return 127;
}
