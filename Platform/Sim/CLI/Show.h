#pragma once

#include <cstddef>
#include <string>

#include "Platform/Sim/MacState.h"

namespace sim::cli {

// The Mac's state as text for people: screens, applications with their windows
// and tabs, the desktop, system settings, network, agents and faults.
std::string describe(const Mac& mac, const std::string& desktopFolder);

// The recent scripts as text: one line per script with its events in all and by
// application, then the script's first lines.
std::string describeRecentScripts(const Statistics& statistics);

// The last `count` records of the app's log at `path`, as a section of the
// same text; "" when there is none.
std::string appLog(const std::string& path, std::size_t count);

}  // namespace sim::cli
