#include "Platform/Sim/SimServices.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "Platform/Dispatch.h"

namespace sim {

// --- Inbox ---

Inbox::Inbox(const MacState& state, double interval) : state_(state), interval_(interval) {
  struct stat st {};
  if (::stat(state_.inboxPath().c_str(), &st) == 0) offset_ = static_cast<std::uint64_t>(st.st_size);
}

Inbox::~Inbox() { stop(); }

void Inbox::stop() {
  {
    std::lock_guard lock(stopLock_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

Inbox::Token Inbox::subscribe(const std::string& event, Handler handler) {
  std::lock_guard lock(handlersLock_);
  Token token = nextToken_++;
  handlers_.emplace(token, std::make_pair(event, std::move(handler)));
  return token;
}

void Inbox::unsubscribe(Token token) {
  std::lock_guard lock(handlersLock_);
  handlers_.erase(token);
}

void Inbox::start() {
  std::lock_guard lock(stopLock_);
  if (!watcher_.joinable() && !stopping_) watcher_ = std::thread([this] { watch(); });
}

std::size_t Inbox::poll() {
  std::vector<nlohmann::json> events;
  {
    std::lock_guard lock(pollLock_);
    events = state_.eventsSince(offset_);
  }
  for (const auto& event : events) {
    std::string name = event.value("event", "");
    std::vector<Handler> matching;
    {
      std::lock_guard lock(handlersLock_);
      for (const auto& [token, entry] : handlers_)
        if (entry.first == name) matching.push_back(entry.second);
    }
    for (const auto& handler : matching) handler(event);
  }
  return events.size();
}

void Inbox::watch() {
  std::unique_lock lock(stopLock_);
  while (!stopping_) {
    lock.unlock();
    poll();
    lock.lock();
    stopSignal_.wait_for(lock, std::chrono::duration<double>(interval_), [this] { return stopping_; });
  }
}

// --- Workspace ---

namespace {

std::optional<std::string> present(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

platform::ActivationPolicy policyOf(const std::string& policy) {
  if (policy == "accessory") return platform::ActivationPolicy::accessory;
  if (policy == "prohibited") return platform::ActivationPolicy::prohibited;
  return platform::ActivationPolicy::regular;
}

// The state for a service call; a broken mac.json reads as a blank Mac, since
// services never throw into the app.
Mac snapshot(const MacState& state) {
  try {
    return state.read();
  } catch (const MacStateError&) {
    return Mac{};
  }
}

template <class Fn>
bool changeOrFail(const MacState& state, Fn&& fn) {
  try {
    return state.change(std::forward<Fn>(fn));
  } catch (const MacStateError&) {
    return false;
  }
}

}  // namespace

SimWorkspace::SimWorkspace(const MacState& state, Inbox& inbox) : state_(state), inbox_(inbox) {
  wakeSubscription_ = inbox_.subscribe("wake", [this](const nlohmann::json&) { deliverWake(); });
}

SimWorkspace::~SimWorkspace() { inbox_.unsubscribe(wakeSubscription_); }

std::vector<platform::RunningApplication> SimWorkspace::runningApplications() const {
  std::vector<platform::RunningApplication> apps;
  for (const auto& app : snapshot(state_).running) {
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
  return snapshot(state_).runningByPid(processIdentifier) == nullptr;
}

std::optional<std::string> SimWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
  Mac mac = snapshot(state_);
  if (const InstalledApp* app = mac.installedByBundleID(bundleIdentifier)) return app->path;
  return std::nullopt;
}

bool SimWorkspace::openURL(const std::string& url) {
  if (url.empty()) return false;
  return changeOrFail(state_, [&](Mac& mac) {
    mac.openURL(url);
    return true;
  });
}

// The simulated Finder reads the desktop folder afresh on every look.
void SimWorkspace::noteFileSystemChanged(const std::string&) {}

platform::Workspace::ObserverToken SimWorkspace::addDidWakeObserver(std::function<void()> observer) {
  std::lock_guard lock(observersLock_);
  ObserverToken token = nextToken_++;
  observers_.emplace(token, std::move(observer));
  return token;
}

void SimWorkspace::removeObserver(ObserverToken token) {
  std::lock_guard lock(observersLock_);
  observers_.erase(token);
}

void SimWorkspace::deliverWake() {
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(observersLock_);
    for (const auto& [token, observer] : observers_) observers.push_back(observer);
  }
  platform::Dispatch* dispatch = platform::Dispatch::installed();
  for (auto& observer : observers) {
    if (dispatch)
      dispatch->main().async(observer);
    else
      observer();
  }
}

// --- Screens ---

std::vector<platform::Screen> SimScreens::screens() const {
  std::vector<platform::Screen> result;
  for (const auto& screen : snapshot(state_).screens) {
    auto rect = [](const Frame& f) { return platform::Rect{f.x, f.y, f.w, f.h}; };
    result.push_back(platform::Screen{rect(screen.frame), rect(screen.visibleFrame)});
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

platform::FileError SimFileSystem::setHidden(const std::string& path, bool hidden) {
  if (!fileExists(path)) return describeErrno(ENOENT, path);
  try {
    state_.change([&](Mac& mac) { mac.setHidden(path, hidden); });
  } catch (const MacStateError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

// --- Notifications ---

void SimUserNotifications::requestAuthorization(int, AuthorizationHandler handler) {
  if (handler) handler(true, std::nullopt);
}

void SimUserNotifications::add(const std::string&, const std::string& title, const std::string& subtitle,
                               const std::string& body) {
  try {
    state_.change([&](Mac& mac) { mac.deliverNotification(title, subtitle, body); });
  } catch (const MacStateError&) {
    // a notification that cannot be recorded is lost, as on a busy Mac
  }
}

// Notifications always show here, whether or not the app is active.
void SimUserNotifications::setDelegate(PresentationHandler) {}

// --- All together ---

SimServices::SimServices(const std::string& root)
    : state(root),
      inbox(state),
      workspace(state, inbox),
      screens(state),
      fileSystem(state),
      notifications(state),
      programs(state.root()),
      workspaceService_(&workspace),
      screensService_(&screens),
      fileSystemService_(&fileSystem),
      notificationsService_(&notifications),
      programsService_(&programs) {
  inbox.start();
}

// The watcher calls into the workspace; it ends before the workspace does.
SimServices::~SimServices() { inbox.stop(); }

}  // namespace sim
