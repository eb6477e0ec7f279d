#pragma once

#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"

namespace sim {

// The simulated Mac's Launch Services, as far as URLs need it: which host
// program plays an app bundle and whether it runs, and the URLs handed to an
// app that did not run, kept until it has started (the "get URL" event a
// launch brings with it). Kept in root/launchservices.json beside mac.json,
// under its own lock. Any thread; any process.
class LaunchServices {
 public:
  explicit LaunchServices(const MacState& state) : state_(state) {}

  // The app that runs in process `pid` registers its program (as Launch
  // Services learns an app the first time it runs) and takes the URLs kept
  // for it, in order. One step, so no URL falls between the two.
  std::vector<std::string> registerRunning(const std::string& bundleID, const std::string& executable, int pid) const;
  // The app in `pid` ends: its program stays known.
  void unregister(const std::string& bundleID, int pid) const;

  enum class Handover {
    toRunningApp,  // through the inbox, to the running app
    launched,      // kept for the app, whose program was started
    launchFailed,  // kept for the app; its program could not be started
    unknownApp,    // no program known: through the inbox, for an app that may start later
  };
  // Hands `url` to the app `bundleID`, starting its program when it does not run.
  Handover openURL(const std::string& bundleID, const std::string& url) const;

  std::string path() const;  // root/launchservices.json

 private:
  const MacState& state_;
};

}  // namespace sim
