#pragma once

#include <string>
#include <vector>

namespace sim {

// An outside program of the simulated Mac: the name the multi-call executable
// answers to and where it is linked, as a macOS path under the sim root.
struct ProgramLink {
  std::string name;
  std::string macPath;
};

// Every program kivora-sim-tools stands in for, with its place on a Mac. The
// optional tools sit where a Mac user has them (the Shortcuts tool comes with
// the system, the brightness tool from a package manager).
const std::vector<ProgramLink>& programLinks();

// The folders `which` searches, as macOS paths, in order.
const std::vector<std::string>& searchPath();

// The sim root a tool belongs to: the prefix of `invokedAs` when it is a path
// ending in the program's link location, else $KIVORA_SIM_ROOT, else the default.
std::string rootForTool(const std::string& invokedAs, const std::string& programName);

}  // namespace sim
