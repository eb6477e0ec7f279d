#include "Platform/Sim/Prompts.h"

#include <algorithm>

namespace sim {

namespace {

constexpr const char* promptAppName = "Kivora";

std::string promptQuoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

bool dropPromptSubject(std::vector<std::string>& list, const std::string& value) {
  auto at = std::find(list.begin(), list.end(), value);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

}  // namespace

std::vector<Prompt> pendingPrompts(const Mac& mac) {
  const std::string dontAllow = "Don\u2019t Allow";
  const std::string kivora = promptQuoted(promptAppName);
  std::vector<Prompt> prompts;
  for (const auto& app : mac.automation.asking)
    prompts.push_back({"automation:" + app, kivora + " wants access to control " + promptQuoted(app) + ".",
                       "Allowing control will provide access to documents and data in " + promptQuoted(app) +
                           ", and to perform actions within that app.",
                       dontAllow, "Allow"});
  for (const auto& folder : mac.folders.asking)
    prompts.push_back({"folder:" + folder, kivora + " would like to access files in your " + folder + " folder.",
                       "Kivora reads the items there to save and restore where their icons are.", dontAllow, "Allow"});
  if (mac.accessibility.asking && !mac.accessibility.trusted)
    prompts.push_back({"accessibility", "Accessibility Access (Events)",
                       kivora + " would like to control this computer using accessibility features. Grant access "
                                "to this application in Privacy & Security settings, located in System Settings.",
                       "Deny", "Open System Settings"});
  if (mac.wifi.locationAsking)
    prompts.push_back({"location", "Allow " + kivora + " to use your location?",
                       "Kivora needs your location to tell which Wi-Fi network you are on.", dontAllow, "Allow"});
  if (mac.notificationAsking)
    prompts.push_back({"notifications", kivora + " would like to send you notifications.",
                       "Notifications may include alerts, sounds and icon badges.", dontAllow, "Allow"});
  return prompts;
}

bool answerPrompt(Mac& mac, const std::string& id, bool allow) {
  const std::string answer = allow ? "allowed" : "denied";
  if (id.starts_with("automation:")) {
    const std::string app = id.substr(11);
    if (!dropPromptSubject(mac.automation.asking, app)) return false;
    mac.automation.consent[app] = answer;
    return true;
  }
  if (id.starts_with("folder:")) {
    const std::string folder = id.substr(7);
    if (!dropPromptSubject(mac.folders.asking, folder)) return false;
    mac.folders.consent[folder] = answer;
    return true;
  }
  if (id == "accessibility") {
    if (!mac.accessibility.asking || mac.accessibility.trusted) return false;
    mac.accessibility.asking = false;
    if (allow) {
      mac.opened.push_back(settingsPane::accessibility);
      mac.accessibility.trusted = true;
    }
    return true;
  }
  if (id == "location") {
    if (!mac.wifi.locationAsking) return false;
    mac.wifi.locationAsking = false;
    mac.wifi.location = allow ? "authorizedWhenInUse" : "denied";
    return true;
  }
  if (id == "notifications") {
    if (!mac.notificationAsking) return false;
    mac.notificationAsking = false;
    mac.notificationAuthorization = answer;
    return true;
  }
  return false;
}

void grantEverything(Mac& mac) {
  mac.automation.unlisted = "allowed";
  for (auto& [app, consent] : mac.automation.consent) consent = "allowed";
  mac.automation.asking.clear();
  mac.folders.unlisted = "allowed";
  mac.folders.consent.clear();
  mac.folders.asking.clear();
  mac.accessibility.trusted = true;
  mac.accessibility.asking = false;
  mac.wifi.location = "authorizedWhenInUse";
  mac.wifi.locationAsking = false;
  mac.notificationAuthorization = "allowed";
  mac.notificationAsking = false;
}

void grantNothing(Mac& mac) {
  mac.automation.unlisted = "notDetermined";
  mac.automation.consent.clear();
  mac.folders.unlisted = "notDetermined";
  mac.folders.consent.clear();
  mac.accessibility.trusted = false;
  mac.wifi.location = "notDetermined";
  mac.notificationAuthorization = "notDetermined";
}

}  // namespace sim
