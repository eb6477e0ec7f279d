#pragma once

// The switch coordinator: the one place a profile switch starts from. It owns
// the gate (one switch at a time), the busy state shown at the status item and
// the widget (the profile a switch goes to, the profiles being saved or
// edited), the restore queue, the undoable switch and its undo, the
// unattended restores (login, wake, the auto-restore timer) and the restore
// after a display change (its settle timer and tick).
//
// Main thread only, but for the gate, which any thread may ask, and the
// restore work, which runs on the serial queue "com.kivora.restore" and gets
// plain values. It reaches its owner only through `SwitchDelegate`.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Config.h"
#include "Network.h"
#include "OperationRunner.h"
#include "Profiles.h"
#include "SwitchDelegate.h"
#include "SwitchRequest.h"
#include "Platform/Dispatch.h"

// One profile switch at a time; safe from any thread.
class RestoreActivityGate {
 public:
  bool tryBegin();
  void end();
  bool isActive() const;

 private:
  mutable std::mutex lock;
  bool active = false;
};

class SwitchCoordinator : public std::enable_shared_from_this<SwitchCoordinator> {
 public:
  using ReportHandler = std::function<void(const OperationReport&)>;

  // `config` and `delegate` outlive the coordinator or `detach` is called first.
  SwitchCoordinator(const Config& config, SwitchDelegate& delegate);
  ~SwitchCoordinator();
  SwitchCoordinator(const SwitchCoordinator&) = delete;
  SwitchCoordinator& operator=(const SwitchCoordinator&) = delete;
  // The owner is going: work still under way ends without calling back.
  void detach();

  // The blocking work of a switch, run on the restore queue. Tests replace it
  // to control what a restore or undo reports.
  struct Pipeline {
    std::function<Profiles::RestoreResult(const RestoreJob& job)> restore;
    std::function<WiFiSwitch::Outcome(const JSON& settings, bool wifiOffByApp)> switchWiFi;
    std::function<Profiles::UndoCapture(const Profiles::UndoRequest& request)> captureUndo;
    std::function<Profiles::RestoreResult(const RestoreJob& job)> undo;
    // Right after a switch that took a snapshot: notes in it what the switch started.
    std::function<void()> recordSwitchLaunches;
  };
  Pipeline pipeline;

  // Starts a switch. False when another one is in progress (told to the user
  // when the request notifies); otherwise `finished` runs on the main thread
  // once it ended.
  [[nodiscard]] bool start(const SwitchRequest& request, ReportHandler finished = {});
  // Puts back what the last switch changed, as a manual switch would. False
  // without a snapshot or when another switch is in progress.
  [[nodiscard]] bool undo(ReportHandler finished = {});
  // What a refused switch tells the user.
  static OperationReport switchInProgress();
  // "Switching to 'Home' …" for the profile a switch goes to.
  static std::string switchingText(const std::string& name);

  RestoreActivityGate& gate() { return *gate_; }
  bool isSwitchActive() const { return gate_->isActive(); }
  // The profile a switch goes to, set and cleared with the gate.
  const std::optional<std::string>& switchingProfile() const { return switchingProfile_; }

  // The saves and edits under way, by profile name, for the busy state.
  void beginSaving(const std::string& name);
  void endSaving(const std::string& name);
  const std::vector<std::string>& savingProfiles() const { return savingProfiles_; }
  // Hands the busy state to the delegate's status item.
  void showActivity();

  // The switch the stored snapshot can undo; absent without one.
  const std::optional<Profiles::UndoInfo>& undoableSwitch() const { return undoableSwitch_; }
  // At launch: a snapshot left by an earlier run, read off the main thread on
  // the restore queue (so no switch started meanwhile is overtaken by it).
  void adoptUndo(Profiles::UndoInfo info);
  // Switches run on it one after another.
  platform::Queue& restoreQueue() { return *restoreQueue_; }
  // Undo turned off keeps no snapshot to come back to later.
  void discardUndo();

  // The unattended restores of the auto-restore profile.
  void restoreOnLogin();
  void startAutoRestore();
  void stopAutoRestore();
  bool isAutoRestoreScheduled() const { return autoRestoreTimer_ != nullptr; }
  void onSystemDidWake();

  // Icons back when the displays change: each change restarts the wait, and
  // once the screens have settled the profile made for them is restored.
  static constexpr double displaySettleSeconds = 2.0;
  void screensDidChange();
  void displayChangeTick();
  void cancelDisplayChangeRestore();
  bool isDisplayChangePending() const { return displayChangeTimer_ != nullptr; }

 private:
  // The gate, the restore queue and the completion shared by a switch and its undo.
  bool begin(const SwitchRequest& request, bool undoing, ReportHandler finished);
  RestoreJob jobFor(const SwitchRequest& request) const;
  // The auto-restore profile when it names a stored profile, else nothing.
  std::optional<std::string> storedAutoRestoreProfile() const;

  const Config& config_;
  SwitchDelegate* delegate_;
  const std::shared_ptr<platform::Queue> restoreQueue_;
  const std::shared_ptr<RestoreActivityGate> gate_ = std::make_shared<RestoreActivityGate>();
  std::optional<std::string> switchingProfile_;
  std::vector<std::string> savingProfiles_;
  std::optional<Profiles::UndoInfo> undoableSwitch_;
  std::shared_ptr<platform::Timer> autoRestoreTimer_;
  std::shared_ptr<platform::Timer> displayChangeTimer_;
};
