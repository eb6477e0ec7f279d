#include "LaunchAgent.h"

#include <filesystem>

#include "LicenseText.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Programs.h"
#include "Shell.h"
#include "Text.h"

namespace LaunchAgentManager {

namespace {

constexpr double printTimeout = 5;
constexpr double commandTimeout = 30;
const char* const launchedAtLogin = "--launched-at-login";

std::string agentsFolder() {
  return (std::filesystem::path(platform::FileSystem::shared().homeDirectory()) / "Library/LaunchAgents").string();
}

std::string domainTarget() { return "gui/" + std::to_string(platform::ProcessInfo::shared().userID()); }

std::string serviceTarget() { return domainTarget() + "/" + label; }

std::int32_t launchctl(const std::vector<std::string>& arguments, double timeout) {
  return Shell::run(platform::Programs::shared().path(platform::Program::launchctl), arguments, timeout).code;
}

// The path extension of the bundle location is "app" (a trailing slash does not count).
bool runsFromAppBundle() {
  std::string location = platform::Bundle::shared().bundlePath();
  while (location.size() > 1 && location.back() == '/') location.pop_back();
  return std::filesystem::path(location).extension() == ".app";
}

std::string escapeForXML(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped.push_back(c);
    }
  }
  return escaped;
}

}  // namespace

std::string plistPath() { return agentsFolder() + "/" + label + ".plist"; }

std::vector<std::string> launchProgramArguments() {
  const platform::Bundle& bundle = platform::Bundle::shared();
  if (runsFromAppBundle())
    return {platform::Programs::shared().path(platform::Program::open), "-g", bundle.bundlePath(), "--args",
            launchedAtLogin};
  std::string executable = bundle.executablePath();
  if (executable.empty()) {
    auto arguments = platform::ProcessInfo::shared().arguments();
    if (!arguments.empty()) executable = arguments.front();
  }
  return {executable, launchedAtLogin};
}

std::string plistContents(const std::vector<std::string>& programArguments) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\"\n"
      "  \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "    <key>Label</key>\n"
      "    <string>" +
      std::string(label) +
      "</string>\n"
      "    <key>ProgramArguments</key>\n"
      "    <array>\n";
  for (const auto& argument : programArguments) text += "        <string>" + escapeForXML(argument) + "</string>\n";
  text +=
      "    </array>\n"
      "    <key>RunAtLoad</key>\n"
      "    <true/>\n"
      "    <key>KeepAlive</key>\n"
      "    <false/>\n"
      "</dict>\n"
      "</plist>";
  return text;
}

bool isEnabled() {
  if (!platform::FileSystem::shared().fileExists(plistPath())) return false;
  return launchctl({"print", serviceTarget()}, printTimeout) == 0;
}

bool isDisabledBySystem() {
  if (!platform::FileSystem::shared().fileExists(plistPath())) return false;
  const std::string launchctlPath = platform::Programs::shared().path(platform::Program::launchctl);
  auto service = Shell::run(launchctlPath, {"print", serviceTarget()}, printTimeout);
  if (service.code == 0 && service.output.find("disabled") != std::string::npos) {
    // "properties = disabled | runatload"; a label with "disabled" in it is not the property.
    for (const auto& line : Text::nonEmptyLines(service.output))
      if (line.find("properties = ") != std::string::npos && line.find("disabled") != std::string::npos) return true;
  }
  // Overrides: "\"com.kivora.agent\" => disabled" (older systems write "=> true").
  auto overrides = Shell::run(launchctlPath, {"print-disabled", domainTarget()}, printTimeout);
  if (overrides.code != 0) return false;
  const std::string quoted = std::string("\"") + label + "\"";
  for (const auto& line : Text::nonEmptyLines(overrides.output)) {
    auto at = line.find(quoted);
    if (at == std::string::npos) continue;
    const std::string rest = line.substr(at + quoted.size());
    return rest.find("=> disabled") != std::string::npos || rest.find("=> true") != std::string::npos;
  }
  return false;
}

std::optional<std::string> enable() {
  const platform::FileSystem& files = platform::FileSystem::shared();
  const std::string text = plistContents(launchProgramArguments());
  const std::string path = plistPath();
  if (auto error = files.createDirectories(agentsFolder())) return error;
  if (auto error = files.atomicWrite(path, text)) return error;

  launchctl({"bootout", serviceTarget()}, commandTimeout);  // drops a stale registration, if any
  if (launchctl({"bootstrap", domainTarget(), path}, commandTimeout) != 0 &&
      launchctl({"load", "-w", path}, commandTimeout) != 0)
    return Localization::text("launchctl konnte den Autostart nicht laden.",
                              "launchctl could not load the start-at-login service.");
  if (launchctl({"enable", serviceTarget()}, commandTimeout) == 0 && isEnabled()) return std::nullopt;
  return Localization::text("Der Autostart wurde nicht von launchd bestätigt.",
                            "launchd did not confirm start at login.");
}

std::optional<std::string> disable() {
  const platform::FileSystem& files = platform::FileSystem::shared();
  const std::string path = plistPath();
  if (launchctl({"bootout", serviceTarget()}, commandTimeout) != 0 && isEnabled() &&
      launchctl({"unload", "-w", path}, commandTimeout) != 0)
    return Localization::text("launchctl konnte den Autostart nicht entfernen.",
                              "launchctl could not remove the start-at-login service.");
  if (files.fileExists(path))
    if (auto error = files.remove(path)) return error;
  if (isEnabled()) return Localization::text("Der Autostart ist weiterhin aktiv.", "Start at login is still active.");
  return std::nullopt;
}

void refreshInstalledPlistIfNeeded() {
  const platform::FileSystem& files = platform::FileSystem::shared();
  const std::string path = plistPath();
  if (!files.fileExists(path) || !runsFromAppBundle()) return;
  const std::string bundlePath = platform::Bundle::shared().bundlePath();
  if (bundlePath.starts_with("/Volumes/") || bundlePath.find("/AppTranslocation/") != std::string::npos) return;
  const std::string text = plistContents(launchProgramArguments());
  if (files.read(path) == text) return;
  files.atomicWrite(path, text);  // best effort; the old file still starts the app
}

}  // namespace LaunchAgentManager
