#include "AppDelegate.h"

#include <algorithm>
#include <filesystem>

#include "AppSelectionWindow.h"
#include "LaunchAgent.h"
#include "UpdateManager.h"
#include "LicenseText.h"
#include "Network.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "Platform/ProcessInfo.h"
#include "ProfileSetupWindow.h"
#include "TimeLimits.h"
#include "ProfileWidget.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"
#include "WelcomeWindow.h"

using Localization::text;
using platform::MenuItem;

AppDelegate::AppDelegate()
    : switches(std::make_shared<SwitchCoordinator>(config, *this)),
      automation(std::make_shared<Automation>(static_cast<AutomationDelegate&>(*this), config)),
      hotKeys(std::make_shared<HotKeys>(static_cast<HotKeysDelegate&>(*this), config)),
      pipeline{Profiles::save, Profiles::applyEdit} {
  config.onKeptUnreadableFile = [this](const std::string& keptAs) {
    if (config.unreadableReason() == Config::Unreadable::tooLarge) {
      const std::string limit = std::to_string(Config::maxFileBytes >> 20);
      Notifier::notify(text("Einstellungen zurückgesetzt", "Settings reset"),
                       text("Die Einstellungsdatei ist größer als " + limit +
                                " MB und wurde nicht gelesen; die Einstellungen wurden zurückgesetzt, die alte Datei "
                                "wurde als " +
                                keptAs + " aufbewahrt.",
                            "The settings file is larger than " + limit +
                                " MB and was not read; settings were reset and the old file was kept as " + keptAs));
      return;
    }
    Notifier::notify(text("Einstellungen zurückgesetzt", "Settings reset"),
                     text("Die Einstellungen konnten nicht gelesen werden und wurden zurückgesetzt; die alte Datei "
                          "wurde als " +
                              keptAs + " aufbewahrt.",
                          "Settings could not be read and were reset; the old file was kept as " + keptAs));
  };
}

AppDelegate::~AppDelegate() {
  releaseMenuTargets();
  if (wakeObserver_)
    if (auto* workspace = platform::Workspace::installed()) workspace->removeObserver(*wakeObserver_);
  if (screensObserver_)
    if (auto* screens = platform::Screens::installed()) screens->removeObserver(*screensObserver_);
  switches->detach();
}

// ---- Launch and termination ----

void AppDelegate::applicationDidFinishLaunching() {
  Localization::current = Localization::fromSetting(config.get(Settings::language));
  SwitchLog::setDetailed(config.get(Settings::detailedLogging));
  platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory);

  statusItem = platform::StatusBar::shared().statusItem(platform::StatusBar::variableLength);
  statusItem->setAutosaveName("KivoraStatusItem");
  if (auto icon = loadStatusIcon()) {
    icon->size = {18, 18};
    statusItem->setImage(std::move(icon));
  } else {
    statusItem->setTitle("🗂");
  }

  // Temporary files of writes that a kill cut short; an hour spares a write in progress.
  platform::Dispatch::shared().global(platform::QoS::background).async([folder = Paths::profilesDir()] {
    platform::FileSystem::shared().removeStaleTemporaries(folder, 3600);
    // A case-only rename cut short would otherwise hide its profile.
    Profiles::recoverInterruptedRenames();
  });

  Notifier::setNoticeObserver([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->buildMenu();
  });
  buildMenu();
  showWelcomeIfFirstRun();
  refreshPermissions();
  if (config.get(Settings::widgetVisible)) showWidget();
  if (config.get(Settings::autoRestoreEnabled)) startAutoRestore();
  LaunchAgentManager::refreshInstalledPlistIfNeeded();

  // Queued ahead of a restore at login, so that any switch finds it read.
  readUndoInfo();

  if (config.get(Settings::restoreOnLogin)) {
    auto arguments = platform::ProcessInfo::shared().arguments();
    bool atLogin = std::find(arguments.begin(), arguments.end(), "--launched-at-login") != arguments.end();
    if (atLogin || platform::ProcessInfo::shared().systemUptime() < 600) restoreOnLogin();
  }
  if (config.get(Settings::hotkeysEnabled)) startHotkeys();
  if (config.get(Settings::autoSwitchEnabled)) startAutoSwitch();
  if (config.get(Settings::wifiOffByApp)) startWiFiFailoverWatch();

  wakeObserver_ = platform::Workspace::shared().addDidWakeObserver([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->onSystemDidWake();
  });

  screensObserver_ = platform::Screens::shared().addDidChangeObserver([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->screensDidChange();
  });
  listenForURLs();
  if (commandsUnavailable)
    Notifier::notify(text("Befehle nicht verfügbar", "Commands unavailable"),
                     text("Kivora läuft, aber Befehle wie „kivora list“ erreichen es nicht: ",
                          "Kivora runs, but commands such as “kivora list” cannot reach it: ") +
                         *commandsUnavailable);
}

void AppDelegate::readUndoInfo() {
  // A snapshot left by an earlier run can still be undone; with undo off it is of no use.
  const bool enabled = config.get(Settings::undoSwitchEnabled);
  isReadingUndoInfo = true;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // On the restore queue: a switch started meanwhile runs after the read and
  // ends after its completion, so its own snapshot is never replaced by this one.
  operations.run<std::optional<Profiles::UndoInfo>>(
      {"undo", "", "Das Lesen der Rückgängig-Daten", "Reading the undo data",
       [weak] {
         if (auto self = weak.lock()) self->isReadingUndoInfo = false;
       }},
      switches->restoreQueue(),
      [undoInfo = pipeline.undoInfo, enabled]() -> std::optional<Profiles::UndoInfo> {
        if (enabled) return undoInfo();
        Profiles::discardUndo();
        return std::nullopt;
      },
      [weak](std::optional<Profiles::UndoInfo>& info) {
        auto self = weak.lock();
        // Turned off while it was read: the toggle has dropped the snapshot.
        if (!self || !info || !self->config.get(Settings::undoSwitchEnabled)) return;
        self->switches->adoptUndo(std::move(*info));
      });
}

void AppDelegate::applicationWillTerminate() { isTerminating = true; }

void AppDelegate::onQuit(const MenuItem&) { platform::Application::shared().terminate(); }

std::optional<platform::Image> AppDelegate::loadStatusIcon() {
  std::vector<std::string> candidates;
  if (auto resources = platform::Bundle::shared().resourcePath()) candidates.push_back(*resources + "/icon.png");
  auto arguments = platform::ProcessInfo::shared().arguments();
  if (!arguments.empty()) {
    std::string directory = std::filesystem::path(arguments.front()).parent_path().string();
    if (directory.empty()) directory = ".";
    candidates.push_back(directory + "/icon.png");
    candidates.push_back(directory + "/../Resources/icon.png");
  }
  auto& files = platform::FileSystem::shared();
  for (const auto& candidate : candidates) {
    auto info = files.info(candidate);
    if (!info || !info->isRegularFile) continue;
    if (auto image = platform::Image::load(candidate)) return image;
  }
  return std::nullopt;
}

// ---- Unattended restores, in the switch coordinator ----

void AppDelegate::restoreOnLogin() { switches->restoreOnLogin(); }

void AppDelegate::startAutoRestore() { switches->startAutoRestore(); }

void AppDelegate::onSystemDidWake() { switches->onSystemDidWake(); }

void AppDelegate::screensDidChange() { switches->screensDidChange(); }

void AppDelegate::displayChangeTick() { switches->displayChangeTick(); }

void AppDelegate::showWidget() {
  widget = std::make_shared<ProfileWidget>(weak_from_this());
  widget->rebuild();
  if (widget->panel) widget->panel->orderFront();
}

void AppDelegate::widgetClosed() {
  widget.reset();
  if (isTerminating) return;
  config.set(Settings::widgetVisible, false);
  config.save();
  buildMenu();
}

// ---- Restore orchestration ----

AppDelegate::Report AppDelegate::switchInProgress() { return SwitchCoordinator::switchInProgress(); }

bool AppDelegate::doRestore(const SwitchRequest& request, ReportHandler finished) {
  return switches->start(request, std::move(finished));
}

bool AppDelegate::doUndoSwitch(ReportHandler finished) { return switches->undo(std::move(finished)); }

// A refusal is told by the switch itself.
void AppDelegate::onUndoSwitch(const MenuItem&) { (void)doUndoSwitch(); }

void AppDelegate::onRestore(const MenuItem& sender) {
  if (auto name = sender.representedString()) (void)doRestore({.profile = *name, .trigger = RestoreTrigger::manual});
}

std::string AppDelegate::switchingText(const std::string& name) { return SwitchCoordinator::switchingText(name); }

void AppDelegate::showActivity() { switches->showActivity(); }

void AppDelegate::showBusy(const std::string& toolTip) {
  if (!statusItem) return;
  bool busy = !toolTip.empty();
  if (statusItem->isBusy() != busy) statusItem->setBusy(busy);
  if (statusItem->toolTip() != toolTip) statusItem->setToolTip(toolTip);
}

// ---- Save, edit and delete ----

void AppDelegate::openSetupWindow(const std::optional<std::string>& editName) {
  if (setupWindow && setupWindow->window) setupWindow->window->close();
  setupWindow.reset();
  const std::uint64_t opening = ++setupOpenings_;
  if (!editName) {
    setupWindow = std::make_shared<ProfileSetupWindow>(weak_from_this(), std::nullopt);
    setupWindow->show();
    return;
  }
  // Profile files are never read on the main thread: the dialog opens once its profile has arrived.
  const std::string& name = *editName;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<JSON>(
      {"edit", name, "Laden von '" + name + "'", "Loading '" + name + "'", {}},
      platform::Dispatch::shared().global(platform::QoS::userInitiated),
      [load = pipeline.loadProfile, name] { return load(name).value_or(JSON::object()); },
      [weak, opening, name](JSON& stored) {
        auto self = weak.lock();
        // Opened again meanwhile: the later opening wins.
        if (!self || opening != self->setupOpenings_) return;
        self->setupWindow = std::make_shared<ProfileSetupWindow>(weak, name);
        self->setupWindow->show(stored);
      });
}

void AppDelegate::onSaveNew(const MenuItem&) { openSetupWindow(std::nullopt); }

void AppDelegate::onEditProfile(const MenuItem& sender) {
  if (auto name = sender.representedString()) openSetupWindow(*name);
}

Profiles::SaveOptions AppDelegate::saveOptionsFromStoredProfile(const std::string& name) {
  auto document = Profiles::load(name);
  const JSON* found = document ? JSONNumber::member(*document, "settings") : nullptr;
  const JSON settings = found && found->is_object() ? *found : JSON::object();
  auto string = [&](const char* key) { return JSONNumber::stringMember(settings, key); };
  Profiles::SaveOptions options{
      Profiles::flag(settings, "capture_positions", true),
      Profiles::flag(settings, "capture_hidden", true),
      Profiles::flag(settings, "capture_wallpaper", true),
      Profiles::flag(settings, "capture_apps", true),
      Profiles::flag(settings, "capture_browser_tabs", false),
      Profiles::stringArray(JSONNumber::member(settings, "included_apps")),
      Profiles::stringArray(JSONNumber::member(settings, "system_state_keys")).value_or(std::vector<std::string>{}),
      string("emoji"),
      string("wifi_ssid"),
      NetworkMode::from(settings),
      Profiles::flag(settings, "network_switch_wifi", false),
  };
  return options;
}

void AppDelegate::onSaveExisting(const MenuItem& sender) {
  if (auto name = sender.representedString()) doSaveExisting(*name);
}

void AppDelegate::doSaveExisting(const std::string& name, const ReportHandler& finished) {
  startSave(name, std::nullopt, true, finished);
}

void AppDelegate::doSaveWithOptions(const std::string& name, const Profiles::SaveOptions& options, bool overwrite,
                                    const ReportHandler& finished) {
  startSave(name, options, overwrite, finished);
}

void AppDelegate::startSave(const std::string& name, std::optional<Profiles::SaveOptions> options, bool overwrite,
                            const ReportHandler& finished) {
  auto exclusions = config.get(Settings::appExclusions);
  switches->beginSaving(name);
  struct Saved {
    Profiles::SaveResult result;
    std::string causes;
    bool partial = false;
  };
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<Saved>(
      {"save", name, "Sichern von '" + name + "'", "Saving '" + name + "'",
       [weak, name] {
         if (auto self = weak.lock()) self->switches->endSaving(name);
       }},
      platform::Dispatch::shared().global(platform::QoS::defaultQoS),
      [save = pipeline.save, storedSaveOptions = pipeline.storedSaveOptions, name, exclusions,
       options = std::move(options), overwrite, displayLayout = Displays::getLayout()] {
        // The stored profile's file is read here, never on the main thread.
        const Profiles::SaveOptions used = options ? *options : storedSaveOptions(name);
        SwitchLog::Collector collector;
        collector.beginStep("capture");
        Profiles::SaveResult result = save(name, exclusions, used, overwrite, displayLayout);
        SwitchLog::Record record{"save",
                                 "",
                                 name,
                                 collector.steps(),
                                 collector.failures(),
                                 result.error ? "failed" : "success",
                                 result.error,
                                 {},
                                 {},
                                 {}};
        // Saved, but some part is not what is on screen now.
        const bool partial =
            !result.error && (!result.keptParts.empty() || result.windowsUnreadable ||
                              !result.preservedBrowserTabs.empty() || SwitchLog::lackedPermission(record.steps, ""));
        if (partial) record.outcome = "partial";
        record.steps.back().counts.emplace_back("icons_saved", result.count);
        // The windows' own sentence already says where to allow accessibility.
        auto told = record.failures;
        if (result.windowsUnreadable)
          std::erase_if(told, [](const Shell::Failure& f) { return f.cause == Shell::Cause::accessibilityMissing; });
        std::string causes = causeLines(told);
        SwitchLog::append(record);
        return Saved{std::move(result), std::move(causes), partial};
      },
      [weak, name, finished](Saved& saved) {
        auto self = weak.lock();
        if (!self) return;
        self->refreshPermissions();  // a refusal met on the way shows in the menu
        const Profiles::SaveResult& result = saved.result;
        const std::string& causes = saved.causes;
        if (result.error) {
          Notifier::notify(text("Fehler", "Error"), *result.error + causes);
          self->buildMenu();
          if (finished) finished({true, text("Fehler", "Error"), *result.error + causes});
          return;
        }
        std::string count = std::to_string(result.count);
        std::string de = count + " Icons gesichert", en = count + " icons saved";
        if (!result.preservedBrowserTabs.empty()) {
          std::string names;
          for (const auto& browser : result.preservedBrowserTabs) names += (names.empty() ? "" : ", ") + browser;
          de += "\n" + names + " lieferte keine Tabs; die zuvor gespeicherten Tabs wurden beibehalten.";
          en += "\n" + names + " did not provide tabs; the previously saved tabs were kept.";
        }
        if (!result.keptParts.empty()) {
          std::string parts;
          for (const auto& part : result.keptParts) parts += (parts.empty() ? "" : ", ") + part;
          de += "\nNicht lesbar: " + parts + "; die zuvor gespeicherten Werte wurden beibehalten.";
          en += "\nCould not be read: " + parts + "; the previously saved values were kept.";
        }
        for (const auto& note : result.notes) {
          de += "\n⚠️ " + note;
          en += "\n⚠️ " + note;
        }
        if (result.windowsUnreadable) {
          de +=
              "\nFenster konnten nicht gelesen werden. Erlaube „Kivora“ unter „Systemeinstellungen › Datenschutz & "
              "Sicherheit › Bedienungshilfen“ und sichere das Profil erneut.";
          en +=
              "\nWindows could not be read. Allow “Kivora” under “System Settings › Privacy & Security › "
              "Accessibility” and save the profile again.";
        }
        de += causes;
        en += causes;
        std::string title = text("Profil '" + name + "' gespeichert", "Profile '" + name + "' saved");
        Notifier::notify(title, text(de, en));
        self->buildMenu();
        if (finished) finished({false, title, text(de, en), saved.partial});
      },
      [weak, finished](const Report& report) {
        if (auto self = weak.lock()) self->buildMenu();
        if (finished) finished(report);
      });
}

void AppDelegate::doApplyEdit(const std::string& oldName, const std::string& newName,
                              const Profiles::SaveOptions& options) {
  switches->beginSaving(newName);
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<std::optional<std::string>>(
      {"edit", newName, "Ändern von '" + newName + "'", "Editing '" + newName + "'",
       [weak, newName] {
         if (auto self = weak.lock()) self->switches->endSaving(newName);
       }},
      platform::Dispatch::shared().global(platform::QoS::defaultQoS),
      [applyEdit = pipeline.applyEdit, oldName, newName, options] {
        SwitchLog::Collector collector;
        collector.beginStep("edit");
        std::optional<std::string> error = applyEdit(oldName, newName, options);
        SwitchLog::Record record{
            "edit", "", newName, collector.steps(), collector.failures(), error ? "failed" : "success", error,
            {},     {}, {}};
        SwitchLog::append(record);
        return error;
      },
      [weak, oldName, newName](std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          Notifier::notify(text("Fehler", "Error"), *error);
          self->buildMenu();
          return;
        }
        if (oldName != newName) {
          if (self->config.get(Settings::autoRestoreProfile) == oldName)
            self->config.set(Settings::autoRestoreProfile, newName);
          auto rules = self->config.elements(Settings::autoSwitchRules);
          for (auto& rule : rules) {
            const JSON* profile = JSONNumber::member(rule, "profile");
            if (profile && profile->is_string() && profile->get<std::string>() == oldName) rule["profile"] = newName;
          }
          if (!rules.empty()) self->config.set(Settings::autoSwitchRules, rules);
          self->config.save();
        }
        if (self->activeProfile == oldName) self->activeProfile = newName;
        Notifier::notify(text("Profil '" + newName + "' aktualisiert", "Profile '" + newName + "' updated"), "");
        self->buildMenu();
      },
      [weak](const Report&) {
        if (auto self = weak.lock()) self->buildMenu();
      });
}

void AppDelegate::onDeleteProfile(const MenuItem& sender) {
  const std::string* found = sender.representedString();
  if (!found) return;
  const std::string name = *found;
  platform::Alert alert{text("Profil '" + name + "' löschen?", "Delete profile '" + name + "'?"),
                        text("Dies kann nicht rückgängig gemacht werden.", "This cannot be undone."),
                        {text("Löschen", "Delete"), text("Abbrechen", "Cancel")},
                        nullptr};
  int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
  if (answer != platform::Alerts::firstButton) return;
  if (!Profiles::delete_(name)) {
    Notifier::notify(text("Fehler", "Error"), text("Profil '" + name + "' konnte nicht gelöscht werden.",
                                                   "Profile '" + name + "' could not be deleted."));
    return;
  }
  removeReferences(name);
  buildMenu();
}

void AppDelegate::removeReferences(const std::string& name) {
  if (activeProfile == name) activeProfile.reset();
  automation->forgetProfile(name);
  if (config.get(Settings::autoRestoreProfile) == name) {
    config.set(Settings::autoRestoreProfile, "");
    switches->stopAutoRestore();
  }
  auto rules = config.elements(Settings::autoSwitchRules);
  auto kept = Profiles::autoSwitchRules(rules, name);
  if (kept.size() != rules.size()) config.set(Settings::autoSwitchRules, kept);
  config.save();
}

// ---- Update check ----

void AppDelegate::onCheckUpdate(const MenuItem&) {
  UpdateManager::Settings settings;
  settings.repository = githubRepo;
  UpdateManager::checkForUpdates(settings);
}
