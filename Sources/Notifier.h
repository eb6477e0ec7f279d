#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {
class UserNotifications;
}

// Shows notifications through the system's notification centre.
class NotificationPresenter {
 public:
  // Asks for permission each time (the system asks the user only once); an
  // error falls back to the scripting host, a refusal drops the notification.
  void show(const std::string& title, const std::string& message);

  // The centre, with this presenter as its delegate.
  platform::UserNotifications& center();

  // Banner and list, so notifications appear while the app is active too.
  static int willPresent();
};

// The one way the app tells the user about background results: the product
// name as the notification's title, the caller's title below it, then the message.
namespace Notifier {

// Does not block; called on the main thread. Where the desktop shows no
// notifications, the same title and message appear briefly at the status item.
void notify(const std::string& title, const std::string& message);

// The last title and message notify was given: under Do Not Disturb, or when
// nobody looked, the status menu is where a result is still found.
struct Notice {
  std::string title;
  std::string message;
};
std::optional<Notice> lastNotice();
// Called on the main thread after each notification (the menu shows the last one).
void setNoticeObserver(std::function<void()> observer);

// What the centre last answered when asked for permission, in words, for the diagnostics.
std::string authorizationState();

// The notification centre serves only an application bundle with an identifier.
bool canUseUserNotifications();

// Raises the notification through osascript on a utility queue; failures are silent.
void showViaAppleScript(const std::string& title, const std::string& message);

// Created on first use, kept for the life of the process.
NotificationPresenter& presenter();

}  // namespace Notifier
