// Makes every service of the AppKit backend and installs it while it lives.
#include "Platform/Cocoa/CocoaPlatform.h"

#import <AppKit/AppKit.h>

#include "Platform/Cocoa/CocoaServices.h"

namespace cocoa {

struct CocoaPlatform::Installed {
  explicit Installed(CocoaPlatform& p)
      : clock(&p.clock_),
        programs(&p.programs_),
        dispatch(p.dispatch_.get()),
        urlEvents(p.urlEvents_.get()),
        application(p.application_.get()),
        bundle(p.bundle_.get()),
        fileSystem(p.fileSystem_.get()),
        log(p.log_.get()),
        statusBar(p.statusBar_.get()),
        alerts(p.alerts_.get()),
        workspace(p.workspace_.get()),
        screens(p.screens_.get()),
        events(p.events_.get()),
        accessibility(p.accessibility_.get()),
        notifications(p.notifications_.get()),
        wifi(p.wifi_.get()),
        network(p.network_.get()),
        location(p.location_.get()),
        pasteboard(p.pasteboard_.get()),
        automation(p.automation_.get()) {}

  template <class Interface>
  using S = platform::ScopedService<Interface>;
  S<platform::Clock> clock;
  S<platform::Programs> programs;
  S<platform::Dispatch> dispatch;
  S<platform::URLEvents> urlEvents;
  S<platform::Application> application;
  S<platform::Bundle> bundle;
  S<platform::FileSystem> fileSystem;
  S<platform::Log> log;
  S<platform::StatusBar> statusBar;
  S<platform::Alerts> alerts;
  S<platform::Workspace> workspace;
  S<platform::Screens> screens;
  S<platform::Events> events;
  S<platform::Accessibility> accessibility;
  S<platform::UserNotifications> notifications;
  S<platform::WiFiClient> wifi;
  S<platform::NetworkConfiguration> network;
  S<platform::Location> location;
  S<platform::Pasteboard> pasteboard;
  S<platform::AutomationConsent> automation;
};

CocoaPlatform::CocoaPlatform()
    : dispatch_(makeDispatch()),
      urlEvents_(makeURLEvents()),
      application_(makeApplication(*urlEvents_)),
      bundle_(makeBundle()),
      fileSystem_(makeFileSystem()),
      log_(makeLog()),
      statusBar_(makeStatusBar()),
      alerts_(makeAlerts()),
      workspace_(makeWorkspace()),
      screens_(makeScreens()),
      events_(makeEvents()),
      accessibility_(makeAccessibility()),
      notifications_(makeUserNotifications()),
      wifi_(makeWiFiClient()),
      network_(makeNetworkConfiguration()),
      location_(makeLocation()),
      pasteboard_(makePasteboard()),
      automation_(makeAutomationConsent()),
      application(*application_) {
  installed_ = std::make_unique<Installed>(*this);
}

// The services go back in reverse order, before the objects behind them.
CocoaPlatform::~CocoaPlatform() { installed_.reset(); }

int CocoaPlatform::run() {
  @autoreleasepool {
    return application_->run();
  }
}

}  // namespace cocoa
