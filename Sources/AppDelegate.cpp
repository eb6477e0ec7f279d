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
#include "ProfileWidget.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"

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
               Profiles::save, Profiles::applyEdit, WiFiSwitch::apply} {}

AppDelegate::~AppDelegate() {
  if (wakeObserver_)
    if (auto* workspace = platform::Workspace::installed()) workspace->removeObserver(*wakeObserver_);
}

// ---- Launch and termination ----

void AppDelegate::applicationDidFinishLaunching() {
  Localization::current = Localization::fromSetting(config.get("language", "system"));
  SwitchLog::setDetailed(config.get("detailed_logging", false));
  platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory);

  statusItem = platform::StatusBar::shared().statusItem(platform::StatusBar::variableLength);
  statusItem->setAutosaveName("KivoraStatusItem");
  if (auto icon = loadStatusIcon()) {
    icon->size = {18, 18};
    statusItem->setImage(std::move(icon));
  } else {
    statusItem->setTitle("🗂");
  }

  buildMenu();
  if (config.get("widget_visible", false)) showWidget();
  if (config.get("auto_restore_enabled", false)) startAutoRestore();
  LaunchAgentManager::refreshInstalledPlistIfNeeded();

  if (config.get("restore_on_login", true)) {
    auto arguments = platform::ProcessInfo::shared().arguments();
    bool atLogin = std::find(arguments.begin(), arguments.end(), "--launched-at-login") != arguments.end();
    if (atLogin || platform::ProcessInfo::shared().systemUptime() < 600) restoreOnLogin();
  }
  if (config.get("hotkeys_enabled", false)) startHotkeys();
  if (config.get("auto_switch_enabled", false)) startAutoSwitch();
  if (config.get("wifi_off_by_app", false)) startWiFiFailoverWatch();

  wakeObserver_ = platform::Workspace::shared().addDidWakeObserver([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->onSystemDidWake();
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

// The auto-restore profile when it names a stored profile, else nothing.
static std::optional<std::string> storedAutoRestoreProfile(const Config& config) {
  std::string name = config.get("auto_restore_profile", "");
  if (name.empty()) return std::nullopt;
  auto valid = Profiles::validatedName(name);
  if (!valid || !platform::FileSystem::shared().fileExists(Paths::profilesDir() + "/" + *valid + ".json"))
    return std::nullopt;
  return name;
}

void AppDelegate::restoreOnLogin() {
  auto name = storedAutoRestoreProfile(config);
  if (!name) return;
  doRestore(*name, RestoreTrigger::login, false, false, config.get("auto_restore_icons_only", false));
}

void AppDelegate::startAutoRestore() {
  if (autoRestoreTimer) autoRestoreTimer->invalidate();
  autoRestoreTimer.reset();
  // A hand-edited interval of zero or less would make the timer spin; one minute is the least.
  std::int64_t minutes = std::max<std::int64_t>(config.get("auto_restore_interval_minutes", 30), 1);
  autoRestoreTimer = platform::Dispatch::shared().scheduleTimer(
      static_cast<double>(minutes) * 60.0, true, [weak = weak_from_this()](platform::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        std::string name = self->config.get("auto_restore_profile", "");
        if (name.empty()) return;
        self->doRestore(name, RestoreTrigger::timer, false, false, self->config.get("auto_restore_icons_only", false));
      });
}

void AppDelegate::onSystemDidWake() {
  // Only a stored boolean false turns the wake restore off.
  const JSON* raw = JSONNumber::member(config.values, "restore_on_wake");
  if (raw && raw->is_boolean() && !raw->get<bool>()) return;
  auto name = storedAutoRestoreProfile(config);
  if (!name) return;
  bool iconsOnly = config.get("auto_restore_icons_only", false);
  platform::Dispatch::shared().asyncAfterOnMain(2.0, [self = shared_from_this(), name = *name, iconsOnly] {
    self->doRestore(name, RestoreTrigger::wake, false, false, iconsOnly);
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
  config.values["widget_visible"] = false;
  config.save();
  buildMenu();
}

// ---- Restore orchestration ----

bool AppDelegate::doRestore(const std::string& name, RestoreTrigger trigger, bool notify, bool markActive,
                            bool iconsOnly) {
  if (!restoreActivity->tryBegin()) {
    SwitchLog::append({"switch", triggerName(trigger), name, {}, {}, "refused", std::nullopt, {}, {}, {}});
    if (notify)
      Notifier::notify(text("Profilwechsel läuft", "Profile switch in progress"),
                       text("Bitte warte, bis der laufende Profilwechsel abgeschlossen ist.",
                            "Please wait for the current profile switch to finish."));
    return false;
  }
  switchingProfile = name;
  showActivity();

  bool byHand = trigger == RestoreTrigger::manual;
  bool includeWallpaper = config.get("restore_wallpaper", true);
  bool includeApps = (byHand || trigger == RestoreTrigger::login) && config.get("restore_apps", true);
  bool hideOthers = (byHand || trigger == RestoreTrigger::autoSwitch) && config.get("hide_other_apps", false);
  bool quitOthers = byHand && config.get("quit_other_apps", false);
  double launchDelay = config.get("app_launch_delay", 1.5);
  bool switchWiFi = (byHand || trigger == RestoreTrigger::autoSwitch) && !iconsOnly;
  bool wifiOffByApp = config.get("wifi_off_by_app", false);
  if (switchWiFi) ++wifiSwitchGeneration;

  buildMenu();

  restoreQueue->async([weak = weak_from_this(), pipeline = pipeline, name, includeWallpaper, includeApps,
                       hideOthers, quitOthers, launchDelay, iconsOnly, switchWiFi, wifiOffByApp, notify, markActive,
                       displayLayout = Displays::getLayout(), trigger] {
    if (!weak.lock()) return;
    SwitchLog::Collector collector;
    WiFiSwitch::Outcome outcome = WiFiSwitch::Outcome::unchanged;
    Profiles::RestoreResult result;
    // The completion must run whatever happens here: it releases the gate.
    try {
      if (switchWiFi) {
        collector.beginStep("wifi");
        auto document = Profiles::load(name);
        const JSON* settings = document ? JSONNumber::member(*document, "settings") : nullptr;
        outcome = pipeline.switchWiFi(settings && settings->is_object() ? *settings : JSON::object(), wifiOffByApp);
      }
      result = pipeline.restore(name, includeWallpaper, includeApps, hideOthers, quitOthers, launchDelay, iconsOnly,
                                displayLayout);
    } catch (...) {
      std::string what = platform::describeCurrentException();
      platform::Log::shared().write("Kivora: profile switch ended with an exception: " + what);
      result = {};
      result.error = text("Der Profilwechsel wurde unerwartet abgebrochen: " + what,
                          "The profile switch stopped unexpectedly: " + what);
    }
    SwitchLog::Record record{"switch", triggerName(trigger), name, collector.steps(), collector.failures(),
                             "success", std::nullopt, {}, {}, {}};
    auto self = weak.lock();
    if (!self) return;
    platform::Dispatch::shared().main().async([self, outcome, result, notify, markActive, name,
                                               record = std::move(record)]() mutable {
      self->restoreActivity->end();
      self->switchingProfile.reset();
      self->showActivity();
      std::optional<std::string> wifiWarning = self->handleWiFiSwitch(outcome);
      const std::string causes = causeLines(record.failures);
      record.outcome = result.error ? "failed" : result.failed > 0 || result.warning || wifiWarning ? "partial"
                                                                                                    : "success";
      record.message = result.error ? result.error : result.warning;
      record.steps.push_back({"result", 0, {{"icons_restored", result.success}, {"icons_failed", result.failed}}, {}});
      SwitchLog::append(std::move(record));
      if (result.error) {
        self->buildMenu();
        if (notify) Notifier::notify(text("Fehler", "Error"), *result.error + causes);
        return;
      }
      if (markActive) self->activeProfile = name;
      self->buildMenu();
      std::string count = std::to_string(result.success), failed = std::to_string(result.failed);
      std::string de = count + " Icons wiederhergestellt", en = count + " icons restored";
      if (result.failed > 0) {
        de += ", " + failed + " fehlgeschlagen";
        en += ", " + failed + " failed";
      }
      for (const auto& warning : {result.warning, wifiWarning}) {
        if (!warning) continue;
        de += "\n⚠️ " + *warning;
        en += "\n⚠️ " + *warning;
      }
      if (result.failed > 0 || result.warning || wifiWarning) {
        de += causes;
        en += causes;
      }
      if (notify) Notifier::notify(text("Profil '" + name + "'", "Profile '" + name + "'"), text(de, en));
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

void AppDelegate::doSaveWithOptions(const std::string& name, const Profiles::SaveOptions& options, bool overwrite) {
  auto exclusions = config.get("app_exclusions", std::vector<std::string>{});
  savingProfiles.push_back(name);
  showActivity();
  platform::Dispatch::shared().global(platform::QoS::defaultQoS).async(
      [weak = weak_from_this(), save = pipeline.save, name, exclusions, options, overwrite,
       displayLayout = Displays::getLayout()] {
        SwitchLog::Collector collector;
        collector.beginStep("capture");
        Profiles::SaveResult result = save(name, exclusions, options, overwrite, displayLayout);
        SwitchLog::Record record{"save", "", name, collector.steps(), collector.failures(),
                                 result.error ? "failed" : "success", result.error, {}, {}, {}};
        record.steps.back().counts.emplace_back("icons_saved", result.count);
        const std::string causes = causeLines(record.failures);
        SwitchLog::append(std::move(record));
        platform::Dispatch::shared().main().async([weak, name, result, causes] {
          auto self = weak.lock();
          if (!self) return;
          endSaving(*self, name);
          if (result.error) {
            Notifier::notify(text("Fehler", "Error"), *result.error + causes);
            self->buildMenu();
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
          de += causes;
          en += causes;
          Notifier::notify(text("Profil '" + name + "' gespeichert", "Profile '" + name + "' saved"), text(de, en));
          self->buildMenu();
        });
      });
}

void AppDelegate::doApplyEdit(const std::string& oldName, const std::string& newName,
                              const Profiles::SaveOptions& options) {
  savingProfiles.push_back(newName);
  showActivity();
  platform::Dispatch::shared().global(platform::QoS::defaultQoS).async(
      [weak = weak_from_this(), applyEdit = pipeline.applyEdit, oldName, newName, options] {
        SwitchLog::Collector collector;
        collector.beginStep("edit");
        std::optional<std::string> error = applyEdit(oldName, newName, options);
        SwitchLog::Record record{"edit", "", newName, collector.steps(), collector.failures(),
                                 error ? "failed" : "success", error, {}, {}, {}};
        SwitchLog::append(std::move(record));
        platform::Dispatch::shared().main().async([weak, oldName, newName, error] {
          auto self = weak.lock();
          if (!self) return;
          endSaving(*self, newName);
          if (error) {
            Notifier::notify(text("Fehler", "Error"), *error);
            self->buildMenu();
            return;
          }
          if (oldName != newName) {
            if (self->config.get("auto_restore_profile", "") == oldName)
              self->config.values["auto_restore_profile"] = newName;
            auto rules = self->config.get("auto_switch_rules", std::vector<JSON>{});
            for (auto& rule : rules) {
              const JSON* profile = JSONNumber::member(rule, "profile");
              if (profile && profile->is_string() && profile->get<std::string>() == oldName) rule["profile"] = newName;
            }
            self->config.values["auto_switch_rules"] = rules;
            self->config.save();
          }
          if (self->activeProfile == oldName) self->activeProfile = newName;
          Notifier::notify(text("Profil '" + newName + "' aktualisiert", "Profile '" + newName + "' updated"), "");
          self->buildMenu();
        });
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
  if (config.get("auto_restore_profile", "") == name) {
    config.values["auto_restore_profile"] = "";
    if (autoRestoreTimer) autoRestoreTimer->invalidate();
    autoRestoreTimer.reset();
  }
  auto rules = config.get("auto_switch_rules", std::vector<JSON>{});
  auto kept = Profiles::autoSwitchRules(rules, name);
  if (kept.size() != rules.size()) config.values["auto_switch_rules"] = kept;
  config.save();
}

// ---- Update check ----

void AppDelegate::onCheckUpdate(const MenuItem&) {
  UpdateManager::Settings settings;
  settings.repository = githubRepo;
  UpdateManager::checkForUpdates(settings);
}
