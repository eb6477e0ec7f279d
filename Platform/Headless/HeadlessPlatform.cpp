#include "Platform/Headless/HeadlessPlatform.h"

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

std::shared_ptr<platform::Timer> HeadlessDispatch::scheduleTimer(
    double interval, bool repeats, std::function<void(platform::Timer&)> block) {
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
      notificationsService_(&notifications) {}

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
