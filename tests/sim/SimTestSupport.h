#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"

namespace simtest {

// What a child process left behind.
struct Outcome {
  std::string out;
  std::string err;
  int code = -1;
};

// Runs `program` with `args` (argv[0] is `program`) and the current
// environment with `env` laid over it (an empty value removes the variable),
// and waits for it.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {});

// A temporary sim root and home folder (with an empty Desktop) for one test.
// While it lives, HOME and KIVORA_SIM_ROOT of this process point at them, so
// nothing reaches the real home of the person running the tests; the old
// values come back and the folders are removed at the end. `homeName` is the
// home folder's name inside the sandbox (odd names test the scripts' quoting).
class SimSandbox {
 public:
  explicit SimSandbox(const std::string& homeName = "home");
  ~SimSandbox();
  SimSandbox(const SimSandbox&) = delete;
  SimSandbox& operator=(const SimSandbox&) = delete;

  std::string base;     // holds both
  std::string root;     // base/root
  std::string home;     // base/homeName
  std::string desktop;  // home/Desktop
  sim::MacState state;

  // Links the outside programs under the root.
  void linkTools() const;
  // Runs the outside program `name` through its link under the root.
  Outcome tool(const std::string& name, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}) const;
  // Runs kivora-sim with the sandbox's root and home (as HOME and KIVORA_HOME).
  Outcome cli(const std::vector<std::string>& args) const;
  // A moment later: the apps asked to quit have ended.
  void quitsFinished() const;
  // Creates a file (and its folders) under home.
  std::string touch(const std::string& relative, const std::string& text = "") const;

 private:
  std::map<std::string, std::string> saved_;
};

// Where the tools are linked, as the app reaches them: root + macPath.
std::string linkPath(const std::string& root, const std::string& name);

}  // namespace simtest
