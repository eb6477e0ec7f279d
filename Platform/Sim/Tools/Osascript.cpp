#include "Platform/Sim/Tools/Osascript.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <optional>
#include <sstream>

#include "Platform/FileSystem.h"
#include "Platform/Sim/AppleScript/Interpreter.h"
#include "Platform/Sim/ScriptModel.h"
#include "Platform/Sim/HostDesktop.h"
#include "Platform/Sim/Tools/ToolSupport.h"

namespace {

constexpr const char* osascriptUsage =
    "usage: osascript [-l language] [-e script] [-i] [-s {ehso}] [programfile] [argument ...]\n";

// The script of one call: every -e joined by line feeds, else the program
// file, else standard input. Only AppleScript, printed in the human-readable
// form with errors on standard error, which is all the app asks for.
std::optional<std::string> scriptText(const std::vector<std::string>& args) {
  std::string script;
  bool inline_ = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-e" || arg == "-l" || arg == "-s") {
      if (i + 1 >= args.size()) {
        sim::tools::err("osascript: option requires an argument -- " + arg.substr(1) + "\n" + osascriptUsage);
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (arg == "-e") {
        if (inline_) script += '\n';
        script += value;
        inline_ = true;
      } else if (arg == "-l" && value != "AppleScript") {
        sim::tools::err("osascript: no such component \"" + value + "\".\n");
        return std::nullopt;
      } else if (arg == "-s" && value.find_first_not_of("he") != std::string::npos) {
        sim::tools::err("osascript: the simulated Mac prints results only in the -s he form.\n");
        return std::nullopt;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      sim::tools::err("osascript: illegal option -- " + arg.substr(1) + "\n" + osascriptUsage);
      return std::nullopt;
    } else {
      if (inline_) break;  // what follows the -e scripts is their argument list
      auto text = platform::FileSystem().read(arg);
      if (!text) {
        sim::tools::err("osascript: " + arg + ": No such file or directory\n");
        return std::nullopt;
      }
      return text;
    }
  }
  if (inline_) return script;
  std::ostringstream input;
  input << std::cin.rdbuf();
  return input.str();
}

}  // namespace

int osascriptMain(int argc, char** argv) {
  return sim::tools::run("osascript", argc, argv, [](sim::tools::Invocation& invocation) {
    const std::optional<std::string> script = scriptText(invocation.args);
    if (!script) return 1;
    // One script is one locked turn on the Mac: what it changed before an
    // error stays changed, as on a real machine. The event latency is spent
    // inside the turn, so a script killed at its time limit changes nothing.
    std::vector<sim::Notification> delivered;
    const auto runOnce = [&] {
      return invocation.state.change([&](sim::Mac& mac) {
        const std::size_t before = mac.notifications.size();
        sim::ScriptModel model(mac, sim::Mac::defaultDesktopFolder());
        auto result = sim::applescript::runScript(*script, model);
        delivered.assign(mac.notifications.begin() + static_cast<std::ptrdiff_t>(before), mac.notifications.end());
        mac.countScript(*script, result.events);
        return result;
      });
    };
    // An event that needs the user's consent leaves the turn unwritten; the
    // script runs again from the start once the user answered, so it sees the
    // Mac as it was, and gives up at the Apple-event timeout.
    std::optional<sim::applescript::Outcome> answered;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (!answered) {
      try {
        answered = runOnce();
      } catch (const sim::ConsentNeeded& needed) {
        const double timeout = invocation.state.change([&](sim::Mac& mac) {
          // The answer may have come since the turn that needed it: then the dialog is gone.
          auto& asking = mac.automation.asking;
          if (mac.appleEventConsent(needed.application) == "notDetermined" &&
              std::find(asking.begin(), asking.end(), needed.application) == asking.end())
            asking.push_back(needed.application);
          return mac.automation.timeout;
        });
        const auto now = std::chrono::steady_clock::now();
        if (!deadline)
          deadline = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(timeout));
        if (now >= *deadline) {
          sim::tools::err("0:" + std::to_string(script->size()) + ": execution error: " + needed.application +
                          " got an error: AppleEvent timed out. (-1712)\n");
          return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    const sim::applescript::Outcome& outcome = *answered;
    sim::host::showNotifications(delivered);
    sim::tools::out(outcome.output);
    sim::tools::err(outcome.errorOutput);
    return outcome.exitCode;
  });
}
