#pragma once

#include <cstdint>
#include <string>

#include "Platform/Sim/AppleScript/ObjectModel.h"

namespace sim::applescript {

// What osascript leaves behind for one script.
struct Outcome {
  std::string output;       // the result as printed, with its line end; empty without a result
  std::string errorOutput;  // "12:30: execution error: ... (-1728)" and a line end
  int exitCode = 0;
  EventCounts events;  // also those sent before an error
};

// Compiles and runs one script against the model the way osascript does. A
// non-zero `stepLimit` ends a script that evaluates more statements and
// expressions than that with an execution error (for fuzzing: osascript has none).
Outcome runScript(const std::string& source, ObjectModel& model, std::uint64_t stepLimit = 0);

}  // namespace sim::applescript
