#pragma once

#include <optional>
#include <string>
#include <vector>

// Starts the app at login through a per-user launch agent: a property list in
// ~/Library/LaunchAgents that launchd reads, loaded and unloaded with launchctl.
// Main thread (isDisabledBySystem: any thread); each call blocks while launchctl runs.
namespace LaunchAgentManager {

inline constexpr const char* label = "com.kivora.agent";

// ~/Library/LaunchAgents/com.kivora.agent.plist
std::string plistPath();

// How launchd starts this app: through the open tool for an application bundle
// (in the background), else the executable itself; either way with "--launched-at-login".
std::vector<std::string> launchProgramArguments();

// The agent file's text: UTF-8, lines joined by line feeds, none after the last.
std::string plistContents(const std::vector<std::string>& programArguments);

// The file exists and launchd knows the service.
bool isEnabled();

// The agent is installed but the system will not run it: the user switched it
// off in Login Items (macOS 13 and later), or it is disabled. Blocking.
bool isDisabledBySystem();

// Each returns a ready-to-show message on failure, nothing on success.
std::optional<std::string> enable();
std::optional<std::string> disable();

// Points an installed agent at the app's current location, unless the app runs
// from a disk image or a translocated copy. Takes effect at the next login.
void refreshInstalledPlistIfNeeded();

}  // namespace LaunchAgentManager
