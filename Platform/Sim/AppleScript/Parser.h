#pragma once

#include <string>

#include "Platform/Sim/AppleScript/Ast.h"
#include "Platform/Sim/AppleScript/Terminology.h"

namespace sim::applescript {

// Compiles script text against the dictionaries in `terms`. Throws a
// ScriptError with number -2741 and the offending range on a syntax error.
ast::Script parse(const std::string& source, const Terminology& terms);

}  // namespace sim::applescript
