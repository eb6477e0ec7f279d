// The controller's answers to the kivora command and to kivora:// URLs: the
// same operations the menu starts, with their outcome handed back.
#include <algorithm>

#include "AppDelegate.h"
#include "Apps.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Dispatch.h"
#include "Platform/URLEvents.h"
#include "ProfileSetupWindow.h"
#include "Text.h"

using Localization::text;
namespace Exit = Commands::Exit;

namespace {

std::string onOff(bool on) { return on ? text("ein", "on") : text("aus", "off"); }

std::string titled(const AppDelegate::Report& report) {
  return report.message.empty() ? report.title : report.title + ": " + report.message;
}

Commands::Reply replyFor(const AppDelegate::Report& report) {
  return {report.failed ? Exit::failed : report.partial ? Exit::partial : Exit::ok, titled(report), true};
}

bool isListed(const std::vector<Profiles::Summary>& profiles, const std::string& name) {
  return std::any_of(profiles.begin(), profiles.end(), [&](const Profiles::Summary& p) { return p.name == name; });
}

}  // namespace

void AppDelegate::onCommand(const std::string& line, std::function<void(const std::string&)> reply) {
  auto decoded = Commands::decodeRequest(line);
  if (const auto* problem = std::get_if<std::string>(&decoded)) {
    reply(Commands::encode(Commands::Reply{Exit::failed, *problem}));
    return;
  }
  perform(std::get<Commands::Request>(decoded),
          [reply = std::move(reply)](const Commands::Reply& answer) { reply(Commands::encode(answer)); });
}

bool AppDelegate::confirmOverwrite(const std::string& name) {
  platform::Alert alert{
      text("Profil '" + name + "' überschreiben?", "Overwrite profile '" + name + "'?"),
      text("Eine andere App oder Webseite möchte das gespeicherte Profil durch den jetzigen Zustand ersetzen. Das "
           "lässt sich nicht rückgängig machen.",
           "Another app or a web page asks to replace the stored profile with the current state. This cannot be "
           "undone."),
      {text("Überschreiben", "Overwrite"), text("Abbrechen", "Cancel")},
      nullptr};
  return inForeground([&] { return platform::Alerts::shared().runModal(alert); }) == platform::Alerts::firstButton;
}

void AppDelegate::perform(const Commands::Request& request, const std::function<void(const Commands::Reply&)>& done,
                          bool fromURL) {
  using Commands::Kind;
  switch (request.kind) {
    case Kind::list:
      // The answer goes once the files have been listed in the background.
      withProfileList(
          "",
          [done, json = request.json, weak = weak_from_this()](const std::vector<Profiles::Summary>& profiles) {
            auto self = weak.lock();
            done({Exit::ok, profileListing(profiles, self ? self->activeProfile : std::nullopt, json)});
          },
          [done](const Report& report) { done(replyFor(report)); });
      return;
    case Kind::status: done({Exit::ok, statusReport(request.json)}); return;
    case Kind::quit:
      done({Exit::ok, text("Kivora wird beendet.", "Kivora is quitting.")});
      // Once the answer is out.
      platform::Dispatch::shared().main().async([] { platform::Application::shared().terminate(); });
      return;
    case Kind::undo: {
      if (!switches->undoableSwitch()) {
        done({Exit::failed,
              text("Es gibt keinen Profilwechsel zum Rückgängigmachen.", "There is no profile switch to undo.")});
        return;
      }
      // As the menu item starts it.
      if (!doUndoSwitch([done](const Report& report) { done(replyFor(report)); }))
        done({Exit::busy, titled(switchInProgress()), true});
      return;
    }
    case Kind::restore:
    case Kind::save: break;
  }

  ProfileSetupWindow::NameProblem problem;
  auto name = ProfileSetupWindow::validName(request.name, problem);
  if (!name) {
    done({Exit::failed, problem.message + ": " + problem.information});
    return;
  }
  // Whether the profile exists is learnt from a listing in the background.
  withProfileList(
      *name,
      [weak = weak_from_this(), request, name = *name, done, fromURL](const std::vector<Profiles::Summary>& profiles) {
        if (auto self = weak.lock()) self->performListed(request, name, profiles, done, fromURL);
      },
      [done](const Report& report) { done(replyFor(report)); });
}

void AppDelegate::withProfileList(const std::string& name,
                                  std::function<void(const std::vector<Profiles::Summary>&)> then,
                                  ReportHandler failed) {
  operations.run<std::vector<Profiles::Summary>>(
      {"list", name, "Das Auflisten der Profile", "Listing the profiles", {}},
      platform::Dispatch::shared().global(platform::QoS::userInitiated),
      [listProfiles = pipeline.listProfiles] { return listProfiles(); },
      [then = std::move(then)](std::vector<Profiles::Summary>& profiles) { then(profiles); }, std::move(failed));
}

void AppDelegate::performListed(const Commands::Request& request, const std::string& name,
                                const std::vector<Profiles::Summary>& profiles,
                                const std::function<void(const Commands::Reply&)>& done, bool fromURL) {
  using Commands::Kind;

  if (request.kind == Kind::restore) {
    if (!isListed(profiles, name)) {
      done({Exit::noProfile, text("Profil '" + name + "' existiert nicht.", "Profile '" + name + "' does not exist.")});
      return;
    }
    // As the menu item starts it.
    bool started = doRestore({.profile = name, .trigger = RestoreTrigger::manual, .iconsOnly = request.iconsOnly},
                             [done](const Report& report) { done(replyFor(report)); });
    if (!started) done({Exit::busy, titled(switchInProgress()), true});
    return;
  }

  if (isListed(profiles, name)) {
    if (fromURL) {
      // Nothing is stored before the user has answered.
      if (!confirmOverwrite(name)) {
        done({Exit::failed, text("Überschreiben abgebrochen.", "Overwrite cancelled."), true});
        return;
      }
    } else if (!request.overwrite) {
      done({Exit::failed, Profiles::existsMessage(name) +
                              text(" Mit --overwrite wird es ersetzt.", " Add --overwrite to replace it.")});
      return;
    }
    // The menu's one-click overwrite.
    doSaveExisting(name, [done](const Report& report) { done(replyFor(report)); });
    return;
  }
  // A new profile, as the setup dialog would save it untouched.
  ProfileSetupWindow::NameProblem problem;
  auto newName = ProfileSetupWindow::checkName(request.name, std::nullopt, problem);
  if (!newName) {
    done({Exit::failed, problem.message + ": " + problem.information});
    return;
  }
  std::vector<std::string> running;
  for (const auto& info : Apps::getRunning()) running.push_back(info.name);
  auto options = ProfileSetupWindow::newProfileOptions(running, config.get(Settings::appExclusions));
  doSaveWithOptions(*newName, options, false, [done](const Report& report) { done(replyFor(report)); });
}

void AppDelegate::onOpenURL(const std::string& url) {
  auto decoded = Commands::fromURL(url);
  if (const auto* problem = std::get_if<std::string>(&decoded)) {
    Notifier::notify(text("Fehler", "Error"), *problem);
    return;
  }
  // Nobody reads an answer: what went wrong and was not told yet becomes a notification.
  perform(
      std::get<Commands::Request>(decoded),
      [](const Commands::Reply& reply) {
        if (reply.exit != Exit::ok && !reply.notified) Notifier::notify(text("Fehler", "Error"), reply.output);
      },
      true);
}

void AppDelegate::listenForURLs() {
  auto* events = platform::URLEvents::installed();
  if (!events) return;
  events->setHandler([weak = weak_from_this()](const std::string& url) {
    if (auto self = weak.lock()) self->onOpenURL(url);
  });
}

std::string AppDelegate::profileListing(const std::vector<Profiles::Summary>& profiles,
                                        const std::optional<std::string>& activeProfile, bool json) {
  if (json) {
    JSON list = JSON::array();
    for (std::size_t i = 0; i < profiles.size(); ++i)
      list.push_back({{"name", profiles[i].name},
                      {"emoji", profiles[i].emoji},
                      {"shortcut", i < 9 ? JSON(i + 1) : JSON(nullptr)},
                      {"active", activeProfile == profiles[i].name}});
    return JSON{{"profiles", list}}.dump(2);
  }
  if (profiles.empty()) return text("Keine Profile.", "No profiles.");
  std::string lines;
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const auto& profile = profiles[i];
    if (!lines.empty()) lines += "\n";
    lines += activeProfile == profile.name ? "* " : "  ";
    lines += i < 9 ? std::to_string(i + 1) : " ";
    lines += "  " + (profile.emoji.empty() ? "" : profile.emoji + " ") + profile.name;
  }
  return lines;
}

std::string AppDelegate::statusReport(bool json) const {
  const bool switching = switches->isSwitchActive();
  const std::string autoProfile = config.get(Settings::autoRestoreProfile);
  const bool autoRestore = config.get(Settings::autoRestoreEnabled);
  // As the timer takes it: one minute at least.
  const std::int64_t interval = std::max<std::int64_t>(config.get(Settings::autoRestoreIntervalMinutes), 1);
  const bool iconsOnly = config.get(Settings::autoRestoreIconsOnly);
  const bool atLogin = config.get(Settings::restoreOnLogin);
  // Only a stored false turns the wake restore off.
  const JSON* wakeSetting = config.stored(Settings::restoreOnWake);
  const bool afterWake = !(wakeSetting && wakeSetting->is_boolean() && !wakeSetting->get<bool>());
  const bool autoSwitch = config.get(Settings::autoSwitchEnabled);
  JSON rules = JSON::array();
  for (const auto& rule : config.get(Settings::autoSwitchRules)) {
    std::string type = JSONNumber::stringMember(rule, "type"), profile = JSONNumber::stringMember(rule, "profile");
    if (type.empty() || profile.empty()) continue;
    rules.push_back({{"type", type}, {"value", JSONNumber::stringMember(rule, "value")}, {"profile", profile}});
  }
  const bool shortcuts = config.get(Settings::hotkeysEnabled);
  const std::string symbol = currentHotkeySymbol();

  if (json) {
    return JSON{
        {"activeProfile", activeProfile ? JSON(*activeProfile) : JSON(nullptr)},
        {"switching", switching},
        {"autoRestore",
         {{"enabled", autoRestore},
          {"profile", autoProfile.empty() ? JSON(nullptr) : JSON(autoProfile)},
          {"intervalMinutes", interval},
          {"iconsOnly", iconsOnly}}},
        {"restoreOnLogin", atLogin},
        {"restoreOnWake", afterWake},
        {"autoSwitch", {{"enabled", autoSwitch}, {"rules", rules}}},
        {"shortcuts", {{"enabled", shortcuts}, {"modifier", config.get(Settings::hotkeyModifier)}, {"symbol", symbol}}}}
        .dump(2);
  }

  std::vector<std::string> lines;
  lines.push_back(text("Aktives Profil: ", "Active profile: ") + activeProfile.value_or(text("keines", "none")));
  lines.push_back(text("Profilwechsel läuft: ", "Profile switch in progress: ") +
                  (switching ? text("ja", "yes") : text("nein", "no")));
  std::string restore = text("Auto-Wiederherstellen: ", "Auto restore: ") + onOff(autoRestore);
  if (!autoProfile.empty()) {
    std::string minutes = std::to_string(interval);
    restore += text(", Profil '" + autoProfile + "' alle " + minutes + " Min.",
                    ", profile '" + autoProfile + "' every " + minutes + " min");
  }
  if (iconsOnly) restore += text(" (nur Symbole)", " (icons only)");
  lines.push_back(restore);
  lines.push_back(text("Beim Login wiederherstellen: ", "Restore at login: ") + onOff(atLogin));
  lines.push_back(text("Nach Ruhemodus wiederherstellen: ", "Restore after sleep: ") + onOff(afterWake));
  lines.push_back(text("Auto-Umschalten: ", "Auto switch: ") + onOff(autoSwitch));
  for (const auto& rule : rules)
    lines.push_back("  " + rule["type"].get<std::string>() + " " + rule["value"].get<std::string>() + " → " +
                    rule["profile"].get<std::string>());
  lines.push_back(text("Kurzbefehle ", "Shortcuts ") + symbol + "1–9: " + onOff(shortcuts));
  return Text::joinedLines(lines);
}
