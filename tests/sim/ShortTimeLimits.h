#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "Platform/FileSystem.h"
#include "Platform/Sim/MacState.h"
#include "TimeLimits.h"

namespace simtest {

// The app's time limits for tests on real time: what no condition ends early
// (a browser that never quits, the pause between icon passes, the pause
// before placing moved windows again, the delay of the restore after a wake)
// is short; the waits for what the Mac
// does (windows to show, the Finder to return) keep the app's limits.
inline TimeLimits shortTimeLimits() {
  TimeLimits limits;
  limits.browserQuit = 1;
  limits.iconRetryPause = 0.05;
  limits.placementGap = 0.05;
  limits.wakeRestore = 0.2;
  return limits;
}

// Writes them to the root's time-limits file, for a kivora program started there.
inline void writeShortTimeLimits(const std::string& root) {
  const TimeLimits limits = shortTimeLimits();
  const nlohmann::json file = {{"browserQuit", limits.browserQuit},
                               {"iconRetryPause", limits.iconRetryPause},
                               {"placementGap", limits.placementGap},
                               {"wakeRestore", limits.wakeRestore}};
  if (auto error = platform::FileSystem().atomicWrite(root + "/" + timeLimitsFileName, file.dump()))
    throw std::runtime_error(*error);
}

// The demo Mac for tests on real time: its apps draw their first window
// after a fraction of a second rather than the demo's one or two, so a
// switch still waits for them without the test sitting in it. Slow starts
// are tested on virtual time.
inline void quickLaunches(sim::Mac& mac) {
  for (auto& app : mac.installed) app.launchTime = std::min(app.launchTime, 0.3);
}

}  // namespace simtest
