#include "SwitchCoordinator.h"

#include <algorithm>

#include "Apps.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "SwitchLog.h"
#include "TimeLimits.h"
#include "Wallpaper.h"

using Localization::text;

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

namespace {

// A started switch is never cancelled.
bool switchNeverCancelled() { return false; }

// The notification's added sentences: the causes of the failures, once each.
std::string switchCauseLines(const std::vector<Shell::Failure>& failures) {
  std::string lines;
  for (const auto& sentence : SwitchLog::causeSentences(failures)) lines += "\n" + sentence;
  return lines;
}

std::optional<std::string> undoWarning(const std::optional<Profiles::UndoCapture>& capture) {
  if (!capture) return std::nullopt;
  if (capture->error) return text("Rückgängig nicht möglich: ", "Undo unavailable: ") + *capture->error;
  if (capture->missing.empty()) return std::nullopt;
  std::string parts;
  for (const auto& part : capture->missing) parts += (parts.empty() ? "" : ", ") + part;
  return text("Rückgängig unvollständig, nicht gesichert: ", "Undo incomplete, not captured: ") + parts;
}

}  // namespace

SwitchCoordinator::SwitchCoordinator(const Config& config, SwitchDelegate& delegate)
    : pipeline{[](const RestoreJob& job) {
                 const Profiles::RestoreRequest& scope = job.restore;
                 return Profiles::restore(job.profile, scope.includeWallpaper, scope.includeApps, scope.hideOthers,
                                          scope.quitOthers, job.launchDelay, scope.iconsOnly, switchNeverCancelled,
                                          job.displayLayout);
               },
               WiFiSwitch::apply, Profiles::captureUndo,
               [](const RestoreJob& job) {
                 const Profiles::RestoreRequest& scope = job.restore;
                 return Profiles::undo(scope.includeWallpaper, scope.includeApps, scope.hideOthers, scope.quitOthers,
                                       job.launchDelay, switchNeverCancelled, job.displayLayout);
               },
               Profiles::recordSwitchLaunches},
      config_(config),
      delegate_(&delegate),
      restoreQueue_(platform::Dispatch::shared().makeSerialQueue("com.kivora.restore")) {}

SwitchCoordinator::~SwitchCoordinator() {
  if (displayChangeTimer_) displayChangeTimer_->invalidate();
  if (autoRestoreTimer_) autoRestoreTimer_->invalidate();
}

void SwitchCoordinator::detach() {
  delegate_ = nullptr;
  cancelDisplayChangeRestore();
  stopAutoRestore();
}

// ---- Starting a switch ----

OperationReport SwitchCoordinator::switchInProgress() {
  return {true, text("Profilwechsel läuft", "Profile switch in progress"),
          text("Bitte warte, bis der laufende Profilwechsel abgeschlossen ist.",
               "Please wait for the current profile switch to finish.")};
}

std::string SwitchCoordinator::switchingText(const std::string& name) {
  return text("Wechsle zu '" + name + "' …", "Switching to '" + name + "' …");
}

bool SwitchCoordinator::start(const SwitchRequest& request, ReportHandler finished) {
  return begin(request, false, std::move(finished));
}

bool SwitchCoordinator::undo(ReportHandler finished) {
  if (!undoableSwitch_) return false;
  return begin({.profile = undoableSwitch_->switchedTo, .trigger = RestoreTrigger::manual}, true, std::move(finished));
}

RestoreJob SwitchCoordinator::jobFor(const SwitchRequest& request) const {
  const RestoreTrigger trigger = request.trigger;
  const bool byHand = trigger == RestoreTrigger::manual;
  RestoreJob job;
  job.profile = request.profile;
  job.restore.includeWallpaper = config_.get(Settings::restoreWallpaper);
  job.restore.includeApps = (byHand || trigger == RestoreTrigger::login) && config_.get(Settings::restoreApps);
  job.restore.hideOthers = (byHand || trigger == RestoreTrigger::autoSwitch) && config_.get(Settings::hideOtherApps);
  job.restore.quitOthers = byHand && config_.get(Settings::quitOtherApps);
  job.restore.iconsOnly = request.iconsOnly;
  // Within 0 to 60 s: a hand-edited 1e9 would hold every later switch.
  job.launchDelay = std::clamp(config_.get(Settings::appLaunchDelay), 0.0, Apps::maxLaunchDelay);
  // The screens belong to the main thread; the work gets their arrangement as a value.
  job.displayLayout = Displays::getLayout();
  return job;
}

bool SwitchCoordinator::begin(const SwitchRequest& request, bool undoing, ReportHandler finished) {
  if (!delegate_) return false;
  const std::string& target = request.profile;
  const RestoreTrigger trigger = request.trigger;
  if (!gate_->tryBegin()) {
    SwitchLog::append({"switch", triggerName(trigger), target, {}, {}, "refused", std::nullopt, {}, {}, {}});
    if (request.notify) {
      OperationReport busy = switchInProgress();
      Notifier::notify(busy.title, busy.message);
    }
    return false;
  }
  switchingProfile_ = target;
  showActivity();

  const bool byHand = trigger == RestoreTrigger::manual;
  const RestoreJob job = jobFor(request);
  // An undo sets Wi-Fi back only where the switch set it.
  const bool switchWiFi = (byHand || trigger == RestoreTrigger::autoSwitch) && !request.iconsOnly &&
                          (!undoing || undoableSwitch_->switchedWiFi);
  const bool wifiOffByApp = config_.get(Settings::wifiOffByApp);
  // A switch by hand or by a rule first keeps what it is about to change.
  std::optional<Profiles::UndoRequest> undoRequest;
  if (!undoing && (byHand || trigger == RestoreTrigger::autoSwitch) && config_.get(Settings::undoSwitchEnabled))
    undoRequest =
        Profiles::UndoRequest{target, delegate_->activeProfileName(), job.displayLayout, job.restore, switchWiFi};
  std::optional<std::string> activeBefore = undoing ? undoableSwitch_->activeBefore : std::nullopt;
  if (switchWiFi) delegate_->wifiSwitchStarting();

  delegate_->switchStateChanged();

  restoreQueue_->async([weak = weak_from_this(), pipeline = pipeline, job, switchWiFi, wifiOffByApp, request,
                        undoRequest, undoing, activeBefore, finished = std::move(finished)] {
    if (!weak.lock()) return;
    const std::string& name = job.profile;
    SwitchLog::Collector collector;
    collector.setUnattended(!request.notify);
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
      result = undoing ? pipeline.undo(job) : pipeline.restore(job);
      if (capture && capture->taken && !result.error && pipeline.recordSwitchLaunches) pipeline.recordSwitchLaunches();
    } catch (...) {
      std::string what = platform::describeCurrentException();
      platform::Log::shared().write("Kivora: profile switch ended with an exception: " + what);
      result = {};
      result.error = text("Der Profilwechsel wurde unerwartet abgebrochen: " + what,
                          "The profile switch stopped unexpectedly: " + what);
    }
    SwitchLog::Record record{undoing ? "undo" : "switch",
                             triggerName(request.trigger),
                             name,
                             collector.steps(),
                             collector.failures(),
                             "success",
                             std::nullopt,
                             {},
                             {},
                             {}};
    // What the snapshot could not read is told apart; it is not an item of the switch.
    const bool permissionMissing = SwitchLog::lackedPermission(record.steps, "snapshot");
    auto self = weak.lock();
    if (!self) return;
    platform::Dispatch::shared().main().async([self, outcome, result, request, name, undoing, capture, undoRequest,
                                               activeBefore, finished, permissionMissing,
                                               record = std::move(record)]() mutable {
      self->gate_->end();
      self->switchingProfile_.reset();
      self->showActivity();
      SwitchDelegate* delegate = self->delegate_;
      if (!delegate) return;
      std::optional<std::string> wifiWarning = delegate->wifiSwitched(outcome);
      const std::string causes = switchCauseLines(record.failures);
      // Carried as values, never read back from a text.
      const bool nothingDone = result.error || result.nothingRestored;
      const bool partial =
          !nothingDone && (result.incomplete || result.failed > 0 || wifiWarning.has_value() || permissionMissing);
      record.outcome = nothingDone ? "failed" : partial ? "partial" : "success";
      record.message = result.error ? result.error : result.warning;
      record.steps.push_back({"result", 0, {{"icons_restored", result.success}, {"icons_failed", result.failed}}, {}});
      SwitchLog::append(record);
      if (undoing) {
        self->undoableSwitch_.reset();
      } else if (capture) {
        // The capture replaced any earlier snapshot; a failed switch or undo turned off keeps none.
        self->undoableSwitch_.reset();
        if (capture->taken && !result.error && self->config_.get(Settings::undoSwitchEnabled)) {
          self->undoableSwitch_ = capture->info;
          self->undoableSwitch_->switchedTo = name;
          self->undoableSwitch_->activeBefore = undoRequest->activeProfile;
          self->undoableSwitch_->switchedWiFi = undoRequest->switchesWiFi;
        } else if (capture->taken) Profiles::discardUndo();
      }
      delegate->permissionsMayHaveChanged();  // a refusal met on the way shows in the menu
      if (result.error) {
        delegate->switchStateChanged();
        if (request.notify) Notifier::notify(text("Fehler", "Error"), *result.error + causes);
        if (finished) finished({true, text("Fehler", "Error"), *result.error + causes});
        return;
      }
      if (request.markActive) {
        if (!undoing) delegate->markActiveProfile(name);
        else if (activeBefore && Profiles::exists(*activeBefore)) delegate->markActiveProfile(activeBefore);
        else delegate->markActiveProfile(std::nullopt);
      }
      delegate->switchStateChanged();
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
      if (request.notify) Notifier::notify(title, text(de, en));
      if (finished) finished({nothingDone, title, text(de, en), partial});
    });
  });
  return true;
}

// ---- The busy state ----

void SwitchCoordinator::beginSaving(const std::string& name) {
  savingProfiles_.push_back(name);
  showActivity();
}

void SwitchCoordinator::endSaving(const std::string& name) {
  auto found = std::find(savingProfiles_.begin(), savingProfiles_.end(), name);
  if (found != savingProfiles_.end()) savingProfiles_.erase(found);
  showActivity();
}

void SwitchCoordinator::showActivity() {
  if (!delegate_) return;
  std::string toolTip;
  auto line = [&toolTip](const std::string& next) { toolTip += (toolTip.empty() ? "" : "\n") + next; };
  if (switchingProfile_) line(switchingText(*switchingProfile_));
  for (const auto& name : savingProfiles_) line(text("Speichere '" + name + "' …", "Saving '" + name + "' …"));
  delegate_->showBusy(toolTip);
}

// ---- Undo ----

void SwitchCoordinator::adoptUndo(Profiles::UndoInfo info) {
  undoableSwitch_ = std::move(info);
  if (delegate_) delegate_->switchStateChanged();
}

void SwitchCoordinator::discardUndo() {
  if (Profiles::discardUndo()) undoableSwitch_.reset();
}

// ---- Unattended restores ----

std::optional<std::string> SwitchCoordinator::storedAutoRestoreProfile() const {
  std::string name = config_.get(Settings::autoRestoreProfile);
  if (name.empty()) return std::nullopt;
  auto valid = Profiles::validatedName(name);
  if (!valid || !platform::FileSystem::shared().fileExists(Paths::profilesDir() + "/" + *valid + ".json"))
    return std::nullopt;
  return name;
}

void SwitchCoordinator::restoreOnLogin() {
  auto name = storedAutoRestoreProfile();
  if (!name) return;
  // Unattended: a busy gate drops it, as the log records.
  (void)start(SwitchRequest::unattended(*name, RestoreTrigger::login, config_.get(Settings::autoRestoreIconsOnly)));
}

void SwitchCoordinator::startAutoRestore() {
  stopAutoRestore();
  // A hand-edited interval of zero or less would make the timer spin; one minute is the least.
  std::int64_t minutes = std::max<std::int64_t>(config_.get(Settings::autoRestoreIntervalMinutes), 1);
  autoRestoreTimer_ = platform::Dispatch::shared().scheduleTimer(
      static_cast<double>(minutes) * 60.0, true, [weak = weak_from_this()](platform::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        std::string name = self->config_.get(Settings::autoRestoreProfile);
        if (name.empty()) return;
        (void)self->start(
            SwitchRequest::unattended(name, RestoreTrigger::timer, self->config_.get(Settings::autoRestoreIconsOnly)));
      });
}

void SwitchCoordinator::stopAutoRestore() {
  if (autoRestoreTimer_) autoRestoreTimer_->invalidate();
  autoRestoreTimer_.reset();
}

void SwitchCoordinator::onSystemDidWake() {
  // Only a stored boolean false turns the wake restore off.
  const JSON* raw = config_.stored(Settings::restoreOnWake);
  if (raw && raw->is_boolean() && !raw->get<bool>()) return;
  auto name = storedAutoRestoreProfile();
  if (!name) return;
  bool iconsOnly = config_.get(Settings::autoRestoreIconsOnly);
  platform::Dispatch::shared().asyncAfterOnMain(
      timeLimits().wakeRestore, [weak = weak_from_this(), name = *name, iconsOnly] {
        if (auto self = weak.lock())
          (void)self->start(SwitchRequest::unattended(name, RestoreTrigger::wake, iconsOnly));
      });
}

// ---- Display changes ----

void SwitchCoordinator::screensDidChange() {
  if (!config_.get(Settings::restoreIconsOnDisplayChange)) return;
  if (displayChangeTimer_) displayChangeTimer_->invalidate();
  displayChangeTimer_ = platform::Dispatch::shared().scheduleTimer(displaySettleSeconds, false,
                                                                   [weak = weak_from_this()](platform::Timer&) {
                                                                     if (auto self = weak.lock())
                                                                       self->displayChangeTick();
                                                                   });
}

void SwitchCoordinator::displayChangeTick() {
  displayChangeTimer_.reset();
  if (!delegate_ || !config_.get(Settings::restoreIconsOnDisplayChange)) return;
  // The screens are read here, on the main thread; the profiles are searched in the background.
  auto layout = Displays::getLayout();
  std::vector<std::string> preferred;
  if (auto active = delegate_->activeProfileName()) preferred.push_back(*active);
  if (auto name = config_.get(Settings::autoRestoreProfile); !name.empty()) preferred.push_back(name);
  platform::Dispatch::shared().global(platform::QoS::defaultQoS).async([weak = weak_from_this(), layout, preferred] {
    auto match = Profiles::profileForLayout(layout, preferred);
    if (!match) return;
    platform::Dispatch::shared().main().async([weak, name = *match] {
      // A switch in progress wins; this one is dropped, not queued.
      if (auto self = weak.lock())
        (void)self->start(SwitchRequest::unattended(name, RestoreTrigger::displayChange, true));
    });
  });
}

void SwitchCoordinator::cancelDisplayChangeRestore() {
  if (displayChangeTimer_) displayChangeTimer_->invalidate();
  displayChangeTimer_.reset();
}
