// The shared workspace: running and installed applications, opening URLs and
// files, file-system change notes and the did-wake notification.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <AppKit/AppKit.h>

#if __has_include(<libproc.h>)
#include <libproc.h>
#else  // the SDK stubs of the compile check
extern "C" int proc_listallpids(void* buffer, int bufferSize);
extern "C" int proc_pidpath(int pid, void* buffer, uint32_t bufferSize);
#define PROC_PIDPATHINFO_MAXSIZE 4096
#endif
#include <signal.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ThreadRule.h"

namespace cocoa {
namespace {

platform::ActivationPolicy activationPolicyOfApp(NSApplicationActivationPolicy policy) {
  switch (policy) {
    case NSApplicationActivationPolicyRegular: return platform::ActivationPolicy::regular;
    case NSApplicationActivationPolicyAccessory: return platform::ActivationPolicy::accessory;
    default: return platform::ActivationPolicy::prohibited;
  }
}

class SharedWorkspace final : public platform::Workspace {
 public:
  ~SharedWorkspace() override {
    for (auto& [token, observer] : observers_) [NSWorkspace.sharedWorkspace.notificationCenter removeObserver:observer];
  }

  // The list is brought up to date by the main run loop, so a background
  // thread would read it stale: it is read there. The main thread never
  // waits for background work, but should it be held up, the wait ends after
  // two seconds with the list as this thread sees it.
  std::vector<platform::RunningApplication> runningApplications() const override {
    if ([NSThread isMainThread]) return readRunningApplications();
    auto result = std::make_shared<std::vector<platform::RunningApplication>>();
    dispatch_semaphore_t done = dispatch_semaphore_create(0);
    dispatch_async(dispatch_get_main_queue(), ^{
      *result = readRunningApplications();
      dispatch_semaphore_signal(done);
    });
    if (dispatch_semaphore_wait(done, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(2 * NSEC_PER_SEC))) != 0)
      return readRunningApplications();
    return *result;
  }

  static NSScreen* screenWithUUID(const std::string& uuid) {
    if (uuid.empty()) return nil;
    for (NSScreen* screen in NSScreen.screens) {
      id number = screen.deviceDescription[@"NSScreenNumber"];
      if ([number isKindOfClass:[NSNumber class]] &&
          uuidOfDisplay([static_cast<NSNumber*>(number) unsignedIntValue]) == uuid)
        return screen;
    }
    return nil;
  }

  static void onMainThread(void (^work)(void)) {
    if ([NSThread isMainThread]) {
      work();
      return;
    }
    dispatch_semaphore_t done = dispatch_semaphore_create(0);
    dispatch_async(dispatch_get_main_queue(), ^{
      work();
      dispatch_semaphore_signal(done);
    });
    dispatch_semaphore_wait(done, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(2 * NSEC_PER_SEC)));
  }

  static std::vector<platform::RunningApplication> readRunningApplications() {
    std::vector<platform::RunningApplication> result;
    for (NSRunningApplication* app in NSWorkspace.sharedWorkspace.runningApplications) {
      platform::RunningApplication value;
      value.localizedName = optionalFromNS(app.localizedName);
      value.bundleIdentifier = optionalFromNS(app.bundleIdentifier);
      value.bundlePath = optionalFromNS(app.bundleURL.path);
      value.processIdentifier = app.processIdentifier;
      value.activationPolicy = activationPolicyOfApp(app.activationPolicy);
      value.hidden = app.hidden;
      value.terminated = app.terminated;
      result.push_back(std::move(value));
    }
    return result;
  }

  bool terminate(std::int32_t processIdentifier) override {
    NSRunningApplication* app = [NSRunningApplication runningApplicationWithProcessIdentifier:processIdentifier];
    return app && [app terminate];
  }

  bool isTerminated(std::int32_t processIdentifier) const override {
    NSRunningApplication* app = [NSRunningApplication runningApplicationWithProcessIdentifier:processIdentifier];
    return !app || app.terminated;
  }

  // EPERM means it runs as another user: still there.
  bool hasEnded(std::int32_t processIdentifier) const override {
    return processIdentifier <= 0 || (kill(processIdentifier, 0) != 0 && errno == ESRCH);
  }

  // The processes whose executable lies in the application's bundle; the
  // kernel's table needs no run loop.
  std::vector<std::int32_t> processesOf(const std::string& bundleIdentifier) const override {
    std::vector<std::int32_t> result;
    NSURL* url = [NSWorkspace.sharedWorkspace URLForApplicationWithBundleIdentifier:toNS(bundleIdentifier)];
    if (!url) return result;
    const std::string inside = std::string(url.path.fileSystemRepresentation) + "/Contents/MacOS/";
    int count = proc_listallpids(nullptr, 0);
    if (count <= 0) return result;
    std::vector<pid_t> pids(static_cast<std::size_t>(count) + 32);
    count = proc_listallpids(pids.data(), static_cast<int>(pids.size() * sizeof(pid_t)));
    char path[PROC_PIDPATHINFO_MAXSIZE];
    for (int i = 0; i < count; ++i) {
      if (pids[static_cast<std::size_t>(i)] <= 0) continue;
      if (proc_pidpath(pids[static_cast<std::size_t>(i)], path, sizeof(path)) <= 0) continue;
      if (std::string_view(path).starts_with(inside)) result.push_back(pids[static_cast<std::size_t>(i)]);
    }
    return result;
  }

  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override {
    NSURL* url = [NSWorkspace.sharedWorkspace URLForApplicationWithBundleIdentifier:toNS(bundleIdentifier)];
    return url ? optionalFromNS(url.path) : std::nullopt;
  }

  // A path opens as a file; anything with a scheme as a URL.
  bool openURL(const std::string& url) override {
    NSURL* target = nil;
    if (!url.empty() && url.front() == '/') {
      target = [NSURL fileURLWithPath:toNS(url)];
    } else {
      target = [NSURL URLWithString:toNS(url)];
      if (!target.scheme) return false;
    }
    return target && [NSWorkspace.sharedWorkspace openURL:target];
  }

  void noteFileSystemChanged(const std::string& path) override {
    [NSWorkspace.sharedWorkspace noteFileSystemChanged:toNS(path)];
  }

  // NSScreen belongs to the main thread: a background caller has the work
  // done there, waiting at most two seconds (the main thread never waits for
  // the restore or save queue, so it only takes that long when it is held up).
  std::optional<std::string> desktopImage(const std::string& screenUUID) const override {
    std::string uuid = screenUUID;
    auto picture = std::make_shared<std::optional<std::string>>();
    onMainThread(^{
      NSScreen* screen = screenWithUUID(uuid);
      NSURL* url = screen ? [NSWorkspace.sharedWorkspace desktopImageURLForScreen:screen] : nil;
      if (url.isFileURL) *picture = fromNS(url.path);
    });
    return *picture;
  }

  bool setDesktopImage(const std::string& screenUUID, const std::string& path) override {
    std::string uuid = screenUUID;
    NSURL* url = [NSURL fileURLWithPath:toNS(path)];
    auto set = std::make_shared<bool>(false);
    onMainThread(^{
      NSScreen* screen = screenWithUUID(uuid);
      if (!screen) return;
      NSError* error = nil;
      // The options of the screen's current picture (scaling, fill colour) are kept.
      NSDictionary<NSString*, id>* options = [NSWorkspace.sharedWorkspace desktopImageOptionsForScreen:screen];
      *set = [NSWorkspace.sharedWorkspace setDesktopImageURL:url
                                                   forScreen:screen
                                                     options:(options ? options : @{})error:&error];
    });
    return *set;
  }

  ObserverToken addDidWakeObserver(std::function<void()> observer) override {
    platform::requireMainThread("Workspace notifications");
    id token =
        [NSWorkspace.sharedWorkspace.notificationCenter addObserverForName:NSWorkspaceDidWakeNotification
                                                                    object:nil
                                                                     queue:NSOperationQueue.mainQueue
                                                                usingBlock:^(NSNotification* notification) {
                                                                  (void)notification;
                                                                  platform::runGuarded(observer, "did-wake observer");
                                                                }];
    ObserverToken ours = next_++;
    observers_.emplace(ours, token);
    return ours;
  }

  void removeObserver(ObserverToken token) override {
    platform::requireMainThread("Workspace notifications");
    auto found = observers_.find(token);
    if (found == observers_.end()) return;
    [NSWorkspace.sharedWorkspace.notificationCenter removeObserver:found->second];
    observers_.erase(found);
  }

 private:
  std::map<ObserverToken, id> observers_;
  ObserverToken next_ = 1;
};

}  // namespace

std::unique_ptr<platform::Workspace> makeWorkspace() { return std::make_unique<SharedWorkspace>(); }

}  // namespace cocoa
