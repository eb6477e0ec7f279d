#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "Commands.h"

// The kivora program as a command: `kivora list`, `kivora restore NAME`, ...
// ask the running app over the command channel; `--help` and `--version`
// answer at once. None of it needs a display or touches the profiles.
namespace CommandLine {

// Whether `arguments` (the program first) ask for a command, the help or the
// version rather than for the app to start.
bool isCommand(const std::vector<std::string>& arguments);

// The request the arguments name, or what is wrong with them.
std::variant<Commands::Request, std::string> parse(const std::vector<std::string>& arguments);

// In the interface language.
std::string help();
std::string version();

// Runs the command against the app listening at `socketPath`; the exit status.
int run(const std::vector<std::string>& arguments, const std::string& socketPath, std::ostream& out, std::ostream& err);

// What a second start prints before it leaves.
std::string alreadyRunning();

}  // namespace CommandLine
