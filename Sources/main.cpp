// The kivora program: the app on the simulated Mac's services, with its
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
#include "Platform/ProcessInfo.h"
#include "Platform/Qt/QtPlatform.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"
#include "TimeLimits.h"

namespace {
// Held here for the life of the process: the application keeps its delegate weakly.
std::shared_ptr<AppDelegate> delegate;
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  platform::LinuxProcessInfo processInfo(arguments);
  platform::ScopedService<platform::ProcessInfo> processInfoService(&processInfo);
  const platform::ChannelPaths channel = platform::channelPaths(platform::FileSystem().homeDirectory());

  if (CommandLine::isCommand(arguments)) {
    Localization::current = Localization::detectSystemLanguage();
    return CommandLine::run(arguments, channel.socket, std::cout, std::cerr);
  }

  // One app per home folder: the lock decides, the socket takes the commands.
  std::unique_ptr<platform::InstanceLock> instance;
  std::unique_ptr<platform::CommandServer> server;
  std::string error;
  if (auto problem = platform::makePrivateFolder(channel.folder)) {
    error = *problem;
  } else {
    switch (platform::InstanceLock::tryAcquire(channel.lock, instance, error)) {
      case platform::InstanceLock::Outcome::heldElsewhere:
        Localization::current = Localization::detectSystemLanguage();
        std::cout << CommandLine::alreadyRunning() << std::endl;
        return 0;
      case platform::InstanceLock::Outcome::acquired:
        // Bound before the app starts, so early commands wait for the launch.
        server = platform::CommandServer::listen(channel.socket, error);
        break;
      case platform::InstanceLock::Outcome::failed: break;
    }
  }
  if (!server) std::cerr << "kivora: no command channel: " << error << std::endl;

  qtbackend::QtPlatform app(argc, argv);
  // The simulated Mac provides what the app reads of the machine: its
  // workspace, screens, Wi-Fi, cable, key presses, URLs and outside programs.
  sim::SimServices mac(sim::MacState::defaultRoot());
  platform::ExecutableBundle bundle;
  platform::StderrLog log;
  platform::ScopedService<platform::Bundle> bundleService(&bundle);
  platform::ScopedService<platform::Log> logService(&log);
  // Tests run the app's waits short through a file in the sim root; it can only shorten them.
  if (auto text = platform::FileSystem().read(sim::MacState::defaultRoot() + "/" + timeLimitsFileName, 1 << 16))
    if (auto parsed = JSONNumber::parseFromOutside(*text)) setTimeLimits(TimeLimits::fromJSON(*parsed));

  delegate = std::make_shared<AppDelegate>();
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
