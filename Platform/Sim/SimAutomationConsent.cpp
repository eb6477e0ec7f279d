#include "Platform/Sim/SimAutomationConsent.h"

#include <algorithm>

#include "Platform/Sim/SimServiceSupport.h"
#include "Platform/ThreadRule.h"

namespace sim {

using platform::AutomationPermission;

namespace {

// The scripting name of the running target, or "" when it does not run.
std::string runningTarget(const Mac& mac, const std::string& bundleID) {
  if (bundleID == SimAutomationConsent::systemEventsBundleID) return "System Events";
  const RunningApp* app = mac.runningByBundleID(bundleID);
  if (!app || app->quitsAt > 0 || mac.restarting(app->name)) return "";
  return app->name;
}

}  // namespace

AutomationPermission SimAutomationConsent::determine(const std::string& bundleIdentifier, bool askIfNeeded) {
  platform::requireOffMainThread("AutomationConsent");
  const Mac mac = snapshot(state_);
  const std::string target = runningTarget(mac, bundleIdentifier);
  if (target.empty()) return AutomationPermission::notRunning;
  if (mac.scriptingDenied(target)) return AutomationPermission::refused;
  std::string consent = mac.appleEventConsent(target);
  if (consent == "notDetermined" && askIfNeeded)
    consent = awaitAnswer(
        state_, [&](const Mac& now) { return now.appleEventConsent(target); },
        [&](Mac& now) {
          auto& asking = now.automation.asking;
          if (now.appleEventConsent(target) != "notDetermined" ||
              std::find(asking.begin(), asking.end(), target) != asking.end())
            return false;
          asking.push_back(target);
          return true;
        },
        [](const Mac& now) { return now.automation.timeout; });
  if (consent == "allowed") return AutomationPermission::allowed;
  if (consent == "denied") return AutomationPermission::refused;
  return AutomationPermission::wouldAsk;
}

}  // namespace sim
