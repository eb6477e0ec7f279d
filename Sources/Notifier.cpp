#include "Notifier.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "Platform/Bundle.h"
#include "Platform/Dispatch.h"
#include "Platform/Programs.h"
#include "Platform/StatusBar.h"
#include "Platform/UUID.h"
#include "Platform/UserNotifications.h"
#include "Shell.h"

namespace {

const char* const productName = "Kivora";

// The centre's last answer, for the diagnostics: unknown until it has answered.
std::atomic<int> lastAnswer{-1};
enum Answer { refused = 0, granted = 1, failed = 2 };

// A result that no notification will carry is shown at the status item instead.
void showAtStatusItem(const std::string& title, const std::string& message) {
  platform::Dispatch::shared().main().async([title, message] {
    if (auto* bar = platform::StatusBar::installed()) bar->showMessage(title, message);
  });
}

}  // namespace

void NotificationPresenter::show(const std::string& title, const std::string& message) {
  platform::UserNotifications& notifications = center();
  notifications.requestAuthorization(
      platform::UserNotifications::sound | platform::UserNotifications::alert,
      [&notifications, title, message](bool granted, const std::optional<std::string>& error) {
        lastAnswer = error ? failed : granted ? Answer::granted : refused;
        if (error) {
          Notifier::showViaAppleScript(title, message);
          showAtStatusItem(title, message);
          return;
        }
        if (!granted) {
          showAtStatusItem(title, message);
          return;
        }
        notifications.add(platform::randomUUID(), productName, title, message);
      });
}

platform::UserNotifications& NotificationPresenter::center() {
  // Taken afresh each time: a backend may install a new centre (every test
  // platform does), and becoming its delegate again costs nothing.
  platform::UserNotifications& notifications = platform::UserNotifications::shared();
  notifications.setDelegate(&NotificationPresenter::willPresent);
  return notifications;
}

int NotificationPresenter::willPresent() {
  return platform::UserNotifications::list | platform::UserNotifications::banner;
}

namespace Notifier {

NotificationPresenter& presenter() {
  static NotificationPresenter instance;
  return instance;
}

namespace {
// Main thread only, as notify is.
std::optional<Notice> lastNoticeShown;
std::function<void()> noticeObserver;
}  // namespace

std::optional<Notice> lastNotice() { return lastNoticeShown; }

// A controller starts with no result of its own yet.
void setNoticeObserver(std::function<void()> observer) {
  lastNoticeShown.reset();
  noticeObserver = std::move(observer);
}

void notify(const std::string& title, const std::string& message) {
  lastNoticeShown = Notice{title, message};
  bool viaScript = !canUseUserNotifications();
  if (viaScript) showViaAppleScript(title, message);
  else presenter().show(title, message);
  // Where no notification reaches the desktop, the status item says it, so no result goes unseen.
  // The scripting host never tells whether it was allowed to show one.
  auto* notifications = platform::UserNotifications::installed();
  if (viaScript || (notifications && !notifications->showsNotifications()))
    if (auto* bar = platform::StatusBar::installed()) bar->showMessage(title, message);
  if (noticeObserver) noticeObserver();
}

std::string authorizationState() {
  // The scripting host never says whether it showed one; a current Mac drops them unless allowed.
  if (!canUseUserNotifications()) return "through the scripting host, unconfirmed (also shown at the status item)";
  switch (lastAnswer.load()) {
    case granted: return "allowed";
    case refused: return "refused";
    case failed: return "unavailable (sent through the scripting host, unconfirmed, and shown at the status item)";
    default: return "not asked yet";
  }
}

bool canUseUserNotifications() {
  const platform::Bundle& bundle = platform::Bundle::shared();
  std::string location = bundle.bundlePath();
  // A bundle location may be given as a folder with a trailing slash.
  while (location.size() > 1 && location.back() == '/') location.pop_back();
  return std::filesystem::path(location).extension() == ".app" && bundle.bundleIdentifier().has_value();
}

void showViaAppleScript(const std::string& title, const std::string& message) {
  std::string body = message;
  std::replace(body.begin(), body.end(), '\n', ' ');
  std::string script = "display notification \"" + Shell::escapeForAppleScript(body) + "\" with title \"" +
                       productName + "\" subtitle \"" + Shell::escapeForAppleScript(title) + "\"";
  std::string osascript = platform::Programs::shared().path(platform::Program::osascript);
  platform::Dispatch::shared().global(platform::QoS::utility).async([osascript, script] {
    Shell::run(osascript, {"-e", script}, 5.0);
  });
}

}  // namespace Notifier
