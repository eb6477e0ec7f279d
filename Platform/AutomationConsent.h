#pragma once

#include <string>

#include "Platform/Service.h"

namespace platform {

// Whether the app may send Apple events to another application, asked of the
// system without sending one (the Automation permission).
enum class AutomationPermission { allowed, wouldAsk, refused, notRunning };

// Never on the main thread: with ask set it may wait while the system's prompt is up.
class AutomationConsent : public Service<AutomationConsent> {
 public:
  virtual ~AutomationConsent() = default;
  virtual AutomationPermission determine(const std::string& bundleIdentifier, bool askIfNeeded) = 0;
};

}  // namespace platform
