#pragma once

#include <atomic>

#include <map>
#include <memory>
#include <set>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Pasteboard.h"
#include "Platform/Headless/HeadlessAutomationConsent.h"
#include "Platform/Bundle.h"
#include "Platform/Headless/HeadlessUI.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/HandlerRegistry.h"
#include "Platform/FileSystem.h"
#include "Platform/Headless/HeadlessNetwork.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Programs.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "Platform/URLEvents.h"
#include "Platform/UserNotifications.h"
#include "Platform/Workspace.h"

namespace headless {

// Virtual time: starts at a fixed moment and moves only when told. A sleep on
// any thread moves it forward by the slept time and returns at once.
class VirtualClock final : public platform::SettableClock {
 public:
  explicit VirtualClock(double start) : now_(start) {}
  double now() const override;
  void sleep(double seconds) override;
  void set(double now) override;

 private:
  mutable std::mutex mutex_;
  double now_;
};

class HeadlessDispatch final : public platform::ThreadedDispatch {
 public:
  explicit HeadlessDispatch(platform::RunLoop& loop);
  platform::Queue& main() override;
  void asyncAfterOnMain(double seconds, platform::Work work) override;
  std::shared_ptr<platform::Timer> scheduleTimer(double interval, bool repeats,
                                                 std::function<void(platform::Timer&)> block) override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

 private:
  class MainQueue;
  platform::RunLoop& loop_;
  std::unique_ptr<MainQueue> main_;
  std::thread::id mainThread_;
};

class HeadlessBundle final : public platform::Bundle {
 public:
  std::string path = "/Applications/Kivora.app";
  std::optional<std::string> identifier;
  std::optional<std::string> resources;
  std::string executable = "/Applications/Kivora.app/Contents/MacOS/Kivora";
  std::map<std::string, std::string> info;

  std::string bundlePath() const override { return path; }
  std::optional<std::string> bundleIdentifier() const override { return identifier; }
  std::optional<std::string> resourcePath() const override { return resources; }
  std::string executablePath() const override { return executable; }
  std::optional<std::string> infoDictionaryString(const std::string& key) const override {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
  }
};

class HeadlessProcessInfo final : public platform::ProcessInfo {
 public:
  std::vector<std::string> args{"/Applications/Kivora.app/Contents/MacOS/Kivora"};
  double uptime = 3600;
  std::vector<std::string> languages{"en-US"};
  int pid = 4242;
  unsigned uid = 501;

  std::vector<std::string> arguments() const override { return args; }
  double systemUptime() const override { return uptime; }
  std::vector<std::string> preferredLanguages() const override { return languages; }
  int processIdentifier() const override { return pid; }
  unsigned userID() const override { return uid; }
};

class RecordingLog final : public platform::Log {
 public:
  void write(const std::string& line) override;
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Records what was delivered; tests choose the authorisation answer.
class HeadlessUserNotifications final : public platform::UserNotifications {
 public:
  struct Delivered {
    std::string identifier, title, subtitle, body;
  };

  bool granted = true;
  std::optional<std::string> authorizationError;
  // A desktop without a notification service when false.
  std::atomic<bool> shows{true};

  void requestAuthorization(int options, AuthorizationHandler handler) override;
  void add(const std::string& identifier, const std::string& title, const std::string& subtitle,
           const std::string& body) override;
  void setDelegate(PresentationHandler willPresent) override;
  bool showsNotifications() const override { return shows; }

  std::vector<Delivered> delivered() const;
  int lastRequestedOptions() const;
  std::optional<int> presentationOptions() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Delivered> delivered_;
  int lastOptions_ = 0;
  PresentationHandler delegate_;
};

class HeadlessScreens;

// Running applications that tests arrange; quit requests end them at once
// unless the application ignores them.
class HeadlessWorkspace final : public platform::Workspace {
 public:
  std::vector<platform::RunningApplication> runningApplications() const override;
  bool terminate(std::int32_t processIdentifier) override;
  bool isTerminated(std::int32_t processIdentifier) const override;
  // The arranged list is the process table too.
  bool hasEnded(std::int32_t processIdentifier) const override { return isTerminated(processIdentifier); }
  std::vector<std::int32_t> processesOf(const std::string& bundleIdentifier) const override;
  std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
  bool openURL(const std::string& url) override;
  void noteFileSystemChanged(const std::string& path) override;
  std::optional<std::string> desktopImage(const std::string& screenUUID) const override;
  bool setDesktopImage(const std::string& screenUUID, const std::string& path) override;
  ObserverToken addDidWakeObserver(std::function<void()> observer) override;
  void removeObserver(ObserverToken token) override;

  // Test side.
  // The screens whose desktops have pictures; without them any identity counts as attached.
  void useScreens(const HeadlessScreens* screens) { screens_ = screens; }
  void setRunning(std::vector<platform::RunningApplication> apps);
  void addRunning(platform::RunningApplication app);
  void setInstalled(const std::string& bundleIdentifier, const std::string& path);
  void setIgnoresQuit(std::int32_t processIdentifier, bool ignores);
  void setRefusesQuitRequest(std::int32_t processIdentifier, bool refuses);
  // Calls the did-wake observers (on the calling thread, which plays the main thread).
  void simulateWake();
  std::vector<std::int32_t> terminateRequests() const;
  std::vector<std::string> openedURLs() const;
  std::vector<std::string> notedPaths() const;
  bool openSucceeds = true;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::RunningApplication> running_;
  std::map<std::string, std::string> installed_;
  std::set<std::int32_t> ignoresQuit_, refusesQuit_;
  std::vector<std::int32_t> terminateRequests_;
  std::vector<std::string> opened_, noted_;
  std::map<std::string, std::string> desktopImages_;  // by screen UUID
  const HeadlessScreens* screens_ = nullptr;
  platform::HandlerRegistry<std::function<void()>> observers_;
  bool attached(const std::string& screenUUID) const;
};

class HeadlessScreens final : public platform::Screens {
 public:
  // One 1440 × 900 screen with a 25-point menu bar by default, of unknown
  // identity (a test that needs one gives its screens theirs).
  HeadlessScreens();
  std::vector<platform::Screen> screens() const override;
  // Tells the observers (on the calling thread, which plays the main thread)
  // when the screens differ from the previous ones.
  void setScreens(std::vector<platform::Screen> screens);
  // Whether a screen of that identity is attached; any thread, as the
  // system's display list is.
  bool hasScreen(const std::string& uuid) const;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::Screen> screens_;
};

// URL events that tests deliver as the system would.
class HeadlessURLEvents final : public platform::URLEvents {
 public:
  // Hands `url` to the handler on the calling thread (which plays the main
  // thread); false when no handler is set yet and the URL is kept for it.
  bool open(const std::string& url) { return deliver(url); }
};

// Every platform service in memory, installed for the lifetime of the object.
// Construct it on the thread that plays the main thread.
class HeadlessPlatform {
 public:
  // 2025-03-03 08:00:00 UTC, a Monday.
  static constexpr double defaultStart = 1740988800.0;

  explicit HeadlessPlatform(double start = defaultStart);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Moves virtual time forward, firing timers and delayed work in order.
  void advance(double seconds) { loop.advance(seconds); }
  // Runs main-queue work that is due now.
  void runPending() { loop.runPending(); }
  // Pumps the main queue, waiting in real time for background queues, until `done`.
  bool runUntil(const std::function<bool()>& done, double realTimeout = 30.0) {
    return loop.runUntil(done, realTimeout);
  }
  // Waits until background queues are idle and their main-queue completions have run.
  void settle();

  VirtualClock clock;
  platform::RunLoop loop;
  HeadlessDispatch dispatch;
  HeadlessBundle bundle;
  HeadlessProcessInfo processInfo;
  RecordingLog log;
  platform::FileSystem fileSystem;
  platform::Programs programs;
  HeadlessUserNotifications notifications;
  HeadlessWorkspace workspace;
  HeadlessScreens screens;
  HeadlessApplication application;
  HeadlessStatusBar statusBar;
  HeadlessAlerts alerts;
  HeadlessEvents events;
  HeadlessAccessibility accessibility;
  HeadlessWiFiClient wifi;
  HeadlessNetworkConfiguration network;
  HeadlessLocation location;
  HeadlessURLEvents urlEvents;
  platform::MemoryPasteboard pasteboard;
  HeadlessAutomationConsent automationConsent;

 private:
  platform::ScopedService<platform::Clock> clockService_;
  platform::ScopedService<platform::Dispatch> dispatchService_;
  platform::ScopedService<platform::Bundle> bundleService_;
  platform::ScopedService<platform::ProcessInfo> processInfoService_;
  platform::ScopedService<platform::Log> logService_;
  platform::ScopedService<platform::FileSystem> fileSystemService_;
  platform::ScopedService<platform::Programs> programsService_;
  platform::ScopedService<platform::UserNotifications> notificationsService_;
  platform::ScopedService<platform::Workspace> workspaceService_;
  platform::ScopedService<platform::Screens> screensService_;
  platform::ScopedService<platform::Application> applicationService_;
  platform::ScopedService<platform::StatusBar> statusBarService_;
  platform::ScopedService<platform::Alerts> alertsService_;
  platform::ScopedService<platform::Events> eventsService_;
  platform::ScopedService<platform::Accessibility> accessibilityService_;
  platform::ScopedService<platform::WiFiClient> wifiService_;
  platform::ScopedService<platform::NetworkConfiguration> networkService_;
  platform::ScopedService<platform::Location> locationService_;
  platform::ScopedService<platform::URLEvents> urlEventsService_;
  platform::ScopedService<platform::Pasteboard> pasteboardService_;
  platform::ScopedService<platform::AutomationConsent> automationConsentService_;
};

}  // namespace headless
