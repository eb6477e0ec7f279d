// The kivora program: on a Mac the app on AppKit and the system's own
// services; elsewhere the app on the simulated Mac's services, with its
// windows, menus and alerts on Qt. This is the one place a backend meets the app.
// Started with a command (`kivora list`, `--help`, ...) it only asks the
// running app and needs no display.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "CommandLine.h"
#include "LicenseText.h"
#include "Platform/Bundle.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "Platform/OS.h"
#include "Platform/ProcessInfo.h"
#ifdef __APPLE__
#include "Platform/Cocoa/CocoaPlatform.h"
#include "Platform/Cocoa/CocoaServices.h"
#else
#include "Platform/Qt/QtPlatform.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"
#include "TimeLimits.h"
#endif

namespace {
// Held here for the life of the process: the application keeps its delegate weakly.
std::shared_ptr<AppDelegate> delegate;
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
#ifdef __APPLE__
  std::unique_ptr<platform::ProcessInfo> processInfo = cocoa::makeProcessInfo(arguments);
  platform::ScopedService<platform::ProcessInfo> processInfoService(processInfo.get());
#else
  platform::LinuxProcessInfo processInfo(arguments);
  platform::ScopedService<platform::ProcessInfo> processInfoService(&processInfo);
#endif
  const platform::ChannelPaths channel = platform::channelPaths(platform::FileSystem().homeDirectory());

  if (CommandLine::isCommand(arguments)) {
    Localization::current = Localization::detectSystemLanguage();
    return CommandLine::run(arguments, channel.socket, std::cout, std::cerr);
  }

  // One app per home folder: the lock in its profiles folder decides, the socket takes the commands.
  platform::ChannelPaths appPaths = channel;
  appPaths.lock = Paths::profilesDir(platform::FileSystem().homeDirectory()) + "/.kivora.lock";
  platform::AppChannel opened = platform::openAppChannel(appPaths);
  if (opened.outcome == platform::InstanceLock::Outcome::heldElsewhere) {
    Localization::current = Localization::detectSystemLanguage();
    std::cout << CommandLine::alreadyRunning() << std::endl;
    return 0;
  }
  std::unique_ptr<platform::CommandServer> server = std::move(opened.server);
  if (!server) std::cerr << "kivora: no command channel: " << opened.error << std::endl;

#ifdef __APPLE__
  // Every service from the Mac itself: AppKit, Foundation and the system frameworks.
  cocoa::CocoaPlatform app;
#else
  qtbackend::QtPlatform app(argc, argv);
  // The simulated Mac provides what the app reads of the machine: its
  // workspace, screens, Wi-Fi, cable, key presses, URLs and outside programs.
  sim::SimServices mac(sim::MacState::defaultRoot());
  // As Launch Services learns an app the first time it runs: `open kivora://…` can start it then.
  mac.urlEvents.registerWithLaunchServices(platform::os::executablePath());
  platform::ExecutableBundle bundle;
  platform::StderrLog log;
  platform::ScopedService<platform::Bundle> bundleService(&bundle);
  platform::ScopedService<platform::Log> logService(&log);
  // Tests run the app's waits short through a file in the sim root; it can only shorten them.
  if (auto text = platform::FileSystem().read(sim::MacState::defaultRoot() + "/" + timeLimitsFileName, 1 << 16))
    if (auto parsed = JSONNumber::parseFromOutside(*text)) setTimeLimits(TimeLimits::fromJSON(*parsed));
#endif

  delegate = std::make_shared<AppDelegate>();
  if (!server) delegate->commandsUnavailable = opened.error;
  app.application.setWillTerminateHandler([] { delegate->applicationWillTerminate(); });
  platform::Dispatch::shared().main().async([] { delegate->applicationDidFinishLaunching(); });
  if (server)
    server->start(
        [](const std::string& line, platform::CommandServer::Reply reply) {
          if (delegate) delegate->onCommand(line, std::move(reply));
        },
        Commands::rejection);
  int status = app.run();
  server.reset();  // before the main queue it hands requests to goes away
  delegate.reset();
  return status;
}
