#pragma once

#include <string>

#include "JSONNumber.h"

// Every wait a switch may sit in, in seconds: how long it waits at most for a
// condition (an app's windows, a browser's end, the Finder's return) and the
// few fixed pauses. The app reads them from here alone, so that a test can run
// its real processes and scripts with short limits; the defaults are the
// app's, and nothing in a user's build changes them.
struct TimeLimits {
  // Looking again whether a condition holds.
  double pollInterval = 0.1;
  // A browser asked to quit has ended.
  double browserQuit = 15;
  // A relaunched browser answers and shows its windows.
  double browserWindows = 2;
  // Between two placements of windows that were moved again after the first.
  double placementGap = 0.5;
  // A started app shows its windows: the old settle delay and the longest
  // wait for slow apps after it.
  double appWindows = 13;
  // A started app appears among the running apps.
  double appListed = 3;
  // An app showing fewer windows than saved counts as done once the number
  // has not changed for this long.
  double windowsSteady = 1;
  // Before another placing pass for icons the Finder moved back.
  double iconRetryPause = 0.6;
  // The Finder (or Dock) runs again after killall.
  double systemProcessReturn = 10;
  // From waking to the restore that follows, so that the system has settled.
  double wakeRestore = 2;
  // A stopped program's time to end after SIGTERM, before SIGKILL.
  double terminationGrace = 2;
  // A program's output after it ended, while a process it left holds the pipes.
  double outputGrace = 2;

  bool operator==(const TimeLimits&) const = default;

  // The defaults with the members of `object` that are non-negative numbers
  // (keys as the members' names: "browserQuit", ...), each at most its
  // default; other members are ignored.
  static TimeLimits fromJSON(const JSON& object);
};

// The file in the simulated Mac's root whose limits the kivora program takes at start.
inline constexpr const char* timeLimitsFileName = "time-limits.json";

// The limits in force. Set them only while no switch or save runs.
const TimeLimits& timeLimits();
void setTimeLimits(const TimeLimits& limits);

// Sets limits for as long as it lives, then puts back the earlier ones.
class ScopedTimeLimits {
 public:
  explicit ScopedTimeLimits(const TimeLimits& limits) : saved_(timeLimits()) { setTimeLimits(limits); }
  ~ScopedTimeLimits() { setTimeLimits(saved_); }
  ScopedTimeLimits(const ScopedTimeLimits&) = delete;
  ScopedTimeLimits& operator=(const ScopedTimeLimits&) = delete;

 private:
  TimeLimits saved_;
};
