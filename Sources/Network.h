#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Wired connection
// ---------------------------------------------------------------------------

// Whether a cable is plugged in, from the network configuration alone (no
// outside tools, so it is cheap enough for the main thread).
namespace Ethernet {

// BSD names of the enabled Ethernet services that are real cables (tethered
// phones and tablets are not), without duplicates, in the set's order.
std::vector<std::string> serviceInterfaces();
// True when one of those interfaces reports an active link.
bool isConnected();

}  // namespace Ethernet
