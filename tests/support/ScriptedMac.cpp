#include "support/ScriptedMac.h"

#include <filesystem>
#include <fstream>

#include "Platform/FileSystem.h"

namespace {

using Run = RecordingRunner::Run;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string lines(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += item + "\n";
  return text;
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// One name per adapter step; "" for runs that belong to whatever step ran them.
std::string stepOf(const Run& run) {
  const std::string program = fileName(run.executable);
  const std::string script = run.script();
  if (program == "open") return run.arguments.size() > 2 && run.arguments[0] == "-b" ? "browser" : "launch";
  if (program == "defaults") {
    const std::string domain = run.arguments.size() > 1 ? run.arguments[1] : "";
    return domain == "com.apple.finder" ? "visibility" : domain == "com.apple.spaces" ? "wallpaper" : "system";
  }
  if (program == "killall") return run.arguments == std::vector<std::string>{"Dock"} ? "system" : "";
  if (program != "osascript") return "other";
  if (contains(script, "update desktopFolder") || contains(script, "whose unix id is")) return "";
  if (contains(script, "desktop position of every item") || contains(script, "set targets to")) return "positions";
  if (contains(script, "picture of")) return "wallpaper";
  if (contains(script, "URL of every tab of w")) return "tabs";
  if (contains(script, "background only is false")) return "windowList";
  if (contains(script, " to quit") || contains(script, "close window i")) return "browser";
  if (contains(script, "set position of window")) return "windows";
  if (contains(script, "set visible of finderWindow") || contains(script, "\" to false")) return "hide";
  if (contains(script, "\" to true")) return "launch";
  if (contains(script, "return dark mode") || contains(script, "return output volume")) return "systemRead";
  if (contains(script, "set dark mode to") || contains(script, "set volume output volume")) return "system";
  return "other";
}

}  // namespace

ScriptedMac::ScriptedMac(headless::HeadlessPlatform& platform) : platform_(platform) {
  runner.on(RecordingRunner::scriptContains("update desktopFolder"), Shell::Result{"", 0});
  // Window titles are not arranged: the listing gives none.
  runner.on(RecordingRunner::scriptContains("background only is false"), [this](const Run&) {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& [pid, frames] : windows_)
      for (const auto& window : frames)
        text += std::to_string(pid) + "||" + std::to_string(window.at("x")) + "||" + std::to_string(window.at("y")) +
                "||" + std::to_string(window.at("w")) + "||" + std::to_string(window.at("h")) + "\n";
    return Shell::Result{text, 0};
  });
  runner.on(RecordingRunner::program("/usr/bin/open"), [this](const Run& run) {
    std::lock_guard lock(mutex_);
    bool fails = run.arguments.size() >= 2 && run.arguments[0] == "-b" && failingOpens_.count(run.arguments[1]);
    return Shell::Result{"", fails ? 1 : 0};
  });
  for (const char* accepted :
       {"set picture of", "set position of window", "set visible of", "set dark mode to", "set volume output volume"})
    runner.on(RecordingRunner::scriptContains(accepted), Shell::Result{"", 0});
}

IntDict ScriptedMac::frame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

void ScriptedMac::desktopIcons(const DesktopIcons::PositionMap& positions) {
  std::vector<std::string> listing;
  for (const auto& [name, position] : positions)
    listing.push_back(name + "||" + std::to_string(position.x) + "||" + std::to_string(position.y));
  // The listing alone: the placing script reads the same lists before it moves anything.
  runner.on(
      [](const Run& run) {
        return contains(run.script(), "desktop position of every item of desktop") &&
               !run.script().starts_with("set targets to");
      },
      Shell::Result{lines(listing), 0});
  // Every target counts as placed; the read-back above tells what really is where.
  runner.on(RecordingRunner::scriptContains("set targets to"), [](const Run& run) {
    const std::string script = run.script();
    std::size_t targets = 0;
    for (auto at = script.find("{\""); at != std::string::npos; at = script.find("{\"", at + 1)) ++targets;
    return Shell::Result{std::to_string(targets) + "|0", 0};
  });
}

void ScriptedMac::desktopItem(const std::string& name, bool hidden) {
  auto& files = platform::FileSystem::shared();
  const std::string folder = files.homeDirectory() + "/Desktop";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/" + name) << name;
  files.setHidden(folder + "/" + name, hidden);
}

void ScriptedMac::wallpapers(const std::vector<std::string>& pictures) {
  runner.on(RecordingRunner::scriptContains("picture of every desktop"), Shell::Result{lines(pictures), 0});
}

void ScriptedMac::runningApp(const std::string& name, const std::string& bundleID, std::int32_t pid,
                             const std::vector<IntDict>& windows) {
  platform::RunningApplication app;
  app.localizedName = name;
  app.bundleIdentifier = bundleID;
  app.bundlePath = "/Applications/" + name + ".app";
  app.processIdentifier = pid;
  platform_.workspace.addRunning(app);
  std::lock_guard lock(mutex_);
  if (!windows.empty()) windows_[pid] = windows;
}

void ScriptedMac::browserTabs(const std::string& name, const std::vector<std::string>& urls) {
  {
    std::lock_guard lock(mutex_);
    const bool known = tabs_.count(name) > 0;
    tabs_[name] = urls;
    if (known) return;
  }
  const std::string tell = "tell application \"" + name + "\"";
  runner.on(
      [tell](const Run& run) {
        return contains(run.script(), tell) && contains(run.script(), "URL of every tab of w");
      },
      [this, name](const Run&) {
        std::lock_guard lock(mutex_);
        return Shell::Result{lines(tabs_[name]), 0};
      });
}

void ScriptedMac::browserTimesOut(const std::string& name) {
  const std::string tell = "tell application \"" + name + "\"";
  runner.on(
      [tell](const Run& run) {
        return contains(run.script(), tell) && contains(run.script(), "URL of every tab of w");
      },
      Shell::Result{"", -1});
}

void ScriptedMac::installed(const std::string& bundleID) {
  platform_.workspace.setInstalled(bundleID, "/Applications/" + bundleID + ".app");
}

void ScriptedMac::openFails(const std::string& bundleID) {
  std::lock_guard lock(mutex_);
  failingOpens_.insert(bundleID);
}

void ScriptedMac::darkMode(bool dark) {
  runner.on(RecordingRunner::scriptContains("return dark mode"), Shell::Result{dark ? "true" : "false", 0});
}

void ScriptedMac::volume(int volume) {
  runner.on(RecordingRunner::scriptContains("return output volume"), Shell::Result{std::to_string(volume), 0});
}

std::vector<std::string> ScriptedMac::steps() const {
  std::vector<std::string> result;
  for (const auto& run : runner.runs()) {
    std::string step = stepOf(run);
    if (!step.empty() && (result.empty() || result.back() != step)) result.push_back(step);
  }
  return result;
}

std::vector<std::vector<std::string>> ScriptedMac::opens() const {
  std::vector<std::vector<std::string>> result;
  for (const auto& run : runner.runs())
    if (fileName(run.executable) == "open") result.push_back(run.arguments);
  return result;
}

std::vector<std::string> ScriptedMac::scriptsContaining(const std::string& text) const {
  std::vector<std::string> result;
  for (const auto& script : runner.scripts())
    if (contains(script, text)) result.push_back(script);
  return result;
}
