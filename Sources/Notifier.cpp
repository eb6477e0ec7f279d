#include "Notifier.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>

#include "Platform/Bundle.h"
#include "Platform/Dispatch.h"
#include "Platform/Programs.h"
#include "Platform/UserNotifications.h"
#include "Shell.h"

namespace {

const char* const productName = "Kivora";

// A random (version 4) UUID in the usual upper-case form.
std::string makeUUID() {
  std::random_device entropy;
  std::array<std::uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = entropy();
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace

void NotificationPresenter::show(const std::string& title, const std::string& message) {
  platform::UserNotifications& notifications = center();
  notifications.requestAuthorization(
      platform::UserNotifications::sound | platform::UserNotifications::alert,
      [&notifications, title, message](bool granted, std::optional<std::string> error) {
        if (error) {
          Notifier::showViaAppleScript(title, message);
          return;
        }
        if (!granted) return;
        notifications.add(makeUUID(), productName, title, message);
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

void notify(const std::string& title, const std::string& message) {
  if (canUseUserNotifications())
    presenter().show(title, message);
  else
    showViaAppleScript(title, message);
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
