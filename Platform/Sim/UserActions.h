#pragma once

// What a person at the simulated Mac does by hand: drag an icon or a window,
// click a Dock icon, quit or hide an app, pull the cable. kivora-sim and its
// view both change the Mac through these, so the app sees the same thing
// whichever way the person chose.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Platform/Sim/MacState.h"

namespace sim::user {

// The action cannot be done; the message says why, for the person.
class ActionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The home kivora-sim and its view act for: $KIVORA_HOME, else <root>/home, the
// same folder scripts/run.sh starts the app with.
std::string home(const std::string& root);

// A running application by bundle id or name; throws when none runs.
RunningApp& runningApp(Mac& mac, const std::string& app);
// An installed application by bundle id, name or path; throws when none is.
const InstalledApp& installedApp(const Mac& mac, const std::string& app);
WiFiInterface& firstWiFi(Mac& mac);
// The Ethernet port named by `device`, or the first one that is not a phone's.
NetworkService& cablePort(Mac& mac, const std::string& device = "");

// A dragged icon lands where it is dropped (the Finder's own coordinates), as
// the Finder's arrangement and the screens let it.
void placeIcon(Mac& mac, const std::string& name, int x, int y);
// `index` counts from 0, front to back as System Events lists the windows.
Window& window(Mac& mac, std::int32_t pid, std::size_t index);
void setWindowFrame(Mac& mac, std::int32_t pid, std::size_t index, int x, int y, int w, int h);
// A click on a window: its app comes forward and the window to the front.
void raiseWindow(Mac& mac, std::int32_t pid, std::size_t index);
void closeWindow(Mac& mac, std::int32_t pid, std::size_t index);
// A click on a Dock icon: starts the app, or shows it and brings it forward.
void openApp(Mac& mac, const std::string& app);
// Hiding the frontmost app hands the front to the Finder.
void hideApp(Mac& mac, std::int32_t pid);
// A polite quit (throws when the app ignores it), or a forced one.
void quitApp(Mac& mac, std::int32_t pid, bool force);
void setCable(Mac& mac, bool plugged, const std::string& device = "");
// A click on a permission prompt's button; nothing when that prompt is no longer up.
void answerPrompt(Mac& mac, const std::string& id, bool allow);

}  // namespace sim::user
