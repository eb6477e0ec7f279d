#pragma once

#include <string>

#include "Platform/Sim/MacState.h"

namespace sim::cli {

// The Mac's state as text for people: screens, applications with their windows
// and tabs, the desktop, system settings, network, agents and faults.
std::string describe(const Mac& mac, const std::string& desktopFolder);

// The recent scripts as text: one line per script with its events in all and by
// application, then the script's first lines.
std::string describeRecentScripts(const Statistics& statistics);

}  // namespace sim::cli
