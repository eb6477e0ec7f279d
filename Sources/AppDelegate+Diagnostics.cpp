// The controller's switch log and the diagnostics a user can send.
#include <algorithm>
#include <sstream>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/FileSystem.h"
#include "Platform/LocationManager.h"
#include "Platform/Pasteboard.h"
#include "Platform/ProcessInfo.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "UpdateManager.h"

using Localization::text;

std::string AppDelegate::causeLines(const std::vector<Shell::Failure>& failures) {
  std::string lines;
  for (const auto& sentence : SwitchLog::causeSentences(failures)) lines += "\n" + sentence;
  return lines;
}

namespace {

std::string locationState(platform::LocationAuthorization status) {
  switch (status) {
    case platform::LocationAuthorization::notDetermined: return "not asked yet";
    case platform::LocationAuthorization::restricted: return "restricted";
    case platform::LocationAuthorization::denied: return "refused";
    case platform::LocationAuthorization::authorizedAlways:
    case platform::LocationAuthorization::authorizedWhenInUse: return "allowed";
  }
  return "unknown";
}

std::string diagnosticOnOff(bool value) { return value ? "on" : "off"; }

// One rule as a short line; the network name shortened unless the log is detailed.
std::string ruleLine(const JSON& rule, bool detailed) {
  if (!rule.is_object()) return "(unreadable rule)";
  const std::string profile = JSONNumber::stringMember(rule, "profile");
  const std::string type = JSONNumber::stringMember(rule, "type");
  std::string line = type.empty() ? "rule" : type;
  if (type == "time")
    line += " " + JSONNumber::stringMember(rule, "start") + "–" + JSONNumber::stringMember(rule, "end");
  if (const std::string ssid = JSONNumber::stringMember(rule, "ssid"); !ssid.empty())
    line += " " + (detailed ? ssid : SwitchLog::shortSSID(ssid));
  return line + " → " + profile;
}

}  // namespace

AppDelegate::DiagnosticsInput AppDelegate::diagnosticsInput() const {
  DiagnosticsInput input;
  input.screens = Displays::getLayout();
  if (auto* accessibility = platform::Accessibility::installed())
    input.accessibility = accessibility->isProcessTrusted(false);
  if (auto* location = platform::Location::installed())
    input.location = locationState(location->makeManager()->authorizationStatus());
  else input.location = "unknown";
  input.notifications = Notifier::authorizationState();
  input.config = config.values();
  return input;
}

std::string AppDelegate::diagnosticsText(const DiagnosticsInput& input) {
  const JSON& config = input.config;
  auto boolean = [&](const Settings::Setting<bool>& setting) { return Settings::read(config, setting); };
  auto string = [&](const Settings::Setting<std::string>& setting) { return Settings::read(config, setting); };
  const bool detailed = boolean(Settings::detailedLogging);

  std::ostringstream out;
  out << "Kivora " << UpdateManager::installedVersion << "\n";
  if (auto* process = platform::ProcessInfo::installed())
    out << "System: " << process->operatingSystemVersion() << "\n";

  out << "Screens:";
  for (const auto& screen : input.screens)
    out << " " << screen.w << "×" << screen.h << " at (" << screen.x << ", " << screen.y << ")";
  out << "\n";

  out << "Permissions: accessibility " << (input.accessibility ? "allowed" : "not allowed") << ", location "
      << input.location << ", notifications " << input.notifications << "\n";
  const auto automation = SwitchLog::automationStates();
  out << "Automation:";
  if (automation.empty()) out << " not known yet";
  for (const auto& [app, state] : automation) out << " " << app << " " << state << ";";
  out << "\n";

  out << "Automation settings: auto restore " << diagnosticOnOff(boolean(Settings::autoRestoreEnabled)) << " ('"
      << string(Settings::autoRestoreProfile) << "' every "
      << Settings::read(config, Settings::autoRestoreIntervalMinutes) << " min"
      << (boolean(Settings::autoRestoreIconsOnly) ? ", icons only" : "") << "), at login "
      << diagnosticOnOff(boolean(Settings::restoreOnLogin)) << ", after wake "
      << diagnosticOnOff(boolean(Settings::restoreOnWake)) << ", shortcuts "
      << diagnosticOnOff(boolean(Settings::hotkeysEnabled)) << " (" << string(Settings::hotkeyModifier)
      << "), auto switch " << diagnosticOnOff(boolean(Settings::autoSwitchEnabled)) << "\n";
  if (const JSON* rules = JSONNumber::member(config, std::string(Settings::autoSwitchRules.key));
      rules && rules->is_array())
    for (const auto& rule : *rules) out << "  rule: " << ruleLine(rule, detailed) << "\n";

  out << "Profiles:";
  auto& files = platform::FileSystem::shared();
  std::vector<std::string> names;
  if (auto entries = files.list(Paths::profilesDir()))
    for (const auto& entry : *entries)
      // Profiles only: the settings, the undo snapshot and the app's other files are none.
      if (entry.ends_with(".json") && Profiles::validatedName(entry.substr(0, entry.size() - 5)))
        names.push_back(entry);
  std::sort(names.begin(), names.end());
  if (names.empty()) out << " none";
  out << "\n";
  for (const auto& file : names) {
    const std::string name = file.substr(0, file.size() - 5);
    const auto info = files.info(Paths::profilesDir() + "/" + file);
    out << "  " << name << ": " << (info ? info->size : 0) << " bytes, "
        << (Profiles::load(name) ? "readable" : "unreadable") << "\n";
  }

  const auto records = SwitchLog::lastLines(50);
  out << "Last " << records.size() << " log records:\n";
  for (const auto& line : records) out << line << "\n";
  return out.str();
}

void AppDelegate::onCopyDiagnostics(const platform::MenuItem&) {
  // Screens, permissions and settings belong to the main thread; the files are read in the background.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<std::string>(
      {"diagnostics", "", "Das Sammeln der Diagnose", "Collecting diagnostics", {}},
      platform::Dispatch::shared().global(platform::QoS::userInitiated),
      [diagnostics = pipeline.diagnostics, input = diagnosticsInput()] { return diagnostics(input); },
      [weak](std::string& report) {
        auto self = weak.lock();
        if (!self) return;
        if (auto* pasteboard = platform::Pasteboard::installed()) pasteboard->setString(report);
        platform::Alert alert{text("Diagnose kopiert", "Diagnostics copied"),
                              text("Der Bericht liegt in der Zwischenablage und kann in eine Fehlermeldung "
                                   "eingefügt werden.",
                                   "The report is on the clipboard, ready to paste into an issue."),
                              {text("OK", "OK"), text("Als Datei sichern …", "Save as file …")},
                              nullptr};
        const int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
        if (answer != platform::Alerts::firstButton + 1) return;
        platform::SavePanelOptions options;
        options.title = text("Diagnose sichern", "Save diagnostics");
        options.nameFieldStringValue = "Kivora diagnostics.txt";
        options.allowedExtensions = {"txt"};
        auto path = inForeground([&] { return platform::Alerts::shared().runSavePanel(options); });
        if (!path) return;
        if (auto error = platform::FileSystem::shared().atomicWrite(*path, report))
          Notifier::notify(text("Fehler", "Error"), *error);
      });
}
