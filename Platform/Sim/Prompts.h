#pragma once

// The system's permission prompts on the simulated Mac: which are up (each
// request that needs the user's answer puts one up in mac.json) and the
// person's answer to one. `kivora-sim prompts|answer` and the view use these.

#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"

namespace sim {

struct Prompt {
  std::string id;       // "automation:Finder", "folder:Desktop", "accessibility", "location", "notifications"
  std::string title;    // the dialog's bold line, as macOS words it
  std::string message;  // the line below it
  std::string refuse;   // the left button ("Don’t Allow", "Deny")
  std::string accept;   // the default button ("Allow", "Open System Settings")
  bool operator==(const Prompt&) const = default;
};

// The prompts that are up, oldest kind first.
std::vector<Prompt> pendingPrompts(const Mac& mac);

// The person's answer to the prompt `id`; false when no such prompt is up.
// Accepting the accessibility request opens its pane in System Settings, where
// the person turns the app's switch on (the sim does that step too).
bool answerPrompt(Mac& mac, const std::string& id, bool allow);

// A Mac whose user granted the app everything long ago: every application's
// Automation consent, both protected folders, accessibility, location and
// notifications. Tests that need such a Mac say so by calling this.
void grantEverything(Mac& mac);

// A new user's Mac: nothing granted yet, every first request asks.
void grantNothing(Mac& mac);

// System Settings' panes, as x-apple.systempreferences addresses.
namespace settingsPane {
inline constexpr const char* automation = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
inline constexpr const char* accessibility =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
}  // namespace settingsPane

}  // namespace sim
