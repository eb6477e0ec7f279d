#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/AutomationConsent.h"

// What the system has not granted Kivora yet, and where the user grants it:
// control of the Finder, System Events and the installed browsers
// (Automation), the Desktop folder, accessibility for the shortcuts and the
// approval of the login item. `gather` asks the system and blocks; never on
// the main thread.
namespace Permissions {

// System Settings' panes, opened through the workspace.
namespace pane {
inline constexpr const char* automation = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
inline constexpr const char* accessibility =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* filesAndFolders =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders";
inline constexpr const char* loginItems = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
}  // namespace pane

// An application Kivora sends Apple events to.
struct Target {
  std::string name;
  std::string bundleID;
  bool operator==(const Target&) const = default;
};

// The Finder, System Events and the browsers installed on this Mac.
std::vector<Target> automationTargets();

struct Facts {
  std::vector<std::pair<Target, platform::AutomationPermission>> automation;
  bool desktopRefused = false;     // the last listing of the Desktop folder was refused
  bool loginItemDisabled = false;  // switched off in Login Items
  bool operator==(const Facts&) const = default;
};

// Asks the system about each target (with `ask`, the system's prompt comes up
// for each not yet decided, one after the other) and reads the rest. Blocking.
Facts gather(bool ask);

// One line for the status menu and the pane that mends it.
struct Missing {
  std::string line;
  std::string pane;
  bool operator==(const Missing&) const = default;
};

// The first thing missing, in the order the app needs them; `accessibilityMissing`
// counts only while the shortcuts are on (the caller reads it on the main thread).
std::optional<Missing> firstMissing(const Facts& facts, bool accessibilityMissing);

// The user's own name of a protected folder ("Desktop": „Schreibtisch“ in German).
std::string folderName(const std::string& folder);
// "Kivora may not read the Desktop folder. Allow it in System Settings › …"
std::string folderRefusedMessage(const std::string& folder);
// Start at login is switched off in Login Items, and where to switch it on.
std::string loginItemDisabledMessage();

}  // namespace Permissions
