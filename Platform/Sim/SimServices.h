#pragma once

// The platform services read from the simulated Mac: what the app asks the
// workspace, the screens and the file system's hidden flag comes from mac.json,
// and events sent with `kivora-sim send` arrive through the inbox.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Platform/FileSystem.h"
#include "Platform/Programs.h"
#include "Platform/Screens.h"
#include "Platform/Sim/MacState.h"
#include "Platform/UserNotifications.h"
#include "Platform/Workspace.h"

namespace sim {

// Watches the inbox of a sim root and hands each new event to the handlers of
// its "event" name. Only events posted after construction count. Handlers run
// on the watcher thread (or on the thread calling poll()).
class Inbox {
 public:
  using Handler = std::function<void(const nlohmann::json& event)>;
  using Token = std::uint64_t;

  explicit Inbox(const MacState& state, double interval = 0.1);
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  Token subscribe(const std::string& event, Handler handler);
  void unsubscribe(Token token);

  // Starts the watcher thread (once); stop() and the destructor end it for good.
  void start();
  void stop();
  // Delivers the events that arrived since the last look; returns how many.
  std::size_t poll();

 private:
  void watch();

  MacState state_;
  double interval_;
  std::mutex pollLock_;  // one reader of the inbox at a time
  std::uint64_t offset_ = 0;
  std::mutex handlersLock_;
  std::map<Token, std::pair<std::string, Handler>> handlers_;
  Token nextToken_ = 1;
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread watcher_;
};

// Running and installed applications of mac.json. A quit request is accepted
// when the application runs; one that ignores quit (fault) stays running.
// Wake events from the inbox reach the did-wake observers on the main queue.
class SimWorkspace final : public platform::Workspace {
 public:
  SimWorkspace(const MacState& state, Inbox& inbox);
  ~SimWorkspace() override;

  std::vector<platform::RunningApplication> runningApplications() const override;
  bool terminate(std::int32_t processIdentifier) override;
  bool isTerminated(std::int32_t processIdentifier) const override;
  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
  bool openURL(const std::string& url) override;
  void noteFileSystemChanged(const std::string& path) override;
  ObserverToken addDidWakeObserver(std::function<void()> observer) override;
  void removeObserver(ObserverToken token) override;

 private:
  void deliverWake();

  MacState state_;
  Inbox& inbox_;
  Inbox::Token wakeSubscription_;
  mutable std::mutex observersLock_;
  std::map<ObserverToken, std::function<void()>> observers_;
  ObserverToken nextToken_ = 1;
};

class SimScreens final : public platform::Screens {
 public:
  explicit SimScreens(const MacState& state) : state_(state) {}
  std::vector<platform::Screen> screens() const override;

 private:
  MacState state_;
};

// Real files; the hidden flag is the simulated Mac's (files.hidden of mac.json).
class SimFileSystem final : public platform::FileSystem {
 public:
  explicit SimFileSystem(const MacState& state) : state_(state) {}
  std::optional<bool> isHidden(const std::string& path) const override;
  platform::FileError setHidden(const std::string& path, bool hidden) override;

 private:
  MacState state_;
};

// The notification centre of the simulated Mac: authorisation is granted and
// every notification lands in mac.json's delivered notifications, as those
// shown through the scripting host do.
class SimUserNotifications final : public platform::UserNotifications {
 public:
  explicit SimUserNotifications(const MacState& state) : state_(state) {}
  void requestAuthorization(int options, AuthorizationHandler handler) override;
  void add(const std::string& identifier, const std::string& title, const std::string& subtitle,
           const std::string& body) override;
  void setDelegate(PresentationHandler willPresent) override;

 private:
  MacState state_;
};

// The sim backend's services over one sim root, installed for the lifetime of
// the object: Workspace, Screens, FileSystem, UserNotifications and Programs
// (rooted at the sim root). The inbox watcher runs while it lives.
class SimServices {
 public:
  explicit SimServices(const std::string& root = MacState::defaultRoot());
  ~SimServices();
  SimServices(const SimServices&) = delete;
  SimServices& operator=(const SimServices&) = delete;

  MacState state;
  Inbox inbox;
  SimWorkspace workspace;
  SimScreens screens;
  SimFileSystem fileSystem;
  SimUserNotifications notifications;
  platform::Programs programs;

 private:
  platform::ScopedService<platform::Workspace> workspaceService_;
  platform::ScopedService<platform::Screens> screensService_;
  platform::ScopedService<platform::FileSystem> fileSystemService_;
  platform::ScopedService<platform::UserNotifications> notificationsService_;
  platform::ScopedService<platform::Programs> programsService_;
};

}  // namespace sim
