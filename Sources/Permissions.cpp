#include "Permissions.h"

#include "DesktopIcons.h"
#include "LaunchAgent.h"
#include "LicenseText.h"
#include "Platform/Workspace.h"

namespace Permissions {

using Localization::text;
using platform::AutomationPermission;

std::vector<Target> automationTargets() {
  std::vector<Target> targets = {{"Finder", "com.apple.finder"}, {"System Events", "com.apple.systemevents"}};
  const Target browsers[] = {{"Safari", "com.apple.Safari"},
                             {"Google Chrome", "com.google.Chrome"},
                             {"Microsoft Edge", "com.microsoft.edgemac"}};
  auto* workspace = platform::Workspace::installed();
  for (const auto& browser : browsers)
    if (workspace && workspace->urlForApplication(browser.bundleID)) targets.push_back(browser);
  return targets;
}

Facts gather(bool ask) {
  Facts facts;
  if (auto* consent = platform::AutomationConsent::installed())
    for (const auto& target : automationTargets())
      facts.automation.emplace_back(target, consent->determine(target.bundleID, ask));
  facts.desktopRefused = DesktopIcons::desktopFolderRefused();
  facts.loginItemDisabled = LaunchAgentManager::isDisabledBySystem();
  return facts;
}

std::optional<Missing> firstMissing(const Facts& facts, bool accessibilityMissing) {
  for (const auto& [target, permission] : facts.automation)
    if (permission == AutomationPermission::refused)
      return Missing{text("⚠️ " + target.name + " nicht erlaubt \u2014 Einstellungen öffnen",
                          "⚠️ " + target.name + " not allowed \u2014 open Settings"),
                     pane::automation};
  if (facts.desktopRefused)
    return Missing{text("⚠️ Ordner „Schreibtisch“ nicht erlaubt \u2014 Einstellungen öffnen",
                        "⚠️ Desktop folder not allowed \u2014 open Settings"),
                   pane::filesAndFolders};
  if (accessibilityMissing)
    return Missing{text("⚠️ Bedienungshilfen nicht erlaubt \u2014 Einstellungen öffnen",
                        "⚠️ Accessibility not allowed \u2014 open Settings"),
                   pane::accessibility};
  if (facts.loginItemDisabled)
    return Missing{text("⚠️ Anmeldeobjekt ausgeschaltet \u2014 Einstellungen öffnen",
                        "⚠️ Login item switched off \u2014 open Settings"),
                   pane::loginItems};
  return std::nullopt;
}

std::string folderName(const std::string& folder) {
  if (folder == "Desktop") return text("Schreibtisch", "Desktop");
  if (folder == "Downloads") return text("Downloads", "Downloads");
  return folder;
}

std::string folderRefusedMessage(const std::string& folder) {
  const std::string name = folderName(folder);
  return text("„Kivora“ darf den Ordner „" + name +
                  "“ nicht lesen (Vorgang nicht erlaubt). Erlaube es unter „Systemeinstellungen › Datenschutz & "
                  "Sicherheit › Dateien und Ordner“.",
              "“Kivora” may not read the " + name +
                  " folder (Operation not permitted). Allow it in “System Settings › Privacy & Security › Files and "
                  "Folders”.");
}

std::string loginItemDisabledMessage() {
  return text("Von macOS ausgeschaltet: erlaube „Kivora“ unter „Systemeinstellungen › Allgemein › Anmeldeobjekte“.",
              "Switched off by macOS: allow “Kivora” in “System Settings › General › Login Items”.");
}

}  // namespace Permissions
