#pragma once

// The AppKit backend's services, made by the .mm file of their group. Plain
// C++: what stands behind each one (AppKit, Foundation, libdispatch and the
// other frameworks) stays inside its .mm file.

#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/AutomationConsent.h"
#include "Platform/Bundle.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/FileSystem.h"
#include "Platform/LocationManager.h"
#include "Platform/Log.h"
#include "Platform/NetworkConfiguration.h"
#include "Platform/Pasteboard.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Screens.h"
#include "Platform/StatusBar.h"
#include "Platform/URLEvents.h"
#include "Platform/UserNotifications.h"
#include "Platform/WiFiClient.h"
#include "Platform/Workspace.h"

namespace cocoa {

// CocoaDispatch.mm: the main queue (drained by the application's run loop),
// the global queues, serial queues and timers, all on libdispatch.
std::unique_ptr<platform::Dispatch> makeDispatch();

// CocoaBundle.mm
std::unique_ptr<platform::Bundle> makeBundle();
std::unique_ptr<platform::ProcessInfo> makeProcessInfo(std::vector<std::string> arguments);

// CocoaFileSystem.mm: the Downloads folder and the hidden flag from Foundation.
std::unique_ptr<platform::FileSystem> makeFileSystem();

// CocoaLog.mm: the unified log, subsystem "com.kivora.app".
std::unique_ptr<platform::Log> makeLog();

// CocoaURLEvents.mm. The get-URL Apple event is installed by the application
// before launching finishes (installGetURLHandler), so the URL that started
// the app reaches the handler too.
class CocoaURLEvents : public platform::URLEvents {
 public:
  virtual void installGetURLHandler() = 0;
};
std::unique_ptr<CocoaURLEvents> makeURLEvents();

// CocoaApplication.mm: the shared NSApplication and its delegate, which
// installs the URL handler before launching finishes and runs the
// will-terminate handler; windows are mirrored by CocoaViews.mm.
class CocoaApplication : public platform::Application {
 public:
  // [NSApp run] until terminate(); the exit status.
  virtual int run() = 0;
};
std::unique_ptr<CocoaApplication> makeApplication(CocoaURLEvents& urlEvents);

// CocoaStatusBar.mm: the status item and its menu.
std::unique_ptr<platform::StatusBar> makeStatusBar();

// CocoaAlerts.mm: NSAlert, NSOpenPanel, NSSavePanel.
std::unique_ptr<platform::Alerts> makeAlerts();

// CocoaWorkspace.mm
std::unique_ptr<platform::Workspace> makeWorkspace();

// CocoaScreens.mm: NSScreen with each screen's display id, UUID and name.
std::unique_ptr<platform::Screens> makeScreens();
// The UUID of a display id (CGDisplayCreateUUIDFromDisplayID); empty when the system has none.
std::string uuidOfDisplay(std::uint32_t displayID);

// CocoaEvents.mm: shortcuts as registered hot keys; the accessibility trust.
std::unique_ptr<platform::Events> makeEvents();
std::unique_ptr<platform::Accessibility> makeAccessibility();

// CocoaNotifications.mm
std::unique_ptr<platform::UserNotifications> makeUserNotifications();

// CocoaWiFi.mm (CoreWLAN), CocoaNetwork.mm (SystemConfiguration),
// CocoaLocation.mm (CoreLocation).
std::unique_ptr<platform::WiFiClient> makeWiFiClient();
std::unique_ptr<platform::NetworkConfiguration> makeNetworkConfiguration();
std::unique_ptr<platform::Location> makeLocation();

// CocoaPasteboard.mm
std::unique_ptr<platform::Pasteboard> makePasteboard();

// CocoaAutomation.mm: the Automation preflight per target application.
std::unique_ptr<platform::AutomationConsent> makeAutomationConsent();

}  // namespace cocoa
