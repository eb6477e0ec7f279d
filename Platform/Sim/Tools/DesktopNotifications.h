#pragma once

#include <vector>

#include "Platform/Sim/MacState.h"

namespace sim::tools {

// Shows notifications of the simulated Mac on this desktop's own notification
// service too, where there is one: notify-send on PATH and a session bus.
// Best effort: it never waits for the service and never fails the caller.
// KIVORA_SIM_DESKTOP_NOTIFICATIONS=off turns it off (the tests do).
void showOnDesktop(const std::vector<Notification>& notifications);

}  // namespace sim::tools
