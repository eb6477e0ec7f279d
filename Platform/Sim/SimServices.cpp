#include "Platform/Sim/SimServices.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unordered_set>

#include "Platform/Dispatch.h"
#include "Platform/Sim/HostDesktop.h"
#include "Platform/Sim/LaunchServices.h"
#include "Platform/Sim/SimServiceSupport.h"
#include "Platform/ThreadRule.h"

namespace sim {

void onMain(std::function<void()> work) {
  if (platform::Dispatch* dispatch = platform::Dispatch::installed()) dispatch->main().async(std::move(work));
  else work();
}

// --- Workspace ---

namespace {

platform::ActivationPolicy policyOf(const std::string& policy) {
  if (policy == "accessory") return platform::ActivationPolicy::accessory;
  if (policy == "prohibited") return platform::ActivationPolicy::prohibited;
  return platform::ActivationPolicy::regular;
}

}  // namespace

SimWorkspace::SimWorkspace(const MacState& state, Inbox& inbox) : state_(state), inbox_(inbox) {
  wakeSubscription_ = inbox_.subscribe("wake", [this](const nlohmann::json&) { deliverWake(); });
}

SimWorkspace::~SimWorkspace() { inbox_.unsubscribe(wakeSubscription_); }

void SimWorkspace::turn() const {
  auto running = snapshot(state_).running;
  std::lock_guard lock(seen_->lock);
  seen_->running = std::move(running);
  seen_->turnAsked = false;
}

// A background read takes the list afresh only when the main loop turned
// since the last one (the block posted then has run); while the loop stands,
// every read gets the list of its last turn.
std::vector<RunningApp> SimWorkspace::seenRunning() const {
  platform::Dispatch* dispatch = platform::Dispatch::installed();
  if (!dispatch || dispatch->isMainThread() || snapshot(state_).kinder.liveRunningList) {
    turn();
    std::lock_guard lock(seen_->lock);
    return *seen_->running;
  }
  std::lock_guard lock(seen_->lock);
  if (!seen_->turnAsked || !seen_->running) {
    seen_->running = snapshot(state_).running;
    seen_->turnAsked = true;
    // The block holds the list, not this object, which may be gone when it runs.
    dispatch->main().async([shared = seen_] {
      std::lock_guard turned(shared->lock);
      shared->turnAsked = false;
    });
  }
  return *seen_->running;
}

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() const {
  std::vector<platform::RunningApplication> apps;
  for (const auto& app : seenRunning()) {
    platform::RunningApplication entry;
    entry.localizedName = present(app.name);
    entry.bundleIdentifier = present(app.bundleID);
    entry.bundlePath = present(app.path);
    entry.processIdentifier = app.pid;
    entry.activationPolicy = policyOf(app.policy);
    entry.hidden = app.hidden;
    apps.push_back(std::move(entry));
  }
  return apps;
}

bool SimWorkspace::terminate(std::int32_t processIdentifier) {
  return changeOrFail(state_, [&](Mac& mac) {
    if (!mac.runningByPid(processIdentifier)) return false;
    mac.quit(processIdentifier);  // an application that ignores quit keeps running
    return true;
  });
}

bool SimWorkspace::isTerminated(std::int32_t processIdentifier) const {
  const auto running = seenRunning();
  return std::none_of(running.begin(), running.end(),
                      [&](const RunningApp& app) { return app.pid == processIdentifier; });
}

bool SimWorkspace::hasEnded(std::int32_t processIdentifier) const {
  return snapshot(state_).runningByPid(processIdentifier) == nullptr;
}

std::vector<std::int32_t> SimWorkspace::processesOf(const std::string& bundleIdentifier) const {
  std::vector<std::int32_t> pids;
  if (bundleIdentifier.empty()) return pids;
  for (const auto& app : snapshot(state_).running)
    if (app.bundleID == bundleIdentifier) pids.push_back(app.pid);
  return pids;
}

std::optional<std::string> SimWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
  Mac mac = snapshot(state_);
  if (const InstalledApp* app = mac.installedByBundleID(bundleIdentifier)) return app->path;
  return std::nullopt;
}

bool SimWorkspace::openURL(const std::string& url) {
  if (url.empty()) return false;
  bool recorded = changeOrFail(state_, [&](Mac& mac) {
    mac.openURL(url);
    return true;
  });
  // A person at this computer sees the guide or the page too.
  if (recorded) host::open(url);
  return recorded;
}

// The simulated Finder reads the desktop folder afresh on every look.
void SimWorkspace::noteFileSystemChanged(const std::string&) {}

namespace {

// The index of the screen, and so of its desktop, with that identity.
std::optional<std::size_t> simDesktopIndex(const Mac& mac, const std::string& screenUUID) {
  if (screenUUID.empty()) return std::nullopt;
  for (std::size_t i = 0; i < mac.screens.size() && i < mac.desktops.size(); ++i)
    if (mac.screens[i].uuid == screenUUID) return i;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SimWorkspace::desktopImage(const std::string& screenUUID) const {
  try {
    const Mac mac = state_.read();
    auto index = simDesktopIndex(mac, screenUUID);
    if (!index || mac.desktops[*index].picture.empty()) return std::nullopt;
    return mac.desktops[*index].picture;
  } catch (const MacStateError&) {
    return std::nullopt;
  }
}

bool SimWorkspace::setDesktopImage(const std::string& screenUUID, const std::string& path) {
  if (!platform::FileSystem::shared().fileExists(path)) return false;
  bool set = false;
  try {
    state_.change([&](Mac& mac) {
      if (auto index = simDesktopIndex(mac, screenUUID)) {
        mac.desktops[*index].picture = path;
        set = true;
      }
    });
  } catch (const MacStateError&) {
    return false;
  }
  return set;
}

platform::Workspace::ObserverToken SimWorkspace::addDidWakeObserver(std::function<void()> observer) {
  platform::requireMainThread("Workspace notifications");
  return observers_.add(std::move(observer));
}

void SimWorkspace::removeObserver(ObserverToken token) {
  platform::requireMainThread("Workspace notifications");
  observers_.remove(token);
}

void SimWorkspace::deliverWake() {
  for (auto& observer : observers_.handlers()) onMain(observer);
}

// --- Screens ---

SimScreens::SimScreens(const MacState& state, Inbox& inbox) : state_(state), inbox_(inbox) {
  // The observers are handed over, not this object, which may be gone by the time they run.
  subscription_ = inbox_.subscribe("screens", [this](const nlohmann::json&) {
    for (auto& observer : didChangeObservers()) onMain(observer);
  });
}

SimScreens::~SimScreens() { inbox_.unsubscribe(subscription_); }

std::vector<platform::Screen> SimScreens::screens() const {
  platform::requireMainThread("Screens");
  std::vector<platform::Screen> result;
  for (const auto& screen : snapshot(state_).screens) {
    auto rect = [](const Frame& f) { return platform::Rect{f.x, f.y, f.w, f.h}; };
    result.push_back(
        platform::Screen{rect(screen.frame), rect(screen.visibleFrame), screen.displayID, screen.uuid, screen.name});
  }
  return result;
}

// --- File system ---

std::optional<bool> SimFileSystem::isHidden(const std::string& path) const {
  if (!fileExists(path)) return std::nullopt;
  try {
    return state_.read().isHidden(path);
  } catch (const MacStateError&) {
    return std::nullopt;
  }
}

std::vector<std::optional<bool>> SimFileSystem::hiddenFlags(const std::string& folder,
                                                            const std::vector<std::string>& names) const {
  std::vector<std::optional<bool>> flags(names.size());
  Mac mac;
  try {
    mac = state_.read();
  } catch (const MacStateError&) {
    return flags;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = folder + "/" + names[i];
    if (fileExists(path)) flags[i] = mac.isHidden(path);
  }
  return flags;
}

platform::FileError SimFileSystem::setHidden(const std::string& path, bool hidden) {
  if (!fileExists(path)) return describeErrno(ENOENT, path);
  try {
    state_.change([&](Mac& mac) { mac.setHidden(path, hidden); });
  } catch (const MacStateError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

std::string SimFileSystem::protectedFolder(const std::string& path) const {
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  const std::string home = std::filesystem::path(homeDirectory()).lexically_normal().string();
  for (const char* folder : {"Desktop", "Downloads"}) {
    const std::string root = home + "/" + folder;
    if (normal == root || normal == root + "/" || normal.starts_with(root + "/")) return folder;
  }
  return "";
}

std::string awaitAnswer(const MacState& state, const std::function<std::string(const Mac&)>& answer,
                        const std::function<bool(Mac&)>& raise, const std::function<double(const Mac&)>& timeout) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    Mac mac = snapshot(state);
    std::string current = answer(mac);
    if (current != "notDetermined") return current;
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) {
      changeOrFail(state, raise);
      deadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(timeout(mac)));
    }
    if (now >= *deadline) return current;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int SimFileSystem::protectedAccessError(const std::string& path) const {
  const std::string folder = protectedFolder(path);
  if (folder.empty()) return 0;
  const std::string answer = awaitAnswer(
      state_, [&](const Mac& mac) { return mac.folderConsent(folder); },
      [&](Mac& mac) {
        auto& asking = mac.folders.asking;
        if (mac.folderConsent(folder) != "notDetermined" ||
            std::find(asking.begin(), asking.end(), folder) != asking.end())
          return false;
        asking.push_back(folder);
        return true;
      },
      [](const Mac& mac) { return mac.folders.timeout; });
  return answer == "allowed" ? 0 : EPERM;
}

int SimFileSystem::protectedWriteError(const std::string& path) const {
  const std::string folder = protectedFolder(path);
  if (folder.empty()) return 0;
  if (folder == "Downloads" && snapshot(state_).kinder.writableDownloads) return 0;
  return protectedAccessError(path);
}

// --- Notifications ---

void SimUserNotifications::requestAuthorization(int, AuthorizationHandler handler) {
  const std::string known = snapshot(state_).notificationAuthorization;
  if (known != "notDetermined") {
    if (handler) handler(known == "allowed", std::nullopt);
    return;
  }
  // The system asks the person; the handler hears the answer later, on a thread of its own.
  auto wait = [state = state_, handler] {
    const std::string answer = awaitAnswer(
        state, [](const Mac& mac) { return mac.notificationAuthorization; },
        [](Mac& mac) {
          if (mac.notificationAuthorization != "notDetermined" || mac.notificationAsking) return false;
          mac.notificationAsking = true;
          return true;
        },
        [](const Mac& mac) { return mac.automation.timeout; });
    if (handler) handler(answer == "allowed", std::nullopt);
  };
  if (platform::Dispatch* dispatch = platform::Dispatch::installed())
    dispatch->global(platform::QoS::utility).async(std::move(wait));
  else wait();
}

void SimUserNotifications::add(const std::string&, const std::string& title, const std::string& subtitle,
                               const std::string& body) {
  Notification delivered;
  try {
    delivered = state_.change([&](Mac& mac) {
      mac.deliverNotification(title, subtitle, body);
      return mac.notifications.back();
    });
  } catch (const MacStateError&) {
    // a notification that cannot be recorded is lost, as on a busy Mac
    return;
  }
  host::showNotifications({delivered});
}

// Under Do Not Disturb the centre takes notifications into its list without a banner.
bool SimUserNotifications::showsNotifications() const {
  if (!host::showsNotifications()) return false;
  try {
    return !state_.read().system.doNotDisturb;
  } catch (const MacStateError&) {
    return true;
  }
}

// Notifications always show here, whether or not the app is active.
void SimUserNotifications::setDelegate(PresentationHandler) {}

// --- URL events ---

SimURLEvents::SimURLEvents(const MacState& state, Inbox& inbox, std::string bundleID)
    : state_(state), inbox_(inbox), bundleID_(std::move(bundleID)) {
  subscription_ = inbox_.subscribe("url", [this](const nlohmann::json& event) { receive(event); });
}

SimURLEvents::~SimURLEvents() {
  inbox_.unsubscribe(subscription_);
  if (!registered_) return;
  try {
    LaunchServices(state_).unregister(bundleID_, static_cast<int>(::getpid()));
  } catch (const MacStateError&) {
  }
}

void SimURLEvents::registerWithLaunchServices(const std::string& executable) {
  std::vector<std::string> kept;
  try {
    kept = LaunchServices(state_).registerRunning(bundleID_, executable, static_cast<int>(::getpid()));
    registered_ = true;
  } catch (const MacStateError&) {
    return;
  }
  for (auto& url : kept) deliverOnMain(std::move(url));
}

void SimURLEvents::receive(const nlohmann::json& event) {
  const auto url = event.find("url");
  const auto bundleID = event.find("bundleID");
  if (url == event.end() || !url->is_string() || bundleID == event.end() || *bundleID != bundleID_) return;
  deliverOnMain(url->get<std::string>());
}

void SimURLEvents::deliverOnMain(std::string url) {
  onMain([this, alive = std::weak_ptr<bool>(alive_), url = std::move(url)] {
    if (alive.lock()) deliver(url);
  });
}

// --- All together ---

SimServices::SimServices(const std::string& root, const std::string& appBundleID)
    : state(std::filesystem::absolute(root).lexically_normal().string()),
      inbox(state),
      workspace(state, inbox),
      screens(state, inbox),
      fileSystem(state),
      notifications(state),
      wifi(state),
      network(state),
      location(state),
      events(state, inbox),
      accessibility(state),
      urlEvents(state, inbox, appBundleID),
      automationConsent(state),
      programs(state.root()),
      workspaceService_(&workspace),
      screensService_(&screens),
      fileSystemService_(&fileSystem),
      notificationsService_(&notifications),
      wifiService_(&wifi),
      networkService_(&network),
      locationService_(&location),
      eventsService_(&events),
      accessibilityService_(&accessibility),
      urlEventsService_(&urlEvents),
      automationConsentService_(&automationConsent),
      programsService_(&programs) {
  inbox.start();
}

// The watcher calls into the workspace and the events; it ends before they do.
SimServices::~SimServices() { inbox.stop(); }

}  // namespace sim
