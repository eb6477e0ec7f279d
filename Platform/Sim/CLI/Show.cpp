#include "Platform/Sim/CLI/Show.h"

#include "Platform/Sim/Prompts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <deque>
#include <fstream>
#include <sstream>

namespace sim::cli {

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string frame(const Frame& f) {
  return "(" + number(f.x) + ", " + number(f.y) + ") " + number(f.w) + "x" + number(f.h);
}

std::string onOff(bool value) { return value ? "on" : "off"; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string list(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "none" : text;
}

// "Finder 1001, System Events 4", or "none".
std::string appleEvents(const std::map<std::string, std::int64_t>& counts) {
  std::vector<std::string> parts;
  for (const auto& [application, count] : counts) parts.push_back(application + " " + std::to_string(count));
  return list(parts);
}

void windows(std::ostringstream& out, const std::vector<Window>& all) {
  int index = 1;
  for (const auto& w : all) {
    out << "      window " << index++ << ": " << quoted(w.title) << " at (" << w.x << ", " << w.y << ") " << w.w << "x"
        << w.h;
    if (!w.visible) out << ", not visible";
    if (!w.mode.empty()) out << ", " << w.mode;
    out << "\n";
    int tab = 1;
    for (const auto& t : w.tabs) out << "        " << (tab++ == w.activeTab ? "* " : "  ") << t.url << "\n";
  }
}

}  // namespace

std::string describe(const Mac& mac, const std::string& desktopFolder) {
  std::ostringstream out;
  out << "Screens\n";
  for (size_t i = 0; i < mac.screens.size(); ++i) {
    out << "  " << i + 1 << ": " << frame(mac.screens[i].frame) << ", visible " << frame(mac.screens[i].visibleFrame);
    if (i < mac.desktops.size()) {
      const sim::Desktop& desktop = mac.desktops[i];
      out << ", picture " << desktop.picture;
      if (desktop.spaceCount() > 1)
        out << " (Space " << std::min(desktop.currentSpace, desktop.otherSpaces.size()) + 1 << " of "
            << desktop.spaceCount() << ")";
    }
    out << "\n";
  }

  out << "Running applications\n";
  for (const auto& app : mac.running) {
    out << "  " << app.pid << " " << quoted(app.name) << " " << (app.bundleID.empty() ? "-" : app.bundleID) << " ("
        << app.policy << (app.hidden ? ", hidden" : "") << (app.pid == mac.frontmost ? ", frontmost" : "")
        << (mac.ignoresQuit(app.bundleID) ? ", ignores quit" : "") << ")\n";
    windows(out, app.windows);
  }
  out << "Installed applications\n";
  for (const auto& app : mac.installed)
    out << "  " << quoted(app.name) << " " << app.bundleID << " " << app.path << "\n";

  out << "Desktop (" << desktopFolder << ")\n";
  for (const auto& item : mac.desktopItems(desktopFolder))
    out << "  " << quoted(item.name) << " at (" << item.position.x << ", " << item.position.y << ")"
        << (item.hidden ? ", hidden" : "") << (item.isFolder ? ", folder" : "") << "\n";
  if (!mac.finder.showsAllFiles)
    for (const auto& name : mac.hiddenDesktopNames(desktopFolder)) out << "  " << quoted(name) << " hidden\n";
  out << "  icon size " << mac.finder.desktopView.iconSize << ", arrangement " << mac.finder.desktopView.arrangement
      << ", shows all files " << onOff(mac.finder.showsAllFiles) << "\n";

  out << "System\n";
  out << "  appearance " << (mac.system.dark ? "dark" : "light") << ", volume " << mac.system.volume.output
      << (mac.system.volume.muted ? " (muted)" : "") << ", brightness " << number(mac.system.brightness)
      << ", do not disturb " << onOff(mac.system.doNotDisturb) << "\n";
  out << "  dock " << mac.dock.orientation << ", tile size " << mac.dock.tilesize << ", autohide "
      << onOff(mac.dock.autohide) << ", magnification " << onOff(mac.dock.magnification) << "\n";
  out << "  accessibility " << (mac.accessibility.trusted ? "trusted" : "not trusted") << "\n";
  std::vector<std::string> consents;
  for (const auto& [app, answer] : mac.automation.consent) consents.push_back(app + " " + answer);
  consents.push_back("others " + mac.automation.unlisted);
  out << "  automation " << list(consents) << "\n";
  out << "  folders Desktop " << mac.folderConsent("Desktop") << ", Downloads " << mac.folderConsent("Downloads")
      << "; notifications " << mac.notificationAuthorization << "\n";
  std::vector<std::string> prompts;
  for (const auto& prompt : pendingPrompts(mac)) prompts.push_back(prompt.id);
  if (!prompts.empty()) out << "  prompts up " << list(prompts) << " (kivora-sim answer ID allow|deny)\n";
  std::vector<std::string> shortcutNames;
  for (const auto& s : mac.shortcuts) shortcutNames.push_back(quoted(s.name));
  out << "  shortcuts " << list(shortcutNames) << "\n";

  out << "Preferences\n";
  for (const auto& [domain, values] : mac.defaults)
    for (auto it = values.begin(); it != values.end(); ++it)
      out << "  " << domain << " " << it.key() << " = " << it.value().dump() << "\n";

  out << "Network\n";
  for (const auto& i : mac.wifi.interfaces)
    out << "  Wi-Fi " << i.name << ": power " << onOff(i.power) << ", "
        << (mac.joinedSSID(i.name).empty() ? std::string("not joined") : "joined " + quoted(i.ssid)) << "\n";
  std::vector<std::string> known;
  for (const auto& ssid : mac.wifi.knownNetworks) known.push_back(quoted(ssid));
  out << "  known networks " << list(known) << ", location " << mac.wifi.location << "\n";
  for (const auto& s : mac.network.services)
    if (s.type == "Ethernet")
      out << "  " << quoted(s.name) << " " << s.device << ": " << (s.link ? "cable plugged in" : "no cable")
          << (s.enabled ? "" : ", disabled") << "\n";

  if (!mac.launchd.services.empty()) {
    out << "Launch agents\n";
    for (const auto& job : mac.launchd.services)
      out << "  " << job.domain << "/" << job.label << (job.enabled ? "" : " (disabled)") << " from " << job.plist
          << "\n";
  }
  if (!mac.opened.empty()) {
    out << "Opened\n";
    for (const auto& item : mac.opened) out << "  " << item << "\n";
  }
  if (!mac.notifications.empty()) {
    out << "Notifications\n";
    for (const auto& n : mac.notifications) out << "  " << n.title << " / " << n.subtitle << ": " << n.body << "\n";
  }

  const Faults& f = mac.faults;
  std::vector<std::string> faults;
  if (f.finderDrift.points != 0 && f.finderDrift.remaining != 0)
    faults.push_back("Finder drifts icons by " + std::to_string(f.finderDrift.points) +
                     (f.finderDrift.items.empty() ? "" : " (" + list(f.finderDrift.items) + ")") +
                     (f.finderDrift.remaining > 0 ? " for " + std::to_string(f.finderDrift.remaining) + " moves" : ""));
  if (f.finderRefusesMoves) faults.push_back("Finder refuses moves");
  if (!f.ignoresQuit.empty()) faults.push_back("ignore quit: " + list(f.ignoresQuit));
  if (!f.scriptingDenied.empty()) faults.push_back("scripting denied: " + list(f.scriptingDenied));
  if (f.wifiPowerFails) faults.push_back("Wi-Fi power fails");
  for (const auto& [tool, seconds] : f.slowTools) faults.push_back(tool + " sleeps " + number(seconds) + " s");
  if (f.eventLatency > 0) faults.push_back("Apple events take " + number(f.eventLatency) + " ms");
  out << "Faults\n  " << list(faults) << "\n";

  out << "Apple events\n  " << appleEvents(mac.statistics.appleEvents) << " in " << mac.statistics.scripts
      << (mac.statistics.scripts == 1 ? " script" : " scripts") << "\n";
  return out.str();
}

std::string describeRecentScripts(const Statistics& statistics) {
  std::ostringstream out;
  for (const auto& script : statistics.recentScripts) {
    std::int64_t total = 0;
    for (const auto& [application, count] : script.appleEvents) total += count;
    out << total << "\t" << appleEvents(script.appleEvents) << "\t" << script.script << "\n";
  }
  return out.str();
}

std::string appLog(const std::string& path, std::size_t count) {
  std::ifstream in(path);
  if (!in) return {};
  std::deque<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    lines.push_back(std::move(line));
    if (lines.size() > count) lines.pop_front();
  }
  if (lines.empty()) return {};
  std::ostringstream out;
  out << "Kivora's log (" << path << ", last " << lines.size() << ")\n";
  for (const auto& line : lines) out << "  " << line << "\n";
  return out.str();
}

}  // namespace sim::cli
