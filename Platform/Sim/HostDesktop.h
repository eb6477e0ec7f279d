#pragma once

#include <string>
#include <vector>

#include "Platform/Sim/MacState.h"

// What the simulated Mac shows on this computer's own desktop too, where it
// can: its notifications on the desktop's notification service, and the web
// pages and files it opens in the desktop's default handler. Best effort: it
// never waits for the desktop and never fails the caller.
namespace sim::host {

// Whether the desktop shows notifications: notify-send on PATH, a session bus,
// and KIVORA_SIM_DESKTOP_NOTIFICATIONS not "off" (the tests turn it off).
bool showsNotifications();
void showNotifications(const std::vector<Notification>& notifications);

// Hands an http(s) or file URL to xdg-open where there is a display
// ($DISPLAY, $WAYLAND_DISPLAY) and KIVORA_SIM_DESKTOP_OPEN is not "off" (the
// tests turn it off); true when it was handed over.
bool open(const std::string& url);

}  // namespace sim::host
