#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"

namespace sim::tools {

// What every tool starts with: its arguments (without the program name) and
// the state of the Mac it belongs to.
struct Invocation {
  std::string program;
  std::vector<std::string> args;
  MacState state;
};

// Runs `body` for the program `name`: sleeps first when the slow-tool fault
// names it, and turns a broken mac.json into an error message and exit code 1.
int run(const char* name, int argc, char** argv, const std::function<int(Invocation&)>& body);

void out(const std::string& text);  // standard output, as is
void err(const std::string& text);  // standard error, as is

std::string lowercase(std::string text);

}  // namespace sim::tools
