#include "TimeLimits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

TimeLimits& currentTimeLimits() {
  static TimeLimits limits;
  return limits;
}

}  // namespace

const TimeLimits& timeLimits() { return currentTimeLimits(); }

void setTimeLimits(const TimeLimits& limits) { currentTimeLimits() = limits; }

TimeLimits TimeLimits::fromJSON(const JSON& object) {
  TimeLimits limits;
  const TimeLimits defaults;
  if (!object.is_object()) return limits;
  const std::pair<const char*, double TimeLimits::*> members[] = {
      {"pollInterval", &TimeLimits::pollInterval},
      {"browserQuit", &TimeLimits::browserQuit},
      {"browserWindows", &TimeLimits::browserWindows},
      {"placementGap", &TimeLimits::placementGap},
      {"appWindows", &TimeLimits::appWindows},
      {"windowsSteady", &TimeLimits::windowsSteady},
      {"iconRetryPause", &TimeLimits::iconRetryPause},
      {"appListed", &TimeLimits::appListed},
      {"systemProcessReturn", &TimeLimits::systemProcessReturn},
      {"wakeRestore", &TimeLimits::wakeRestore},
      {"terminationGrace", &TimeLimits::terminationGrace},
      {"outputGrace", &TimeLimits::outputGrace},
  };
  for (const auto& [key, member] : members) {
    const JSON* value = JSONNumber::member(object, key);
    if (!value || !value->is_number() || value->is_boolean()) continue;
    const double seconds = value->get<double>();
    // Only ever shorter than the app's own.
    if (std::isfinite(seconds) && seconds >= 0) limits.*member = std::min(seconds, defaults.*member);
  }
  // A poll that never sleeps would spin.
  if (limits.pollInterval <= 0) limits.pollInterval = TimeLimits{}.pollInterval;
  return limits;
}
