#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/AutomationConsent.h"
#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/FileSystem.h"
#include "Platform/LocationManager.h"
#include "Platform/Log.h"
#include "Platform/NetworkConfiguration.h"
#include "Platform/Pasteboard.h"
#include "Platform/Programs.h"
#include "Platform/Screens.h"
#include "Platform/Service.h"
#include "Platform/StatusBar.h"
#include "Platform/URLEvents.h"
#include "Platform/UserNotifications.h"
#include "Platform/WiFiClient.h"
#include "Platform/Workspace.h"

namespace cocoa {

class CocoaApplication;
class CocoaURLEvents;

// The real Mac's services on AppKit, Foundation and the system frameworks,
// installed for the lifetime of the object: every platform interface but the
// process information, which main() installs before it decides whether to
// start the app at all. Construct it on the main thread, before anything
// else touches AppKit.
class CocoaPlatform {
 public:
  CocoaPlatform();
  ~CocoaPlatform();
  CocoaPlatform(const CocoaPlatform&) = delete;
  CocoaPlatform& operator=(const CocoaPlatform&) = delete;

  // The application's run loop until Application::terminate; the exit status.
  int run();

 private:
  platform::SystemClock clock_;
  platform::Programs programs_;  // the system's own paths
  std::unique_ptr<platform::Dispatch> dispatch_;
  std::unique_ptr<CocoaURLEvents> urlEvents_;
  std::unique_ptr<CocoaApplication> application_;
  std::unique_ptr<platform::Bundle> bundle_;
  std::unique_ptr<platform::FileSystem> fileSystem_;
  std::unique_ptr<platform::Log> log_;
  std::unique_ptr<platform::StatusBar> statusBar_;
  std::unique_ptr<platform::Alerts> alerts_;
  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::Screens> screens_;
  std::unique_ptr<platform::Events> events_;
  std::unique_ptr<platform::Accessibility> accessibility_;
  std::unique_ptr<platform::UserNotifications> notifications_;
  std::unique_ptr<platform::WiFiClient> wifi_;
  std::unique_ptr<platform::NetworkConfiguration> network_;
  std::unique_ptr<platform::Location> location_;
  std::unique_ptr<platform::Pasteboard> pasteboard_;
  std::unique_ptr<platform::AutomationConsent> automation_;

  struct Installed;
  std::unique_ptr<Installed> installed_;

 public:
  platform::Application& application;
};

}  // namespace cocoa
