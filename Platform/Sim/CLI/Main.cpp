// kivora-sim: creates, shows and changes the simulated Mac, and sends events
// to a running app through the inbox.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Sim/CLI/Show.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/UserActions.h"
#ifdef KIVORA_SIM_VIEW
#include "Platform/Sim/View/ViewCommands.h"
#endif

namespace {

using sim::Mac;
using sim::MacState;
using sim::user::firstWiFi;
using sim::user::installedApp;
using sim::user::runningApp;
using Args = std::vector<std::string>;

const char* const usage =
    "usage: kivora-sim [--root DIR] <command> [arguments]\n"
    "\n"
    "The sim root is DIR, else $KIVORA_SIM_ROOT, else ~/.kivora-sim. The desktop is the one of the home\n"
    "the scripts start Kivora with: $KIVORA_HOME/Desktop, else ROOT/home/Desktop.\n"
    "\n"
    "  demo [--tools PATH] [--granted]  create the demo Mac (a new user's: nothing granted yet; --granted:\n"
    "                                 everything granted long ago) and link the outside programs\n"
    "  link [--tools PATH]            link the outside programs only\n"
    "  show [json]                    print the state\n"
    "  show events                    the Apple events of the last scripts osascript ran, oldest first\n"
    "  icon NAME X Y                  move a desktop icon\n"
    "  hide NAME | unhide NAME        set the hidden flag of a desktop item\n"
    "  desktop-view SIZE ARRANGEMENT  the Finder's icon size and arrangement code (narr, grda, nama, ...)\n"
    "  launch APP                     start an app (name, bundle id or path)\n"
    "  quit APP [--force]             quit an app (--force also ends one that ignores quit)\n"
    "  window APP N X Y W H           move and size window N of a running app\n"
    "  window APP N space other|here  put window N on another Space or on this one\n"
    "  app APP launch-time SECONDS    how long the app takes from start to its first window\n"
    "  app APP start-window TITLE|none   a window it shows in front at launch (start window, open panel)\n"
    "  app APP reopen on|off          whether it reopens the windows it had when it quit\n"
    "  app APP restores-session on|off  a browser reopens its last session besides what it opens\n"
    "  app APP quit-time SECONDS      how long the app takes to end after a quit request\n"
    "  tab APP URL                    open a tab in a browser's front window\n"
    "  cable plug|pull [DEVICE]       plug or pull the network cable (default: the first Ethernet port)\n"
    "  wifi join SSID | leave | power on|off   (on the first Wi-Fi interface)\n"
    "  wifi location on|off|unasked   the app's location permission (unasked: not yet determined)\n"
    "  accessibility on|off           whether the app is trusted for accessibility\n"
    "  notifications on|off           whether notifications from scripts (osascript) may show\n"
    "  prompts                        the system's permission prompts that are up, one a line: ID, then its text\n"
    "  answer ID|all allow|deny       answer a prompt as the person at the Mac does (Allow or Don't Allow)\n"
    "  consent APP allow|deny|ask     the answer to a script's wish to control APP (ask: not yet given)\n"
    "  folder Desktop|Downloads allow|deny|ask   the app's access to that protected folder\n"
    "  login-item LABEL on|off        Login Items' switch for a launch agent (off: disabled, never runs)\n"
    "  consent-timeout SECONDS        how long a script waits for that answer (osascript: 120)\n"
    "  restart-delay SECONDS          how long launchd takes to bring the Finder or Dock back after killall\n"
    "  macos VERSION                  the system version (14.7, 15.5, 26.0: what the tools reveal)\n"
    "  appearance dark|light          volume N          brightness X          dnd on|off\n"
    "  wallpaper N PATH               set the picture of desktop N (its current Space)\n"
    "  space add N [PATH]             add a Space to screen N's desktop (PATH, else its current picture)\n"
    "  space switch N K               make Space K of screen N the current one\n"
    "  screens                        list the screens (1: the main one)\n"
    "  screens add X Y W H            plug in a screen at X Y (points, origin at the bottom left of screen 1)\n"
    "  screens remove N               unplug screen N      screens move N X Y   move screen N (not 1)\n"
    "  fault drift POINTS [--moves N] [ITEM ...]   the Finder puts icons POINTS off\n"
    "  fault refuse-moves on|off      fault wifi-power on|off (on: power changes fail)\n"
    "  fault ignore-quit BUNDLE-ID on|off          fault deny-scripting APP on|off\n"
    "  fault slow TOOL SECONDS        fault clear\n"
    "  fault event-latency MS         each Apple event a script waits for takes MS milliseconds (0: none)\n"
    "  fault hang APP on|off          APP answers no Apple event (timeout, -1712) and its windows wait 6 s\n"
    "  fault stacks on|off            the desktop uses Stacks: the Finder groups the icons, moves change nothing\n"
    "  fault any-window-frame on|off  windows take any frame (no minimum size, no screen limit), as the sim once did\n"
    "  fault live-running-list on|off background threads see the running list as it is, not as the main loop took it\n"
    "  fault writable-downloads on|off writes into ~/Downloads need no consent, as the sim once did\n"
    "  send wake                      send key MODIFIERS KEYCODE (MODIFIERS: cmd+ctrl+opt+shift or flags)\n"
#ifdef KIVORA_SIM_VIEW
    "  view                           a window that shows the Mac live; drag, click and right-click in it\n"
    "  picture FILE.png [--screen N] [--scale F] [--clock TEXT] [--banner]\n"
    "                                 draw the Mac (or screen N) into a PNG, without a display\n"
#endif
    ;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void need(const Args& args, size_t count) {
  if (args.size() != count) throw UsageError("wrong number of arguments");
}

int toInt(const std::string& text) {
  try {
    size_t used = 0;
    long value = std::stol(text, &used);
    if (used != text.size() || value < INT_MIN || value > INT_MAX) throw UsageError("not a whole number: " + text);
    return static_cast<int>(value);
  } catch (const std::logic_error&) {
    throw UsageError("not a whole number: " + text);
  }
}

double toDouble(const std::string& text) {
  try {
    size_t used = 0;
    double value = std::stod(text, &used);
    if (used != text.size()) throw UsageError("not a number: " + text);
    return value;
  } catch (const std::logic_error&) {
    throw UsageError("not a number: " + text);
  }
}

bool onOff(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw UsageError("expected on or off: " + text);
}

void setMembership(std::vector<std::string>& list, const std::string& value, bool member) {
  std::erase(list, value);
  if (member) list.push_back(value);
}

std::string executableFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

std::string toolsPath(Args& args) {
  std::string tools = executableFolder() + "/kivora-sim-tools";
  if (args.size() == 2 && args[0] == "--tools") {
    tools = std::filesystem::absolute(args[1]).string();
    args.clear();
  }
  need(args, 0);
  if (::access(tools.c_str(), X_OK) != 0) throw Failure("no executable at " + tools + " (use --tools PATH)");
  return tools;
}

// The desktop of the home the scripts start the app with.
std::string desktopFolder(const MacState& state) { return sim::user::home(state.root()) + "/Desktop"; }

int demo(const MacState& state, Args args) {
  auto granted = std::find(args.begin(), args.end(), "--granted");
  const bool grantAll = granted != args.end();
  if (grantAll) args.erase(granted);
  std::string tools = toolsPath(args);
  std::string desktop = desktopFolder(state);
  if (auto error = sim::createDemoFiles(state.root(), desktop)) throw Failure(*error);
  Mac mac = sim::demoMac(state.root());
  if (grantAll) sim::grantEverything(mac);
  state.write(mac);
  if (auto error = sim::linkPrograms(state.root(), tools)) throw Failure(*error);
  std::cout << "Demo Mac created in " << state.root() << " (desktop " << desktop << ")\n";
  return 0;
}

int link(const MacState& state, Args args) {
  std::string tools = toolsPath(args);
  if (auto error = sim::linkPrograms(state.root(), tools)) throw Failure(*error);
  return 0;
}

int show(const MacState& state, const Args& args) {
  Mac mac = state.read();
  if (args.size() == 1 && args[0] == "json") {
    std::cout << nlohmann::json(mac).dump(2) << "\n";
    return 0;
  }
  if (args.size() == 1 && args[0] == "events") {
    std::cout << sim::cli::describeRecentScripts(mac.statistics);
    return 0;
  }
  need(args, 0);
  std::cout << sim::cli::describe(mac, desktopFolder(state));
  // The app's own record of what it did to this Mac, beside the state.
  std::cout << sim::cli::appLog(sim::user::home(state.root()) + "/.harbend/_log.jsonl", 10);
  return 0;
}

// The modifier flags of a key event: a number, or names joined with "+".
long modifierFlags(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return toInt(text);
  long flags = 0;
  std::string rest = text + "+";
  for (size_t start = 0, plus; (plus = rest.find('+', start)) != std::string::npos; start = plus + 1) {
    std::string name = rest.substr(start, plus - start);
    if (name == "shift") flags |= 1L << 17;
    else if (name == "ctrl" || name == "control") flags |= 1L << 18;
    else if (name == "opt" || name == "option" || name == "alt") flags |= 1L << 19;
    else if (name == "cmd" || name == "command") flags |= 1L << 20;
    else throw UsageError("unknown modifier: " + name);
  }
  return flags;
}

int send(const MacState& state, const Args& args) {
  if (args.empty()) throw UsageError("send what?");
  if (args[0] == "wake") {
    need(args, 1);
    state.post({{"event", "wake"}});
  } else if (args[0] == "key") {
    need(args, 3);
    state.post({{"event", "key"}, {"modifierFlags", modifierFlags(args[1])}, {"keyCode", toInt(args[2])}});
  } else {
    throw UsageError("unknown event: " + args[0]);
  }
  return 0;
}

int fault(const MacState& state, const Args& args) {
  if (args.empty()) throw UsageError("which fault?");
  const std::string& kind = args[0];
  state.change([&](Mac& mac) {
    sim::Faults& f = mac.faults;
    if (kind == "drift") {
      if (args.size() < 2) throw UsageError("fault drift POINTS [--moves N] [ITEM ...]");
      f.finderDrift = sim::FinderDrift{toInt(args[1]), {}, -1};
      for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--moves" && i + 1 < args.size()) f.finderDrift.remaining = toInt(args[++i]);
        else f.finderDrift.items.push_back(args[i]);
      }
    } else if (kind == "refuse-moves") {
      need(args, 2);
      f.finderRefusesMoves = onOff(args[1]);
    } else if (kind == "wifi-power") {
      need(args, 2);
      f.wifiPowerFails = onOff(args[1]);
    } else if (kind == "ignore-quit") {
      need(args, 3);
      setMembership(f.ignoresQuit, args[1], onOff(args[2]));
    } else if (kind == "deny-scripting") {
      need(args, 3);
      setMembership(f.scriptingDenied, args[1], onOff(args[2]));
    } else if (kind == "slow") {
      need(args, 3);
      double seconds = toDouble(args[2]);
      if (seconds > 0) f.slowTools[args[1]] = seconds;
      else f.slowTools.erase(args[1]);
    } else if (kind == "event-latency") {
      need(args, 2);
      f.eventLatency = std::max(0.0, toDouble(args[1]));
    } else if (kind == "hang") {
      need(args, 3);
      setMembership(f.hung, args[1], onOff(args[2]));
    } else if (kind == "stacks") {
      need(args, 2);
      mac.setPreference("com.apple.finder", "DesktopViewSettings",
                        nlohmann::json{{"GroupBy", onOff(args[1]) ? "Kind" : "None"}});
    } else if (kind == "any-window-frame") {
      need(args, 2);
      mac.kinder.anyWindowFrame = onOff(args[1]);
    } else if (kind == "live-running-list") {
      need(args, 2);
      mac.kinder.liveRunningList = onOff(args[1]);
    } else if (kind == "writable-downloads") {
      need(args, 2);
      mac.kinder.writableDownloads = onOff(args[1]);
    } else if (kind == "clear") {
      need(args, 1);
      f = sim::Faults{};
    } else {
      throw UsageError("unknown fault: " + kind);
    }
  });
  return 0;
}

int wifi(const MacState& state, const Args& args) {
  if (args.empty()) throw UsageError("wifi what?");
  state.change([&](Mac& mac) {
    sim::WiFiInterface& interface = firstWiFi(mac);
    if (args[0] == "join") {
      need(args, 2);
      mac.joinNetwork(interface.name, args[1]);
    } else if (args[0] == "leave") {
      need(args, 1);
      interface.ssid.clear();
    } else if (args[0] == "power") {
      need(args, 2);
      interface.power = onOff(args[1]);  // by hand: the power fault is for the app's requests
    } else if (args[0] == "location") {
      need(args, 2);
      mac.wifi.location = args[1] == "unasked" ? "notDetermined" : onOff(args[1]) ? "authorizedWhenInUse" : "denied";
      mac.wifi.locationAsking = false;  // the user's answer closes the dialog
    } else {
      throw UsageError("unknown wifi command: " + args[0]);
    }
  });
  return 0;
}

// The commands that change one thing of the state.
int changeCommand(const MacState& state, const std::string& command, const Args& args) {
  std::string desktop = desktopFolder(state);
  state.change([&](Mac& mac) {
    if (command == "icon") {
      need(args, 3);
      sim::user::placeIcon(mac, args[0], toInt(args[1]), toInt(args[2]));
    } else if (command == "desktop-view") {
      need(args, 2);
      const std::string& code = args[1];
      static const char* const codes[] = {"narr", "grda", "nama", "mdta", "cdta", "siza", "kina", "laba"};
      if (std::find(std::begin(codes), std::end(codes), code) == std::end(codes))
        throw UsageError("arrangement: narr, grda, nama, mdta, cdta, siza, kina or laba");
      mac.setDesktopView(desktop, sim::DesktopView{std::clamp(toInt(args[0]), 16, 512), code});
    } else if (command == "hide" || command == "unhide") {
      need(args, 1);
      std::string path = desktop + "/" + args[0];
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) throw Failure(path + " does not exist");
      mac.setHidden(path, command == "hide");
    } else if (command == "launch") {
      need(args, 1);
      sim::InstalledApp app = installedApp(mac, args[0]);
      mac.launch(app);
    } else if (command == "quit") {
      bool force = args.size() == 2 && args[1] == "--force";
      if (!force) need(args, 1);
      sim::user::quitApp(mac, runningApp(mac, args[0]).pid, force);
    } else if (command == "window" && args.size() == 4 && args[2] == "space") {
      sim::RunningApp& app = runningApp(mac, args[0]);
      int index = toInt(args[1]);
      if (index < 1 || index > static_cast<int>(app.windows.size())) throw Failure("no such window");
      if (args[3] != "other" && args[3] != "here") throw UsageError("window APP N space other|here");
      app.windows[static_cast<size_t>(index - 1)].otherSpace = args[3] == "other";
    } else if (command == "app") {
      need(args, 3);
      installedApp(mac, args[0]);
      const sim::InstalledApp* found = mac.installedByBundleID(args[0]);
      if (!found) found = mac.installedByNameOrPath(args[0]);
      sim::InstalledApp& app = mac.installed[static_cast<size_t>(found - mac.installed.data())];
      if (args[1] == "launch-time") {
        app.launchTime = std::max(0.0, toDouble(args[2]));
      } else if (args[1] == "start-window") {
        app.startWindows.clear();
        if (args[2] != "none") {
          sim::Window start;
          start.title = args[2];
          start.x = 300;
          start.y = 200;
          start.w = 600;
          start.h = 400;
          app.startWindows.push_back(start);
        }
      } else if (args[1] == "reopen") {
        app.reopensWindows = onOff(args[2]);
      } else if (args[1] == "restores-session") {
        if (!Mac::isBrowser(app.bundleID)) throw Failure(args[0] + " is not a browser");
        app.restoresSession = onOff(args[2]);
      } else if (args[1] == "quit-time") {
        app.quitTime = std::max(0.0, toDouble(args[2]));
      } else {
        throw UsageError("app APP launch-time|start-window|reopen|restores-session|quit-time VALUE");
      }
    } else if (command == "window") {
      need(args, 6);
      sim::RunningApp& app = runningApp(mac, args[0]);
      int index = toInt(args[1]);
      if (index < 1 || index > static_cast<int>(app.windows.size())) throw Failure("no such window");
      sim::user::setWindowFrame(mac, app.pid, static_cast<size_t>(index - 1), toInt(args[2]), toInt(args[3]),
                                toInt(args[4]), toInt(args[5]));
    } else if (command == "tab") {
      need(args, 2);
      sim::InstalledApp app = installedApp(mac, args[0]);
      if (!Mac::isBrowser(app.bundleID)) throw Failure(args[0] + " is not a browser");
      mac.launch(app, {args[1]});
    } else if (command == "cable") {
      if (args.empty() || args.size() > 2) throw UsageError("cable plug|pull [DEVICE]");
      if (args[0] != "plug" && args[0] != "pull") throw UsageError("cable plug|pull [DEVICE]");
      sim::user::setCable(mac, args[0] == "plug", args.size() == 2 ? args[1] : "");
    } else if (command == "appearance") {
      need(args, 1);
      if (args[0] != "dark" && args[0] != "light") throw UsageError("appearance dark|light");
      mac.system.dark = args[0] == "dark";
    } else if (command == "volume") {
      need(args, 1);
      mac.system.volume.output = std::clamp(toInt(args[0]), 0, 100);
    } else if (command == "brightness") {
      need(args, 1);
      mac.system.brightness = std::clamp(toDouble(args[0]), 0.0, 1.0);
    } else if (command == "dnd") {
      need(args, 1);
      mac.system.doNotDisturb = onOff(args[0]);
    } else if (command == "notifications") {
      need(args, 1);
      mac.scriptNotificationsAllowed = onOff(args[0]);
    } else if (command == "macos") {
      need(args, 1);
      if (args[0].empty() || args[0].find_first_not_of("0123456789.") != std::string::npos)
        throw UsageError("not a version: " + args[0]);
      mac.macOS = args[0];
    } else if (command == "consent") {
      need(args, 2);
      static const std::map<std::string, std::string> answers = {
          {"allow", "allowed"}, {"deny", "denied"}, {"ask", "notDetermined"}};
      auto answer = answers.find(args[1]);
      if (answer == answers.end()) throw UsageError("consent: allow, deny or ask");
      mac.automation.consent[args[0]] = answer->second;
      auto& asking = mac.automation.asking;
      if (answer->second != "notDetermined")  // the answer closes the dialog
        asking.erase(std::remove(asking.begin(), asking.end(), args[0]), asking.end());
    } else if (command == "folder") {
      need(args, 2);
      if (args[0] != "Desktop" && args[0] != "Downloads") throw UsageError("folder Desktop|Downloads allow|deny|ask");
      static const std::map<std::string, std::string> answers = {
          {"allow", "allowed"}, {"deny", "denied"}, {"ask", "notDetermined"}};
      auto answer = answers.find(args[1]);
      if (answer == answers.end()) throw UsageError("folder: allow, deny or ask");
      mac.folders.consent[args[0]] = answer->second;
      if (answer->second != "notDetermined") std::erase(mac.folders.asking, args[0]);
    } else if (command == "login-item") {
      need(args, 2);
      const bool on = onOff(args[1]);
      mac.launchd.backgroundItems[args[0]] = on;
      // Switched off, the job is disabled and its program ends.
      for (auto& job : mac.launchd.services)
        if (job.label == args[0]) {
          job.enabled = on;
          if (!on) mac.stopJob(job);
        }
    } else if (command == "consent-timeout" || command == "restart-delay") {
      need(args, 1);
      double seconds = toDouble(args[0]);
      if (!(seconds >= 0)) throw UsageError("not a number of seconds: " + args[0]);
      (command == "consent-timeout" ? mac.automation.timeout : mac.launchd.restartDelay) = seconds;
    } else if (command == "accessibility") {
      need(args, 1);
      mac.accessibility.trusted = onOff(args[0]);
      if (mac.accessibility.trusted) mac.accessibility.asking = false;
    } else if (command == "wallpaper") {
      need(args, 2);
      int index = toInt(args[0]);
      if (index < 1 || index > static_cast<int>(mac.desktops.size())) throw Failure("no such desktop");
      mac.desktops[static_cast<size_t>(index - 1)].picture = args[1];
    } else if (command == "space") {
      if (args.empty() || (args[0] == "add" && args.size() != 2 && args.size() != 3) ||
          (args[0] == "switch" && args.size() != 3) || (args[0] != "add" && args[0] != "switch"))
        throw UsageError("space add N [PATH] | space switch N K");
      int index = toInt(args[1]);
      if (index < 1 || index > static_cast<int>(mac.desktops.size())) throw Failure("no such desktop");
      sim::Desktop& spaces = mac.desktops[static_cast<size_t>(index - 1)];
      if (args[0] == "add") {
        spaces.addSpace(args.size() == 3 ? args[2] : spaces.picture);
      } else {
        int space = toInt(args[2]);
        if (space < 1 || !spaces.switchToSpace(static_cast<size_t>(space - 1))) throw Failure("no such Space");
      }
    } else {
      throw UsageError("unknown command: " + command);
    }
  });
  return 0;
}

// A 1-based screen number as the user gives it.
std::size_t screenIndex(const Mac& mac, const std::string& text) {
  int number = toInt(text);
  if (number < 1 || number > static_cast<int>(mac.screens.size())) throw Failure("no such screen: " + text);
  return static_cast<std::size_t>(number - 1);
}

int screens(const MacState& state, const Args& args) {
  if (args.empty()) {
    Mac mac = state.read();
    for (std::size_t i = 0; i < mac.screens.size(); ++i) {
      const sim::Frame& f = mac.screens[i].frame;
      std::cout << i + 1 << ": " << f.x << "," << f.y << " " << f.w << "x" << f.h << (i == 0 ? " (main)" : "") << "\n";
    }
    return 0;
  }
  state.change([&](Mac& mac) {
    if (args[0] == "add") {
      need(args, 5);
      double w = toDouble(args[3]), h = toDouble(args[4]);
      if (w <= 0 || h <= 0) throw UsageError("a screen needs a width and a height");
      mac.addScreen(sim::Frame{toDouble(args[1]), toDouble(args[2]), w, h});
    } else if (args[0] == "remove") {
      need(args, 2);
      if (!mac.removeScreen(screenIndex(mac, args[1]))) throw Failure("the last screen cannot be unplugged");
    } else if (args[0] == "move") {
      need(args, 4);
      if (!mac.moveScreen(screenIndex(mac, args[1]), toDouble(args[2]), toDouble(args[3])))
        throw Failure("screen 1 is the origin of the arrangement: move the others");
    } else {
      throw UsageError("screens [add X Y W H | remove N | move N X Y]");
    }
  });
  return 0;
}

int prompts(const MacState& state, const Args& args) {
  need(args, 0);
  for (const auto& prompt : sim::pendingPrompts(state.read()))
    std::cout << prompt.id << "\t" << prompt.title << " [" << prompt.refuse << " | " << prompt.accept << "]\n";
  return 0;
}

int answer(const MacState& state, const Args& args) {
  need(args, 2);
  if (args[1] != "allow" && args[1] != "deny") throw UsageError("answer ID|all allow|deny");
  const bool allow = args[1] == "allow";
  state.change([&](Mac& mac) {
    if (args[0] != "all") {
      if (!sim::answerPrompt(mac, args[0], allow)) throw Failure("no such prompt is up: " + args[0]);
      return;
    }
    for (const auto& prompt : sim::pendingPrompts(mac)) sim::answerPrompt(mac, prompt.id, allow);
  });
  return 0;
}

int dispatch(const MacState& state, const std::string& command, const Args& args) {
  if (command == "prompts") return prompts(state, args);
  if (command == "answer") return answer(state, args);
  if (command == "screens") return screens(state, args);
#ifdef KIVORA_SIM_VIEW
  if (command == "view") return sim::view::viewCommand(state.root(), desktopFolder(state), args);
  if (command == "picture") return sim::view::pictureCommand(state.root(), desktopFolder(state), args);
#endif
  if (command == "demo") return demo(state, args);
  if (command == "link") return link(state, args);
  if (command == "show") return show(state, args);
  if (command == "send") return send(state, args);
  if (command == "fault") return fault(state, args);
  if (command == "wifi") return wifi(state, args);
  return changeCommand(state, command, args);
}

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  std::string root = MacState::defaultRoot();
  if (args.size() >= 2 && args[0] == "--root") {
    root = std::filesystem::absolute(args[1]).string();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0] == "help" || args[0] == "--help") {
    std::fputs(usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  std::string command = args[0];
  args.erase(args.begin());
  try {
    return dispatch(MacState(root), command, args);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "kivora-sim %s: %s\n\n%s", command.c_str(), error.what(), usage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kivora-sim %s: %s\n", command.c_str(), error.what());
    return 1;
  }
}
