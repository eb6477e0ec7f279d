#pragma once

#include <string>

#include "Platform/Service.h"

namespace platform {

enum class AutomationPermission { allowed, wouldAsk, refused, notRunning };

// Whether this app may send Apple events to an application, asked before a
// switch rather than in the middle of it.
// Never on the main thread: with ask set it may wait while the system's prompt is up.
class AutomationConsent : public Service<AutomationConsent> {
 public:
  virtual ~AutomationConsent() = default;
  virtual AutomationPermission determine(const std::string& bundleIdentifier, bool askIfNeeded) = 0;
};

}  // namespace platform
