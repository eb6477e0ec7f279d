// The kivora program: the app on the simulated Mac's services, with its
// windows, menus and alerts on Qt. This is the one place a backend meets the app.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Qt/QtPlatform.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"

namespace {
// Held here for the life of the process: the application keeps its delegate weakly.
std::shared_ptr<AppDelegate> delegate;
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);

  qtbackend::QtPlatform app(argc, argv);
  // The simulated Mac provides what the app reads of the machine: its
  // workspace, screens, Wi-Fi, cable, key presses and outside programs.
  sim::SimServices mac(sim::MacState::defaultRoot());
  platform::LinuxProcessInfo processInfo(arguments);
  platform::ExecutableBundle bundle;
  platform::StderrLog log;
  platform::ScopedService<platform::ProcessInfo> processInfoService(&processInfo);
  platform::ScopedService<platform::Bundle> bundleService(&bundle);
  platform::ScopedService<platform::Log> logService(&log);

  delegate = std::make_shared<AppDelegate>();
  app.application.setWillTerminateHandler([] { delegate->applicationWillTerminate(); });
  platform::Dispatch::shared().main().async([] { delegate->applicationDidFinishLaunching(); });
  int status = app.run();
  delegate.reset();
  return status;
}
