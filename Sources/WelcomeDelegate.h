#pragma once

namespace Permissions {
struct Facts;
}

// What the welcome window tells the controller. Main thread only.
class WelcomeDelegate {
 public:
  virtual ~WelcomeDelegate() = default;

  // The system answered the welcome's questions; the menu names what is still missing.
  virtual void permissionsAnswered(const Permissions::Facts& facts) = 0;
};
