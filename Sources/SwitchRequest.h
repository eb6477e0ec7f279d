#pragma once

// What a profile switch is asked to do, as values: every trigger (menu,
// widget, shortcut, timer, login, wake, rule, command, URL, display change)
// sends a `SwitchRequest`; the background work gets a `RestoreJob`.

#include <string>
#include <utility>
#include <vector>

#include "Profiles.h"

// Why a restore was started; decides what the restore may change.
// `displayChange`: the screens were rearranged (icons only, unattended).
enum class RestoreTrigger { manual, autoSwitch, timer, wake, login, displayChange };

// The trigger as the switch log names it.
inline std::string triggerName(RestoreTrigger trigger) {
  switch (trigger) {
    case RestoreTrigger::manual: return "manual";
    case RestoreTrigger::autoSwitch: return "auto_switch";
    case RestoreTrigger::timer: return "timer";
    case RestoreTrigger::wake: return "wake";
    case RestoreTrigger::login: return "login";
    case RestoreTrigger::displayChange: return "display_change";
  }
  return "unknown";
}

// A switch as its trigger asks for it. What it includes, whether it hides or
// quits other apps and the launch delay follow from the trigger and the
// settings when it starts (`RestoreJob`), so no trigger can disagree with them.
struct SwitchRequest {
  std::string profile;
  RestoreTrigger trigger = RestoreTrigger::manual;
  // Tell the user how it ended, a refusal at a busy gate too.
  bool notify = true;
  // A profile restored this way becomes the active one.
  bool markActive = true;
  // Icon positions only: no wallpaper, apps, Wi-Fi or system state.
  bool iconsOnly = false;

  // The unattended restore of `trigger` (timer, login, wake, display change).
  static SwitchRequest unattended(std::string profile, RestoreTrigger trigger, bool iconsOnly) {
    return {.profile = std::move(profile),
            .trigger = trigger,
            .notify = false,
            .markActive = false,
            .iconsOnly = iconsOnly};
  }
};

// One restore or undo as the restore queue runs it.
struct RestoreJob {
  // The profile restored; for an undo, the one the switch had gone to.
  std::string profile;
  // What to include, whether to hide or quit other apps, icons only.
  Profiles::RestoreRequest restore;
  // Seconds between two app launches, within 0 to `Apps::maxLaunchDelay`.
  double launchDelay = 0;
  // The screens' arrangement, read on the main thread as the switch started.
  std::vector<Displays::Frame> displayLayout;
};
