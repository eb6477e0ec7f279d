#include "Platform/Sim/UserActions.h"

#include "Platform/Sim/Prompts.h"

#include <algorithm>
#include <cstdlib>

namespace sim::user {

std::string home(const std::string& root) {
  if (const char* home = std::getenv("KIVORA_HOME"); home && *home) return home;
  return root + "/home";
}

RunningApp& runningApp(Mac& mac, const std::string& app) {
  RunningApp* found = mac.runningByBundleID(app);
  if (!found) found = mac.runningByName(app);
  if (!found) throw ActionError(app + " is not running");
  return *found;
}

const InstalledApp& installedApp(const Mac& mac, const std::string& app) {
  const InstalledApp* found = mac.installedByBundleID(app);
  if (!found) found = mac.installedByNameOrPath(app);
  if (!found) throw ActionError(app + " is not installed");
  return *found;
}

WiFiInterface& firstWiFi(Mac& mac) {
  if (mac.wifi.interfaces.empty()) throw ActionError("this Mac has no Wi-Fi interface");
  return mac.wifi.interfaces.front();
}

NetworkService& cablePort(Mac& mac, const std::string& device) {
  for (auto& s : mac.network.services)
    if (s.type == "Ethernet" && (device.empty() ? s.name.find("iPhone") == std::string::npos : s.device == device))
      return s;
  throw ActionError(device.empty() ? "this Mac has no Ethernet port" : device + " is not an Ethernet port");
}

void placeIcon(Mac& mac, const std::string& name, int x, int y) { mac.putIcon(name, x, y); }

namespace {

RunningApp& process(Mac& mac, std::int32_t pid) {
  RunningApp* app = mac.runningByPid(pid);
  if (!app) throw ActionError("process " + std::to_string(pid) + " is not running");
  return *app;
}

}  // namespace

Window& window(Mac& mac, std::int32_t pid, std::size_t index) {
  RunningApp& app = process(mac, pid);
  if (index >= app.windows.size()) throw ActionError(app.name + " has no window " + std::to_string(index + 1));
  return app.windows[index];
}

void setWindowFrame(Mac& mac, std::int32_t pid, std::size_t index, int x, int y, int w, int h) {
  Window& target = window(mac, pid, index);
  target.x = x;
  target.y = y;
  target.w = w;
  target.h = h;
}

void raiseWindow(Mac& mac, std::int32_t pid, std::size_t index) {
  window(mac, pid, index);
  RunningApp& app = process(mac, pid);
  std::rotate(app.windows.begin(), app.windows.begin() + static_cast<std::ptrdiff_t>(index),
              app.windows.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  app.hidden = false;
  mac.frontmost = pid;
}

void closeWindow(Mac& mac, std::int32_t pid, std::size_t index) {
  window(mac, pid, index);
  RunningApp& app = process(mac, pid);
  app.windows.erase(app.windows.begin() + static_cast<std::ptrdiff_t>(index));
}

void openApp(Mac& mac, const std::string& app) {
  if (RunningApp* running = mac.runningByBundleID(app); running && !mac.installedByBundleID(app)) {
    running->hidden = false;
    mac.frontmost = running->pid;
    return;
  }
  InstalledApp installed = installedApp(mac, app);
  mac.launch(installed);
}

void hideApp(Mac& mac, std::int32_t pid) {
  RunningApp& app = process(mac, pid);
  app.hidden = true;
  if (mac.frontmost == pid) {
    const RunningApp* finder = mac.runningByBundleID("com.apple.finder");
    mac.frontmost = finder && finder->pid != pid ? finder->pid : 0;
  }
}

void quitApp(Mac& mac, std::int32_t pid, bool force) {
  RunningApp& app = process(mac, pid);
  if (force) {
    mac.kill(pid);
    return;
  }
  if (!mac.quit(pid)) throw ActionError(app.name + " ignores the quit request");
}

void setCable(Mac& mac, bool plugged, const std::string& device) { cablePort(mac, device).link = plugged; }

void answerPrompt(Mac& mac, const std::string& id, bool allow) { sim::answerPrompt(mac, id, allow); }

}  // namespace sim::user
