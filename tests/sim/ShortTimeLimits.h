#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "Platform/FileSystem.h"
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

}  // namespace simtest
