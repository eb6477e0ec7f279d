#pragma once

#include <optional>
#include <string>

#include "Platform/Sim/MacState.h"

namespace sim {

// A small Mac to try the app on: two screens, Finder, Dock, Safari with two
// tabs and TextEdit running, three browsers installed, Wi-Fi joined to "Home",
// an unplugged Ethernet port, Dock preferences set and two Focus shortcuts.
// Desktop pictures live under `root`.
Mac demoMac(const std::string& root);

// Creates the demo's desktop pictures under the root and a few entries in
// `desktopFolder` (existing files are left alone). Returns an error message on failure.
// The pictures are small generated landscapes, one per desktop and a spare; they
// keep the Mac's file names (.heic) but hold PNG data, which the view reads by content.
std::optional<std::string> createDemoFiles(const std::string& root, const std::string& desktopFolder);

// Links every outside program under `root` to the multi-call executable `tools`,
// replacing links that are there. Returns an error message on failure.
std::optional<std::string> linkPrograms(const std::string& root, const std::string& tools);

}  // namespace sim
