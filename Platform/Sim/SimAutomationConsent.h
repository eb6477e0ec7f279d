#pragma once

#include <string>

#include "Platform/AutomationConsent.h"
#include "Platform/Sim/MacState.h"

namespace sim {

// The Automation permission as the simulated Mac's consent table has it
// (mac.json's "automation"): asked while not determined, the request puts the
// "wants to control" prompt up and waits for the person's answer, at most the
// Apple-event timeout, as osascript's first event does. An application that
// does not run is `notRunning`; System Events counts as running, since the
// system starts it on demand.
class SimAutomationConsent final : public platform::AutomationConsent {
 public:
  explicit SimAutomationConsent(const MacState& state) : state_(state) {}
  platform::AutomationPermission determine(const std::string& bundleIdentifier, bool askIfNeeded) override;

  static constexpr const char* systemEventsBundleID = "com.apple.systemevents";

 private:
  MacState state_;
};

}  // namespace sim
