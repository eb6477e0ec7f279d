#include "Platform/Headless/HeadlessPlatform.h"

#include <algorithm>

#include "Platform/ThreadRule.h"

namespace headless {

double VirtualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualClock::sleep(double seconds) {
  std::lock_guard lock(mutex_);
  if (seconds > 0) now_ += seconds;
}

void VirtualClock::set(double now) {
  std::lock_guard lock(mutex_);
  now_ = now;
}

class HeadlessDispatch::MainQueue final : public platform::Queue {
 public:
  explicit MainQueue(platform::RunLoop& loop) : loop_(loop) {}
  void async(platform::Work work) override { loop_.post(std::move(work)); }
  const std::string& label() const override { return label_; }

 private:
  platform::RunLoop& loop_;
  std::string label_ = "com.apple.main-thread";
};

HeadlessDispatch::HeadlessDispatch(platform::RunLoop& loop)
    : loop_(loop), main_(std::make_unique<MainQueue>(loop)), mainThread_(std::this_thread::get_id()) {}

platform::Queue& HeadlessDispatch::main() { return *main_; }

void HeadlessDispatch::asyncAfterOnMain(double seconds, platform::Work work) {
  loop_.postAfter(seconds, std::move(work));
}

std::shared_ptr<platform::Timer> HeadlessDispatch::scheduleTimer(double interval, bool repeats,
                                                                 std::function<void(platform::Timer&)> block) {
  return loop_.scheduleTimer(interval, repeats, std::move(block));
}

void RecordingLog::write(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

std::vector<std::string> RecordingLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void HeadlessUserNotifications::requestAuthorization(int options, AuthorizationHandler handler) {
  bool answer;
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    lastOptions_ = options;
    answer = granted;
    error = authorizationError;
  }
  handler(answer, error);
}

void HeadlessUserNotifications::add(const std::string& identifier, const std::string& title,
                                    const std::string& subtitle, const std::string& body) {
  std::lock_guard lock(mutex_);
  delivered_.push_back({identifier, title, subtitle, body});
}

void HeadlessUserNotifications::setDelegate(PresentationHandler willPresent) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(willPresent);
}

std::vector<HeadlessUserNotifications::Delivered> HeadlessUserNotifications::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

int HeadlessUserNotifications::lastRequestedOptions() const {
  std::lock_guard lock(mutex_);
  return lastOptions_;
}

std::optional<int> HeadlessUserNotifications::presentationOptions() const {
  std::lock_guard lock(mutex_);
  if (!delegate_) return std::nullopt;
  return delegate_();
}

std::vector<platform::RunningApplication> HeadlessWorkspace::runningApplications() const {
  std::lock_guard lock(mutex_);
  std::vector<platform::RunningApplication> result;
  for (const auto& app : running_)
    if (!app.terminated) result.push_back(app);
  return result;
}

bool HeadlessWorkspace::terminate(std::int32_t processIdentifier) {
  std::lock_guard lock(mutex_);
  terminateRequests_.push_back(processIdentifier);
  if (refusesQuit_.count(processIdentifier)) return false;
  for (auto& app : running_) {
    if (app.processIdentifier != processIdentifier || app.terminated) continue;
    if (!ignoresQuit_.count(processIdentifier)) app.terminated = true;
    return true;
  }
  return false;
}

bool HeadlessWorkspace::isTerminated(std::int32_t processIdentifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& app : running_)
    if (app.processIdentifier == processIdentifier) return app.terminated;
  return true;
}

std::vector<std::int32_t> HeadlessWorkspace::processesOf(const std::string& bundleIdentifier) const {
  std::lock_guard lock(mutex_);
  std::vector<std::int32_t> pids;
  for (const auto& app : running_)
    if (!app.terminated && app.bundleIdentifier == bundleIdentifier) pids.push_back(app.processIdentifier);
  return pids;
}

std::optional<std::string> HeadlessWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
  std::lock_guard lock(mutex_);
  auto it = installed_.find(bundleIdentifier);
  if (it == installed_.end()) return std::nullopt;
  return it->second;
}

bool HeadlessWorkspace::openURL(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
  return openSucceeds;
}

void HeadlessWorkspace::noteFileSystemChanged(const std::string& path) {
  std::lock_guard lock(mutex_);
  noted_.push_back(path);
}

bool HeadlessWorkspace::attached(const std::string& screenUUID) const {
  return !screenUUID.empty() && (!screens_ || screens_->hasScreen(screenUUID));
}

std::optional<std::string> HeadlessWorkspace::desktopImage(const std::string& screenUUID) const {
  if (!attached(screenUUID)) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto found = desktopImages_.find(screenUUID);
  if (found == desktopImages_.end()) return std::nullopt;
  return found->second;
}

bool HeadlessWorkspace::setDesktopImage(const std::string& screenUUID, const std::string& path) {
  if (!attached(screenUUID) || !platform::FileSystem::shared().fileExists(path)) return false;
  std::lock_guard lock(mutex_);
  desktopImages_[screenUUID] = path;
  return true;
}

platform::Workspace::ObserverToken HeadlessWorkspace::addDidWakeObserver(std::function<void()> observer) {
  platform::requireMainThread("Workspace notifications");
  return observers_.add(std::move(observer));
}

void HeadlessWorkspace::removeObserver(ObserverToken token) {
  platform::requireMainThread("Workspace notifications");
  observers_.remove(token);
}

void HeadlessWorkspace::setRunning(std::vector<platform::RunningApplication> apps) {
  std::lock_guard lock(mutex_);
  running_ = std::move(apps);
}

void HeadlessWorkspace::addRunning(platform::RunningApplication app) {
  std::lock_guard lock(mutex_);
  running_.push_back(std::move(app));
}

void HeadlessWorkspace::setInstalled(const std::string& bundleIdentifier, const std::string& path) {
  std::lock_guard lock(mutex_);
  installed_[bundleIdentifier] = path;
}

void HeadlessWorkspace::setIgnoresQuit(std::int32_t processIdentifier, bool ignores) {
  std::lock_guard lock(mutex_);
  if (ignores) ignoresQuit_.insert(processIdentifier);
  else ignoresQuit_.erase(processIdentifier);
}

void HeadlessWorkspace::setRefusesQuitRequest(std::int32_t processIdentifier, bool refuses) {
  std::lock_guard lock(mutex_);
  if (refuses) refusesQuit_.insert(processIdentifier);
  else refusesQuit_.erase(processIdentifier);
}

void HeadlessWorkspace::simulateWake() {
  for (auto& observer : observers_.handlers()) observer();
}

std::vector<std::int32_t> HeadlessWorkspace::terminateRequests() const {
  std::lock_guard lock(mutex_);
  return terminateRequests_;
}

std::vector<std::string> HeadlessWorkspace::openedURLs() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::string> HeadlessWorkspace::notedPaths() const {
  std::lock_guard lock(mutex_);
  return noted_;
}

HeadlessScreens::HeadlessScreens() : screens_{{platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 875}}} {}

std::vector<platform::Screen> HeadlessScreens::screens() const {
  platform::requireMainThread("Screens");
  std::lock_guard lock(mutex_);
  return screens_;
}

bool HeadlessScreens::hasScreen(const std::string& uuid) const {
  std::lock_guard lock(mutex_);
  return std::any_of(screens_.begin(), screens_.end(),
                     [&](const platform::Screen& screen) { return screen.uuid == uuid; });
}

void HeadlessScreens::setScreens(std::vector<platform::Screen> screens) {
  {
    std::lock_guard lock(mutex_);
    if (screens_ == screens) return;
    screens_ = std::move(screens);
  }
  screensDidChange();
}

HeadlessPlatform::HeadlessPlatform(double start)
    : clock(start),
      loop(clock, false),
      dispatch(loop),
      clockService_(&clock),
      dispatchService_(&dispatch),
      bundleService_(&bundle),
      processInfoService_(&processInfo),
      logService_(&log),
      fileSystemService_(&fileSystem),
      programsService_(&programs),
      notificationsService_(&notifications),
      workspaceService_(&workspace),
      screensService_(&screens),
      applicationService_(&application),
      statusBarService_(&statusBar),
      alertsService_(&alerts),
      eventsService_(&events),
      accessibilityService_(&accessibility),
      wifiService_(&wifi),
      networkService_(&network),
      locationService_(&location),
      urlEventsService_(&urlEvents),
      pasteboardService_(&pasteboard),
      automationConsentService_(&automationConsent) {
  workspace.useScreens(&screens);
}

HeadlessPlatform::~HeadlessPlatform() {
  // Background work may still refer to the services; let it finish first.
  dispatch.drainBackground();
}

void HeadlessPlatform::settle() {
  for (int round = 0; round < 1000; ++round) {
    dispatch.drainBackground();
    if (loop.runPending() == 0) {
      dispatch.drainBackground();
      if (loop.runPending() == 0) return;
    }
  }
}

}  // namespace headless
