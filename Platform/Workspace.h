#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Service.h"

namespace platform {

enum class ActivationPolicy { regular, accessory, prohibited };

// One entry of the workspace's list of running applications, as a value.
struct RunningApplication {
  std::optional<std::string> localizedName;
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> bundlePath;  // the bundle's location, absent when it has none
  std::int32_t processIdentifier = 0;
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool hidden = false;
  bool terminated = false;
};

// The shared workspace: running applications, installed applications, opening
// URLs, file-system change notes and the did-wake notification. Any thread,
// but observers are added and removed on the main thread only.
class Workspace : public Service<Workspace> {
 public:
  using ObserverToken = std::uint64_t;

  virtual ~Workspace() = default;

  // In the platform's order. The list follows the main run loop: read on a
  // background thread it may be as old as the loop's last turn.
  virtual std::vector<RunningApplication> runningApplications() const = 0;
  // The polite quit request; true when the platform accepted it.
  virtual bool terminate(std::int32_t processIdentifier) = 0;
  // Whether the process has ended (also true for an unknown process), as the
  // list above knows it.
  virtual bool isTerminated(std::int32_t processIdentifier) const = 0;

  // Read from the process table at the call, on any thread: for waits on a
  // background queue, which the list above would answer from the past.
  virtual bool hasEnded(std::int32_t processIdentifier) const = 0;
  virtual std::vector<std::int32_t> processesOf(const std::string& bundleIdentifier) const = 0;

  // The installed application's bundle path for an identifier, if any.
  virtual std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const = 0;
  // Opens a URL or file path with its default handler; true when it was handed over.
  virtual bool openURL(const std::string& url) = 0;
  virtual void noteFileSystemChanged(const std::string& path) = 0;

  // The desktop picture of one screen, the screen named by its identity
  // (Screen::uuid): two monitors of one model share a name, never a UUID.
  // Absent when no attached screen has that identity or it shows no file.
  virtual std::optional<std::string> desktopImage(const std::string& screenUUID) const = 0;
  // Shows the picture file `path` on that screen's desktop; false when no
  // attached screen has that identity or the system refused the file.
  virtual bool setDesktopImage(const std::string& screenUUID, const std::string& path) = 0;

  // The observer is called on the main thread after the machine woke.
  virtual ObserverToken addDidWakeObserver(std::function<void()> observer) = 0;
  virtual void removeObserver(ObserverToken token) = 0;
};

}  // namespace platform
