#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Service.h"

namespace platform {

// The system's notification centre. Any thread.
class UserNotifications : public Service<UserNotifications> {
 public:
  enum Options { sound = 2, alert = 4 };
  enum Presentation { list = 8, banner = 16 };

  using AuthorizationHandler = std::function<void(bool granted, std::optional<std::string> error)>;
  // Asked of the delegate before a notification is shown while the app is active.
  using PresentationHandler = std::function<int()>;

  virtual ~UserNotifications() = default;
  // The handler runs on a thread of the platform's choosing.
  virtual void requestAuthorization(int options, AuthorizationHandler handler) = 0;
  virtual void add(const std::string& identifier, const std::string& title, const std::string& subtitle,
                   const std::string& body) = 0;
  virtual void setDelegate(PresentationHandler willPresent) = 0;
  // Whether notifications appear on this desktop at all, by either route
  // (this centre or the scripting host); false where no notification service runs.
  virtual bool showsNotifications() const = 0;
};

}  // namespace platform
