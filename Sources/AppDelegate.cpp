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

bool RestoreActivityGate::tryBegin() {
  std::lock_guard guard(lock);
  if (active) return false;
  active = true;
  return true;
}

void RestoreActivityGate::end() {
  std::lock_guard guard(lock);
  active = false;
}

bool RestoreActivityGate::isActive() const {
  std::lock_guard guard(lock);
  return active;
}

AppDelegate::AppDelegate()
    : restoreQueue(platform::Dispatch::shared().makeSerialQueue("com.kivora.restore")),
      pipeline{[](const std::string& name, bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers,
                  double launchDelay, bool iconsOnly, const std::vector<Displays::Frame>& displayLayout) {
                 // A started switch is never cancelled.
                 return Profiles::restore(name, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay,
                                          iconsOnly, [] { return false; }, displayLayout);
               },
               Profiles::save, Profiles::applyEdit, WiFiSwitch::apply, Profiles::captureUndo,
               [](bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers, double launchDelay,
                  const std::vector<Displays::Frame>& displayLayout) {
                 return Profiles::undo(includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay,
                                       [] { return false; }, displayLayout);
               },
               Profiles::recordSwitchLaunches} {
  config.onKeptUnreadableFile = [this](const std::string& keptAs) {
    if (config.unreadableReason() == Config::Unreadable::tooLarge) {
      const std::string limit = std::to_string(Config::maxFileBytes >> 20);
      Notifier::notify(text("Einstellungen zurückgesetzt", "Settings reset"),
                       text("Die Einstellungsdatei ist größer als " + limit +
                                " MB und wurde nicht gelesen; die Einstellungen wurden zurückgesetzt, die alte Datei "
                                "wurde als " + keptAs + " aufbewahrt.",
                            "The settings file is larger than " + limit +
                                " MB and was not read; settings were reset and the old file was kept as " + keptAs));
      return;
    }
    Notifier::notify(text("Einstellungen zurückgesetzt", "Settings reset"),
                     text("Die Einstellungen konnten nicht gelesen werden und wurden zurückgesetzt; die alte Datei "
                          "wurde als " + keptAs + " aufbewahrt.",
                          "Settings could not be read and were reset; the old file was kept as " + keptAs));
  };
}

AppDelegate::~AppDelegate() {
  releaseMenuTargets();
  if (wakeObserver_)
    if (auto* workspace = platform::Workspace::installed()) workspace->removeObserver(*wakeObserver_);
  if (screensObserver_)
    if (auto* screens = platform::Screens::installed()) screens->removeObserver(*screensObserver_);
  if (displayChangeTimer) displayChangeTimer->invalidate();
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

  // A snapshot left by an earlier run can still be undone; with undo off it is of no use.
  if (config.get(Settings::undoSwitchEnabled)) undoableSwitch = Profiles::undoInfo();
  else Profiles::discardUndo();
  if (undoableSwitch) buildMenu();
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

// The auto-restore profile when it names a stored profile, else nothing.
static std::optional<std::string> storedAutoRestoreProfile(const Config& config) {
  std::string name = config.get(Settings::autoRestoreProfile);
  if (name.empty()) return std::nullopt;
  auto valid = Profiles::validatedName(name);
  if (!valid || !platform::FileSystem::shared().fileExists(Paths::profilesDir() + "/" + *valid + ".json"))
    return std::nullopt;
  return name;
}

void AppDelegate::restoreOnLogin() {
  auto name = storedAutoRestoreProfile(config);
  if (!name) return;
  doRestore(*name, RestoreTrigger::login, false, false, config.get(Settings::autoRestoreIconsOnly));
}

void AppDelegate::startAutoRestore() {
  if (autoRestoreTimer) autoRestoreTimer->invalidate();
  autoRestoreTimer.reset();
  // A hand-edited interval of zero or less would make the timer spin; one minute is the least.
  std::int64_t minutes = std::max<std::int64_t>(config.get(Settings::autoRestoreIntervalMinutes), 1);
  autoRestoreTimer = platform::Dispatch::shared().scheduleTimer(
      static_cast<double>(minutes) * 60.0, true, [weak = weak_from_this()](platform::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        std::string name = self->config.get(Settings::autoRestoreProfile);
        if (name.empty()) return;
        self->doRestore(name, RestoreTrigger::timer, false, false, self->config.get(Settings::autoRestoreIconsOnly));
      });
}

void AppDelegate::onSystemDidWake() {
  // Only a stored boolean false turns the wake restore off.
  const JSON* raw = config.stored(Settings::restoreOnWake);
  if (raw && raw->is_boolean() && !raw->get<bool>()) return;
  auto name = storedAutoRestoreProfile(config);
  if (!name) return;
  bool iconsOnly = config.get(Settings::autoRestoreIconsOnly);
  platform::Dispatch::shared().asyncAfterOnMain(timeLimits().wakeRestore, [self = shared_from_this(), name = *name, iconsOnly] {
    self->doRestore(name, RestoreTrigger::wake, false, false, iconsOnly);
  });
}

void AppDelegate::screensDidChange() {
  if (!config.get(Settings::restoreIconsOnDisplayChange)) return;
  if (displayChangeTimer) displayChangeTimer->invalidate();
  displayChangeTimer = platform::Dispatch::shared().scheduleTimer(
      displaySettleSeconds, false, [weak = weak_from_this()](platform::Timer&) {
        if (auto self = weak.lock()) self->displayChangeTick();
      });
}

void AppDelegate::displayChangeTick() {
  displayChangeTimer.reset();
  if (!config.get(Settings::restoreIconsOnDisplayChange)) return;
  // The screens are read here, on the main thread; the profiles are searched in the background.
  auto layout = Displays::getLayout();
  std::vector<std::string> preferred;
  if (activeProfile) preferred.push_back(*activeProfile);
  if (auto name = config.get(Settings::autoRestoreProfile); !name.empty()) preferred.push_back(name);
  platform::Dispatch::shared().global(platform::QoS::defaultQoS).async([weak = weak_from_this(), layout, preferred] {
    auto match = Profiles::profileForLayout(layout, preferred);
    if (!match) return;
    platform::Dispatch::shared().main().async([weak, name = *match] {
      // A switch in progress wins; this one is dropped, not queued.
      if (auto self = weak.lock()) self->doRestore(name, RestoreTrigger::displayChange, false, false, true);
    });
  });
}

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

AppDelegate::Report AppDelegate::switchInProgress() {
  return {true, text("Profilwechsel läuft", "Profile switch in progress"),
          text("Bitte warte, bis der laufende Profilwechsel abgeschlossen ist.",
               "Please wait for the current profile switch to finish.")};
}

bool AppDelegate::doRestore(const std::string& name, RestoreTrigger trigger, bool notify, bool markActive,
                            bool iconsOnly, ReportHandler finished) {
  return beginSwitch(name, trigger, notify, markActive, iconsOnly, false, std::move(finished));
}

bool AppDelegate::doUndoSwitch(ReportHandler finished) {
  if (!undoableSwitch) return false;
  return beginSwitch(undoableSwitch->switchedTo, RestoreTrigger::manual, true, true, false, true, std::move(finished));
}

void AppDelegate::onUndoSwitch(const MenuItem&) { doUndoSwitch(); }

namespace {

// Whether a run in the steps (but `except`) was refused a permission: the item was skipped.
bool lackedPermission(const std::vector<SwitchLog::Step>& steps, const std::string& except) {
  for (const auto& step : steps) {
    if (step.name == except) continue;
    for (const auto& failure : step.failures)
      if (failure.cause == Shell::Cause::permissionRefused || failure.cause == Shell::Cause::accessibilityMissing)
        return true;
  }
  return false;
}

std::optional<std::string> undoWarning(const std::optional<Profiles::UndoCapture>& capture) {
  if (!capture) return std::nullopt;
  if (capture->error)
    return text("Rückgängig nicht möglich: ", "Undo unavailable: ") + *capture->error;
  if (capture->missing.empty()) return std::nullopt;
  std::string parts;
  for (const auto& part : capture->missing) parts += (parts.empty() ? "" : ", ") + part;
  return text("Rückgängig unvollständig, nicht gesichert: ", "Undo incomplete, not captured: ") + parts;
}

}  // namespace

bool AppDelegate::beginSwitch(const std::string& name, RestoreTrigger trigger, bool notify, bool markActive,
                              bool iconsOnly, bool undoing, ReportHandler finished) {
  if (!restoreActivity->tryBegin()) {
    SwitchLog::append({"switch", triggerName(trigger), name, {}, {}, "refused", std::nullopt, {}, {}, {}});
    if (notify) {
      Report busy = switchInProgress();
      Notifier::notify(busy.title, busy.message);
    }
    return false;
  }
  switchingProfile = name;
  showActivity();

  bool byHand = trigger == RestoreTrigger::manual;
  bool includeWallpaper = config.get(Settings::restoreWallpaper);
  bool includeApps = (byHand || trigger == RestoreTrigger::login) && config.get(Settings::restoreApps);
  bool hideOthers = (byHand || trigger == RestoreTrigger::autoSwitch) && config.get(Settings::hideOtherApps);
  bool quitOthers = byHand && config.get(Settings::quitOtherApps);
  // Within 0 to 60 s: a hand-edited 1e9 would hold every later switch.
  double launchDelay = std::clamp(config.get(Settings::appLaunchDelay), 0.0, Apps::maxLaunchDelay);
  // An undo sets Wi-Fi back only where the switch set it.
  bool switchWiFi = (byHand || trigger == RestoreTrigger::autoSwitch) && !iconsOnly &&
                    (!undoing || undoableSwitch->switchedWiFi);
  bool wifiOffByApp = config.get(Settings::wifiOffByApp);
  // The screens belong to the main thread; the work gets their arrangement as a value.
  const std::vector<Displays::Frame> displayLayout = Displays::getLayout();
  // A switch by hand or by a rule first keeps what it is about to change.
  std::optional<Profiles::UndoRequest> undoRequest;
  if (!undoing && (byHand || trigger == RestoreTrigger::autoSwitch) && config.get(Settings::undoSwitchEnabled))
    undoRequest = Profiles::UndoRequest{name, activeProfile, displayLayout,
                                        {includeWallpaper, includeApps, hideOthers, quitOthers, iconsOnly}, switchWiFi};
  std::optional<std::string> activeBefore = undoing ? undoableSwitch->activeBefore : std::nullopt;
  if (switchWiFi) ++wifiSwitchGeneration;

  buildMenu();

  restoreQueue->async([weak = weak_from_this(), pipeline = pipeline, name, includeWallpaper, includeApps,
                       hideOthers, quitOthers, launchDelay, iconsOnly, switchWiFi, wifiOffByApp, notify, markActive,
                       undoRequest, undoing, activeBefore, displayLayout, trigger, finished] {
    if (!weak.lock()) return;
    SwitchLog::Collector collector;
    collector.setUnattended(!notify);
    std::optional<Profiles::UndoCapture> capture;
    WiFiSwitch::Outcome outcome = WiFiSwitch::Outcome::unchanged;
    Profiles::RestoreResult result;
    // The completion must run whatever happens here: it releases the gate.
    try {
      if (undoRequest) {
        collector.beginStep("snapshot");
        capture = pipeline.captureUndo(*undoRequest);
      }
      if (switchWiFi) {
        collector.beginStep("wifi");
        // The snapshot asks for no network, so Wi-Fi the switch took comes back.
        JSON settings = JSON::object();
        if (!undoing) {
          auto document = Profiles::load(name);
          const JSON* stored = document ? JSONNumber::member(*document, "settings") : nullptr;
          if (stored && stored->is_object()) settings = *stored;
        }
        outcome = pipeline.switchWiFi(settings, wifiOffByApp);
      }
      result = undoing ? pipeline.undo(includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay, displayLayout)
                       : pipeline.restore(name, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay,
                                          iconsOnly, displayLayout);
      if (capture && capture->taken && !result.error && pipeline.recordSwitchLaunches) pipeline.recordSwitchLaunches();
    } catch (...) {
      std::string what = platform::describeCurrentException();
      platform::Log::shared().write("Kivora: profile switch ended with an exception: " + what);
      result = {};
      result.error = text("Der Profilwechsel wurde unerwartet abgebrochen: " + what,
                          "The profile switch stopped unexpectedly: " + what);
    }
    SwitchLog::Record record{undoing ? "undo" : "switch", triggerName(trigger), name, collector.steps(),
                             collector.failures(), "success", std::nullopt, {}, {}, {}};
    // What the snapshot could not read is told apart; it is not an item of the switch.
    const bool permissionMissing = lackedPermission(record.steps, "snapshot");
    auto self = weak.lock();
    if (!self) return;
    platform::Dispatch::shared().main().async([self, outcome, result, notify, markActive, name, undoing, capture,
                                               undoRequest, activeBefore, finished, permissionMissing,
                                               record = std::move(record)]() mutable {
      self->restoreActivity->end();
      self->switchingProfile.reset();
      self->showActivity();
      std::optional<std::string> wifiWarning = self->handleWiFiSwitch(outcome);
      const std::string causes = causeLines(record.failures);
      // Carried as values, never read back from a text.
      const bool nothingDone = result.error || result.nothingRestored;
      const bool partial =
          !nothingDone && (result.incomplete || result.failed > 0 || wifiWarning.has_value() || permissionMissing);
      record.outcome = nothingDone ? "failed" : partial ? "partial" : "success";
      record.message = result.error ? result.error : result.warning;
      record.steps.push_back({"result", 0, {{"icons_restored", result.success}, {"icons_failed", result.failed}}, {}});
      SwitchLog::append(std::move(record));
      if (undoing) {
        self->undoableSwitch.reset();
      } else if (capture) {
        // The capture replaced any earlier snapshot; a failed switch or undo turned off keeps none.
        self->undoableSwitch.reset();
        if (capture->taken && !result.error && self->config.get(Settings::undoSwitchEnabled)) {
          self->undoableSwitch = capture->info;
          self->undoableSwitch->switchedTo = name;
          self->undoableSwitch->activeBefore = undoRequest->activeProfile;
          self->undoableSwitch->switchedWiFi = undoRequest->switchesWiFi;
        } else if (capture->taken)
          Profiles::discardUndo();
      }
      self->refreshPermissions();  // a refusal met on the way shows in the menu
      if (result.error) {
        self->buildMenu();
        if (notify) Notifier::notify(text("Fehler", "Error"), *result.error + causes);
        if (finished) finished({true, text("Fehler", "Error"), *result.error + causes});
        return;
      }
      if (markActive) {
        if (!undoing) self->activeProfile = name;
        else if (activeBefore && Profiles::exists(*activeBefore)) self->activeProfile = activeBefore;
        else self->activeProfile.reset();
      }
      self->buildMenu();
      std::string count = std::to_string(result.success), failed = std::to_string(result.failed);
      std::string de = count + " Icons wiederhergestellt", en = count + " icons restored";
      if (result.failed > 0) {
        de += ", " + failed + " fehlgeschlagen";
        en += ", " + failed + " failed";
      }
      for (const auto& warning : {result.warning, wifiWarning, undoWarning(capture)}) {
        if (!warning) continue;
        de += "\n⚠️ " + *warning;
        en += "\n⚠️ " + *warning;
      }
      if (result.failed > 0 || result.warning || wifiWarning) {
        de += causes;
        en += causes;
      }
      const std::string title =
          undoing ? text("Profilwechsel zu '" + name + "' rückgängig gemacht", "Switch to '" + name + "' undone")
                  : text("Profil '" + name + "'", "Profile '" + name + "'");
      if (notify) Notifier::notify(title, text(de, en));
      if (finished) finished({nothingDone, title, text(de, en), partial});
    });
  });
  return true;
}

std::string AppDelegate::switchingText(const std::string& name) {
  return text("Wechsle zu '" + name + "' …", "Switching to '" + name + "' …");
}

void AppDelegate::showActivity() {
  if (!statusItem) return;
  std::string toolTip;
  auto line = [&toolTip](const std::string& next) { toolTip += (toolTip.empty() ? "" : "\n") + next; };
  if (switchingProfile) line(switchingText(*switchingProfile));
  for (const auto& name : savingProfiles) line(text("Speichere '" + name + "' …", "Saving '" + name + "' …"));
  bool busy = !toolTip.empty();
  if (statusItem->isBusy() != busy) statusItem->setBusy(busy);
  if (statusItem->toolTip() != toolTip) statusItem->setToolTip(toolTip);
}

// Ends one save's part of the busy state.
static void endSaving(AppDelegate& app, const std::string& name) {
  auto found = std::find(app.savingProfiles.begin(), app.savingProfiles.end(), name);
  if (found != app.savingProfiles.end()) app.savingProfiles.erase(found);
  app.showActivity();
}

void AppDelegate::onRestore(const MenuItem& sender) {
  if (auto name = sender.representedString()) doRestore(*name, RestoreTrigger::manual, true, true, false);
}

// ---- Save, edit and delete ----

void AppDelegate::openSetupWindow(const std::optional<std::string>& editName) {
  if (setupWindow && setupWindow->window) setupWindow->window->close();
  setupWindow = std::make_shared<ProfileSetupWindow>(weak_from_this(), editName);
  setupWindow->show();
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
  if (auto name = sender.representedString()) doSaveWithOptions(*name, saveOptionsFromStoredProfile(*name), true);
}

void AppDelegate::doSaveWithOptions(const std::string& name, const Profiles::SaveOptions& options, bool overwrite,
                                    ReportHandler finished) {
  auto exclusions = config.get(Settings::appExclusions);
  savingProfiles.push_back(name);
  showActivity();
  struct Saved {
    Profiles::SaveResult result;
    std::string causes;
    bool partial = false;
  };
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<Saved>(
      {"save", name, "Sichern von '" + name + "'", "Saving '" + name + "'", [weak, name] {
         if (auto self = weak.lock()) endSaving(*self, name);
       }},
      platform::Dispatch::shared().global(platform::QoS::defaultQoS),
      [save = pipeline.save, name, exclusions, options, overwrite, displayLayout = Displays::getLayout()] {
        SwitchLog::Collector collector;
        collector.beginStep("capture");
        Profiles::SaveResult result = save(name, exclusions, options, overwrite, displayLayout);
        SwitchLog::Record record{"save", "", name, collector.steps(), collector.failures(),
                                 result.error ? "failed" : "success", result.error, {}, {}, {}};
        // Saved, but some part is not what is on screen now.
        const bool partial = !result.error && (!result.keptParts.empty() || result.windowsUnreadable ||
                                               !result.preservedBrowserTabs.empty() ||
                                               lackedPermission(record.steps, ""));
        if (partial) record.outcome = "partial";
        record.steps.back().counts.emplace_back("icons_saved", result.count);
        // The windows' own sentence already says where to allow accessibility.
        auto told = record.failures;
        if (result.windowsUnreadable)
          std::erase_if(told, [](const Shell::Failure& f) { return f.cause == Shell::Cause::accessibilityMissing; });
        std::string causes = causeLines(told);
        SwitchLog::append(std::move(record));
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
          de += "\nFenster konnten nicht gelesen werden. Erlaube „Kivora“ unter „Systemeinstellungen › Datenschutz & "
                "Sicherheit › Bedienungshilfen“ und sichere das Profil erneut.";
          en += "\nWindows could not be read. Allow “Kivora” under “System Settings › Privacy & Security › "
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
  savingProfiles.push_back(newName);
  showActivity();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<std::optional<std::string>>(
      {"edit", newName, "Ändern von '" + newName + "'", "Editing '" + newName + "'", [weak, newName] {
         if (auto self = weak.lock()) endSaving(*self, newName);
       }},
      platform::Dispatch::shared().global(platform::QoS::defaultQoS),
      [applyEdit = pipeline.applyEdit, oldName, newName, options] {
        SwitchLog::Collector collector;
        collector.beginStep("edit");
        std::optional<std::string> error = applyEdit(oldName, newName, options);
        SwitchLog::Record record{"edit", "", newName, collector.steps(), collector.failures(),
                                 error ? "failed" : "success", error, {}, {}, {}};
        SwitchLog::append(std::move(record));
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
  if (lastAutoSwitch == name) lastAutoSwitch.reset();
  if (config.get(Settings::autoRestoreProfile) == name) {
    config.set(Settings::autoRestoreProfile, "");
    if (autoRestoreTimer) autoRestoreTimer->invalidate();
    autoRestoreTimer.reset();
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
