#pragma once

// The platform services read from the simulated Mac: what the app asks the
// workspace, the screens, the file system's hidden flag, the network and the
// permissions comes from mac.json, and events sent with `kivora-sim send`
// arrive through the inbox.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/FileSystem.h"
#include "Platform/HandlerRegistry.h"
#include "Platform/Programs.h"
#include "Platform/Screens.h"
#include "Platform/Sim/Inbox.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimAutomationConsent.h"
#include "Platform/Sim/SimInput.h"
#include "Platform/Sim/SimNetwork.h"
#include "Platform/URLEvents.h"
#include "Platform/UserNotifications.h"
#include "Platform/Workspace.h"

namespace sim {

// Running and installed applications of mac.json. A quit request is accepted
// when the application runs; one that ignores quit (fault) stays running.
// Wake events from the inbox reach the did-wake observers on the main queue.
// The running list is the main run loop's: read on the main thread it is taken
// afresh (a turn of the loop); a background thread gets the list of the loop's
// last turn, which it marks with a block on the main queue.
class SimWorkspace final : public platform::Workspace {
 public:
  SimWorkspace(const MacState& state, Inbox& inbox);
  ~SimWorkspace() override;

  std::vector<platform::RunningApplication> runningApplications() const override;
  bool terminate(std::int32_t processIdentifier) override;
  bool isTerminated(std::int32_t processIdentifier) const override;
  bool hasEnded(std::int32_t processIdentifier) const override;
  std::vector<std::int32_t> processesOf(const std::string& bundleIdentifier) const override;
  // A turn of the main run loop: the list is taken from the Mac as it is now.
  void turn() const;
  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
  bool openURL(const std::string& url) override;
  void noteFileSystemChanged(const std::string& path) override;
  // The desktop of the screen with that identity (desktops follow screens).
  std::optional<std::string> desktopImage(const std::string& screenUUID) const override;
  bool setDesktopImage(const std::string& screenUUID, const std::string& path) override;
  ObserverToken addDidWakeObserver(std::function<void()> observer) override;
  void removeObserver(ObserverToken token) override;

 private:
  void deliverWake();
  // The list a caller on this thread sees.
  std::vector<RunningApp> seenRunning() const;

  struct Seen {
    std::mutex lock;
    std::optional<std::vector<RunningApp>> running;  // none before the first turn
    bool turnAsked = false;                          // a block on the main queue that has not run yet
  };

  MacState state_;
  Inbox& inbox_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
  Inbox::Token wakeSubscription_;
  platform::HandlerRegistry<std::function<void()>> observers_;
};

// The screens of mac.json. A change of them (the inbox's "screens" event,
// which every change of the state posts) reaches the observers on the main queue.
class SimScreens final : public platform::Screens {
 public:
  SimScreens(const MacState& state, Inbox& inbox);
  ~SimScreens() override;
  std::vector<platform::Screen> screens() const override;

 private:
  MacState state_;
  Inbox& inbox_;
  Inbox::Token subscription_;
};

// Real files; the hidden flag is the simulated Mac's (files.hidden of mac.json),
// and so is the consent to the home's Desktop and Downloads (mac.json's
// "folders"): the first listing or read there raises the prompt and waits for
// the answer, a refused one fails with EPERM.
class SimFileSystem final : public platform::FileSystem {
 public:
  explicit SimFileSystem(const MacState& state) : state_(state) {}
  std::optional<bool> isHidden(const std::string& path) const override;
  // mac.json read once for all of them.
  std::vector<std::optional<bool>> hiddenFlags(const std::string& folder,
                                               const std::vector<std::string>& names) const override;
  platform::FileError setHidden(const std::string& path, bool hidden) override;
  int protectedAccessError(const std::string& path) const override;
  // Writes there ask the same consent (unless "kinder.writableDownloads" for Downloads).
  int protectedWriteError(const std::string& path) const override;
  // "Desktop" or "Downloads" for a path in one of them, else "".
  std::string protectedFolder(const std::string& path) const;

 private:
  MacState state_;
};

// The notification centre of the simulated Mac: authorisation is mac.json's
// "notificationAuthorization" (a request while not determined raises the
// prompt and answers once the user has); every notification lands in
// mac.json's delivered notifications, as those shown through the scripting host do.
class SimUserNotifications final : public platform::UserNotifications {
 public:
  explicit SimUserNotifications(const MacState& state) : state_(state) {}
  void requestAuthorization(int options, AuthorizationHandler handler) override;
  void add(const std::string& identifier, const std::string& title, const std::string& subtitle,
           const std::string& body) override;
  void setDelegate(PresentationHandler willPresent) override;
  // They reach the person where this desktop has a notification service.
  bool showsNotifications() const override;

 private:
  MacState state_;
};

// URLs that `open` hands to the app of their scheme: the inbox's "url" events
// for this app's bundle identifier, passed to the handler on the main queue.
// URLs handed over before the handler is set are kept for it (URLEvents).
class SimURLEvents final : public platform::URLEvents {
 public:
  SimURLEvents(const MacState& state, Inbox& inbox, std::string bundleID);
  ~SimURLEvents() override;

  // Tells the sim's Launch Services that this app runs `executable` in this
  // process, so `open` of its URLs starts that program when the app does not
  // run, and takes the URLs kept for it while it did not. Main thread.
  void registerWithLaunchServices(const std::string& executable);

 private:
  void receive(const nlohmann::json& event);
  // Hands `url` to the base class on the main queue, unless this object is gone by then.
  void deliverOnMain(std::string url);

  const MacState& state_;
  Inbox& inbox_;
  const std::string bundleID_;
  Inbox::Token subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool registered_ = false;
};

// The sim backend's services over one sim root, installed for the lifetime of
// the object: Workspace, Screens, FileSystem, UserNotifications, WiFiClient,
// NetworkConfiguration, Location, Events, Accessibility, URLEvents (for the app
// of `appBundleID`), AutomationConsent and Programs (rooted at the sim root, made absolute). The inbox watcher runs
// while it lives. The dispatch and the clock are the backend's own.
class SimServices {
 public:
  explicit SimServices(const std::string& root = MacState::defaultRoot(),
                       const std::string& appBundleID = "com.kivora.app");
  ~SimServices();
  SimServices(const SimServices&) = delete;
  SimServices& operator=(const SimServices&) = delete;

  MacState state;
  Inbox inbox;
  SimWorkspace workspace;
  SimScreens screens;
  SimFileSystem fileSystem;
  SimUserNotifications notifications;
  SimWiFiClient wifi;
  SimNetworkConfiguration network;
  SimLocation location;
  SimEvents events;
  SimAccessibility accessibility;
  SimURLEvents urlEvents;
  SimAutomationConsent automationConsent;
  platform::Programs programs;

 private:
  platform::ScopedService<platform::Workspace> workspaceService_;
  platform::ScopedService<platform::Screens> screensService_;
  platform::ScopedService<platform::FileSystem> fileSystemService_;
  platform::ScopedService<platform::UserNotifications> notificationsService_;
  platform::ScopedService<platform::WiFiClient> wifiService_;
  platform::ScopedService<platform::NetworkConfiguration> networkService_;
  platform::ScopedService<platform::Location> locationService_;
  platform::ScopedService<platform::Events> eventsService_;
  platform::ScopedService<platform::Accessibility> accessibilityService_;
  platform::ScopedService<platform::URLEvents> urlEventsService_;
  platform::ScopedService<platform::AutomationConsent> automationConsentService_;
  platform::ScopedService<platform::Programs> programsService_;
};

}  // namespace sim
