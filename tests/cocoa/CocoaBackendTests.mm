// The AppKit backend on the Mac it runs on (built and run on macOS only): the
// services CocoaPlatform installs, against the real system.
#import <AppKit/AppKit.h>
#include <CoreServices/CoreServices.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Cocoa/CocoaPlatform.h"
#include "Platform/Cocoa/CocoaServices.h"
#include "Platform/Cocoa/CocoaWindows.h"
#include "Platform/Views.h"

namespace {

// For the whole run, as the app has it; the process information is main()'s to install.
cocoa::CocoaPlatform& backend() {
  static platform::ProcessInfo* process = [] {
    auto* info = cocoa::makeProcessInfo({"kivora_cocoa_tests"}).release();
    platform::ProcessInfo::install(info);
    return info;
  }();
  static cocoa::CocoaPlatform* platform = [] {
    auto* made = new cocoa::CocoaPlatform;
    [NSApp finishLaunching];
    return made;
  }();
  (void)process;
  return *platform;
}

class CocoaBackend : public ::testing::Test {
 protected:
  void SetUp() override { backend(); }

  // Runs the application's event loop (which drains the main queue and
  // dispatches Apple events) until `done` holds.
  static bool spinUntil(const std::function<bool()>& done, double seconds = 5) {
    NSDate* limit = [NSDate dateWithTimeIntervalSinceNow:seconds];
    while (!done()) {
      if ([limit timeIntervalSinceNow] <= 0) return false;
      NSEvent* event = [NSApp nextEventMatchingMask:NSEventMaskAny
                                          untilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]
                                             inMode:NSDefaultRunLoopMode
                                            dequeue:YES];
      if (event) [NSApp sendEvent:event];
    }
    return true;
  }

  static std::string temporaryFile(const std::string& name) {
    std::string path = std::string(NSTemporaryDirectory().UTF8String) + "kivora-cocoa-" + name;
    std::ofstream(path) << "x";
    return path;
  }
};

TEST_F(CocoaBackend, MainQueueRunsInOrderOnTheMainThreadAndOtherQueuesOffIt) {
  auto& dispatch = platform::Dispatch::shared();
  std::vector<int> order;
  std::atomic<int> offMain{0};
  for (int i = 0; i < 5; ++i) dispatch.main().async([&, i] { order.push_back(dispatch.isMainThread() ? i : -1); });
  dispatch.global(platform::QoS::utility).async([&] { offMain += dispatch.isMainThread() ? 100 : 1; });
  auto serial = dispatch.makeSerialQueue("com.kivora.test");
  std::vector<int> serialOrder;
  std::mutex serialLock;
  for (int i = 0; i < 20; ++i)
    serial->async([&, i] {
      std::lock_guard guard(serialLock);
      serialOrder.push_back(i);
    });
  serial->async([&] { offMain += dispatch.isMainThread() ? 100 : 1; });
  ASSERT_TRUE(spinUntil([&] { return order.size() == 5 && offMain == 2; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  std::lock_guard guard(serialLock);
  ASSERT_EQ(serialOrder.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(serialOrder[static_cast<std::size_t>(i)], i);
}

TEST_F(CocoaBackend, DelayedWorkComesAfterImmediateWorkAndTimersStopWhenInvalidated) {
  auto& dispatch = platform::Dispatch::shared();
  std::vector<std::string> events;
  dispatch.asyncAfterOnMain(0.05, [&] { events.push_back("later"); });
  dispatch.main().async([&] { events.push_back("now"); });
  int ticks = 0;
  auto repeating = dispatch.scheduleTimer(0.01, true, [&](platform::Timer& timer) {
    if (++ticks == 3) timer.invalidate();
  });
  int once = 0;
  auto single = dispatch.scheduleTimer(0.01, false, [&](platform::Timer&) { ++once; });
  ASSERT_TRUE(spinUntil([&] { return events.size() == 2 && ticks == 3 && once == 1; }));
  EXPECT_EQ(events, (std::vector<std::string>{"now", "later"}));
  EXPECT_FALSE(repeating->isValid());
  EXPECT_FALSE(single->isValid());
  spinUntil([] { return false; }, 0.05);  // time for a tick that must not come
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(once, 1);
}

TEST_F(CocoaBackend, WorkThatThrowsIsLoggedAndTheQueueGoesOn) {
  auto& dispatch = platform::Dispatch::shared();
  bool after = false;
  dispatch.main().async([] { throw std::runtime_error("deliberate"); });
  dispatch.main().async([&] { after = true; });
  EXPECT_TRUE(spinUntil([&] { return after; }));
}

TEST_F(CocoaBackend, TheHiddenFlagIsTheFilesUFHidden) {
  auto& files = platform::FileSystem::shared();
  const std::string path = temporaryFile("hidden");
  for (bool hidden : {true, false}) {
    ASSERT_EQ(files.setHidden(path, hidden), std::nullopt);
    EXPECT_EQ(files.isHidden(path), hidden);
#ifdef UF_HIDDEN  // always on a Mac; the compile check's headers have no file flags
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ((status.st_flags & UF_HIDDEN) != 0, hidden);
#endif
  }
  std::remove(path.c_str());
  EXPECT_EQ(files.isHidden(path), std::nullopt);
  EXPECT_NE(files.setHidden(path, true), std::nullopt);
}

TEST_F(CocoaBackend, BundleAndProcessDescribeThisProcess) {
  auto& bundle = platform::Bundle::shared();
  EXPECT_EQ(::access(bundle.executablePath().c_str(), X_OK), 0);
  EXPECT_FALSE(bundle.bundlePath().empty());
  auto& process = platform::ProcessInfo::shared();
  EXPECT_EQ(process.processIdentifier(), ::getpid());
  EXPECT_GT(process.systemUptime(), 0);
  EXPECT_FALSE(process.preferredLanguages().empty());
  EXPECT_EQ(process.operatingSystemVersion().rfind("macOS ", 0), 0u);
  EXPECT_NE(platform::FileSystem::shared().downloadsDirectory().find("Downloads"), std::string::npos);
}

TEST_F(CocoaBackend, ScreensCarryTheirIdentity) {
  auto screens = platform::Screens::shared().screens();
  if (screens.empty()) GTEST_SKIP() << "no screen on this machine";
  EXPECT_EQ(screens.front().frame.origin(), (platform::Point{0, 0}));  // the menu bar's screen
  std::set<std::string> uuids;
  for (const auto& screen : screens) {
    EXPECT_NE(screen.displayID, 0u);
    EXPECT_EQ(screen.uuid.size(), 36u) << screen.uuid;
    EXPECT_FALSE(screen.name.empty());
    EXPECT_EQ(screen.frame.intersection(screen.visibleFrame), screen.visibleFrame);
    uuids.insert(screen.uuid);
  }
  EXPECT_EQ(uuids.size(), screens.size());
}

TEST_F(CocoaBackend, RunningApplicationsAreTheSameFromABackgroundThread) {
  auto& workspace = platform::Workspace::shared();
  auto hasDock = [](const std::vector<platform::RunningApplication>& apps) {
    for (const auto& app : apps)
      if (app.bundleIdentifier == std::string("com.apple.dock")) return true;
    return false;
  };
  EXPECT_TRUE(hasDock(workspace.runningApplications()));
  std::atomic<bool> done{false}, found{false};
  std::thread reader([&] {
    found = hasDock(workspace.runningApplications());
    done = true;
  });
  EXPECT_TRUE(spinUntil([&] { return done.load(); }));
  reader.join();
  EXPECT_TRUE(found);
  EXPECT_TRUE(workspace.isTerminated(999999));
  EXPECT_EQ(workspace.urlForApplication("com.apple.finder"), std::string("/System/Library/CoreServices/Finder.app"));
  EXPECT_EQ(workspace.urlForApplication("com.kivora.no-such-app"), std::nullopt);
}

TEST_F(CocoaBackend, URLsBeforeTheHandlerWaitInOrder) {
  auto urls = cocoa::makeURLEvents();
  urls->installGetURLHandler();
  auto send = [](const char* url) {
    NSAppleEventDescriptor* event =
        [NSAppleEventDescriptor appleEventWithEventClass:kInternetEventClass
                                                 eventID:kAEGetURL
                                        targetDescriptor:[NSAppleEventDescriptor currentProcessDescriptor]
                                                returnID:kAutoGenerateReturnID
                                           transactionID:kAnyTransactionID];
    [event setParamDescriptor:[NSAppleEventDescriptor descriptorWithString:@(url)] forKeyword:keyDirectObject];
    NSError* error = nil;
    [event sendEventWithOptions:NSAppleEventSendNoReply timeout:5 error:&error];
    return error == nil;
  };
  ASSERT_TRUE(send("kivora://switch/A"));
  ASSERT_TRUE(send("kivora://switch/B"));
  spinUntil([] { return false; }, 0.2);  // the events arrive while no handler is set
  std::vector<std::string> received;
  urls->setHandler([&](const std::string& url) { received.push_back(url); });
  EXPECT_EQ(received, (std::vector<std::string>{"kivora://switch/A", "kivora://switch/B"}));
  ASSERT_TRUE(send("kivora://switch/C"));
  EXPECT_TRUE(spinUntil([&] { return received.size() == 3; }));
  EXPECT_EQ(received.back(), "kivora://switch/C");
}

TEST_F(CocoaBackend, AutomationOfAnAppThatDoesNotRunIsNotAsked) {
  platform::AutomationPermission answer = platform::AutomationPermission::allowed;
  std::thread asker([&] { answer = platform::AutomationConsent::shared().determine("com.kivora.no-such-app", true); });
  asker.join();
  EXPECT_EQ(answer, platform::AutomationPermission::notRunning);
}

TEST_F(CocoaBackend, HotKeysRegisterWithoutAccessibility) {
  auto& events = platform::Events::shared();
  auto first = events.addGlobalKeyDownMonitor([](const platform::KeyEvent&) {});
  auto second = events.addGlobalKeyDownMonitor([](const platform::KeyEvent&) {});
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  events.removeMonitor(*first);
  events.removeMonitor(*second);
  EXPECT_TRUE(events.addGlobalKeyDownMonitor([](const platform::KeyEvent&) {}).has_value());
}

TEST_F(CocoaBackend, NetworkLocationAndPasteboardAnswer) {
  EXPECT_TRUE(platform::NetworkConfiguration::shared().currentServices("kivora-tests").has_value());
  auto store = platform::NetworkConfiguration::shared().openDynamicStore("kivora-tests");
  ASSERT_TRUE(store);
  if (auto global = store->value("State:/Network/Global/IPv4")) EXPECT_TRUE(global->is_object());
  EXPECT_EQ(store->value("State:/Network/Kivora/None"), std::nullopt);
  auto manager = platform::Location::shared().makeManager();
  EXPECT_NE(manager, nullptr);

  auto& pasteboard = platform::Pasteboard::shared();
  auto before = pasteboard.string();
  pasteboard.setString("Kivora ✓ Zwischenablage");
  EXPECT_EQ(pasteboard.string(), std::string("Kivora ✓ Zwischenablage"));
  pasteboard.setString(before.value_or(""));
}

TEST_F(CocoaBackend, AWindowIsMirroredWhileVisibleAndTypingReachesTheModel) {
  auto window = std::make_shared<platform::Window>(platform::Rect{200, 200, 300, 120}, platform::Window::Style{});
  auto field = std::make_shared<platform::TextField>(platform::Rect{20, 60, 260, 24});
  auto button = std::make_shared<platform::Button>(platform::Rect{180, 16, 100, 32}, "OK");
  int clicks = 0;
  button->setAction([&](platform::Control&) { ++clicks; });
  window->contentView()->addSubview(field);
  window->contentView()->addSubview(button);
  window->makeKeyAndOrderFront();
  NSWindow* native = (__bridge NSWindow*)cocoa::sharedWindowMirrors().nativeWindow(*window);
  ASSERT_NE(native, nil);
  EXPECT_TRUE(NSEqualRects([native contentRectForFrameRect:native.frame], NSMakeRect(200, 200, 300, 120)));

  NSTextField* nativeField = nil;
  NSButton* nativeButton = nil;
  NSView* content = native.contentView;
  NSView* root = content.subviews.firstObject;  // the mirror of the model's content view
  for (NSView* view in root.subviews) {
    if ([view isKindOfClass:[NSButton class]]) nativeButton = static_cast<NSButton*>(view);
    else if ([view isKindOfClass:[NSTextField class]]) nativeField = static_cast<NSTextField*>(view);
  }
  ASSERT_NE(nativeField, nil);
  ASSERT_NE(nativeButton, nil);
  nativeField.stringValue = @"Büro";
  // What the field tells its delegate while the user types.
  id delegate = nativeField.delegate;
  [delegate controlTextDidChange:[NSNotification notificationWithName:NSControlTextDidChangeNotification
                                                               object:nativeField]];
  EXPECT_EQ(field->stringValue(), "Büro");
  [nativeButton performClick:nil];
  EXPECT_EQ(clicks, 1);

  field->setStringValue("Zuhause");
  EXPECT_TRUE(spinUntil([&] { return std::string(nativeField.stringValue.UTF8String) == "Zuhause"; }));
  window->close();
  EXPECT_EQ(cocoa::sharedWindowMirrors().nativeWindow(*window), nullptr);
  spinUntil([&] { return !native.visible; }, 1);
  EXPECT_FALSE(native.visible);
}

TEST_F(CocoaBackend, ActivationPolicyRoundTrips) {
  auto& application = platform::Application::shared();
  for (auto policy : {platform::ActivationPolicy::regular, platform::ActivationPolicy::accessory}) {
    application.setActivationPolicy(policy);
    EXPECT_EQ(application.activationPolicy(), policy);
  }
}

}  // namespace
