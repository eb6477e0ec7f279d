#pragma once

#include <functional>
#include <memory>

#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Clock.h"
#include "Platform/Events.h"
#include "Platform/Qt/QtAlerts.h"
#include "Platform/Qt/QtApplication.h"
#include "Platform/Qt/QtDispatch.h"
#include "Platform/Qt/QtEvents.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/Qt/QtStatusBar.h"
#include "Platform/Service.h"
#include "Platform/StatusBar.h"

class QApplication;

namespace qtbackend {

// The user-interface services on Qt 6 Widgets and Qt's event loop, installed
// for the lifetime of the object: dispatch and the real clock, the
// application, the status item, alerts and panels, the key monitor and the
// accessibility check. The screens come from elsewhere (the simulated Mac);
// the primary QScreen only flips y. Construct it on the main thread.
class QtPlatform {
 public:
  // Uses the QApplication that exists, else makes one of its own.
  QtPlatform();
  QtPlatform(int& argc, char** argv);
  ~QtPlatform();
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // Qt's event loop until Application::terminate.
  int run();
  // Runs what is posted by now, including deferred deletions.
  void processEvents();
  // Runs the event loop until `done` holds or `timeoutSeconds` passed; whether it held.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10);

 private:
  std::unique_ptr<QApplication> ownApplication_;

 public:
  platform::SystemClock clock;
  QtDispatch dispatch;
  QtApplication application;
  QtStatusBar statusBar;
  QtAlerts alerts{application};
  QtEvents events{dispatch};
  QtAccessibility accessibility;
  QtPasteboard pasteboard;

 private:
  platform::ScopedService<platform::Clock> clockService_{&clock};
  platform::ScopedService<platform::Dispatch> dispatchService_{&dispatch};
  platform::ScopedService<platform::Application> applicationService_{&application};
  platform::ScopedService<platform::StatusBar> statusBarService_{&statusBar};
  platform::ScopedService<platform::Alerts> alertsService_{&alerts};
  platform::ScopedService<platform::Events> eventsService_{&events};
  platform::ScopedService<platform::Accessibility> accessibilityService_{&accessibility};
  platform::ScopedService<platform::Pasteboard> pasteboardService_{&pasteboard};
};

}  // namespace qtbackend
