#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "Config.h"
#include "DesktopIcons.h"
#include "Network.h"
#include "OperationRunner.h"
#include "Permissions.h"
#include "Profiles.h"
#include "Shell.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/Screens.h"
#include "Platform/StatusBar.h"
#include "Platform/Workspace.h"

class ProfileWidget;
class ProfileSetupWindow;
class VisibilityWindow;
class AppSelectionWindow;
class WelcomeWindow;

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

// Why a restore was started; decides what the restore may change.
// `displayChange`: the screens were rearranged (icons only, unattended).
enum class RestoreTrigger { manual, autoSwitch, timer, wake, login, displayChange };

// The one controller: owns the configuration, the status item and its menu,
// the widget, the dialogs, the timers and the restore queue. Main thread only,
// except `restoreActivity` and `restoreQueue`. Held by a shared_ptr so that
// timers, dialogs and background work can refer to it weakly.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  Config config;
  std::shared_ptr<platform::StatusItem> statusItem;
  std::optional<std::string> activeProfile;
  std::shared_ptr<ProfileWidget> widget;
  std::shared_ptr<ProfileSetupWindow> setupWindow;
  std::shared_ptr<VisibilityWindow> visibilityWindow;
  std::shared_ptr<AppSelectionWindow> appSelectionWindow;
  std::shared_ptr<platform::Timer> autoRestoreTimer;
  const std::shared_ptr<platform::Queue> restoreQueue;
  const std::shared_ptr<RestoreActivityGate> restoreActivity = std::make_shared<RestoreActivityGate>();
  std::string githubRepo = "kivora/kivora";
  const std::vector<double> launchDelayOptions{0, 0.5, 1, 1.5, 2, 3, 5};
  std::optional<platform::Events::MonitorToken> hotkeyMonitor;
  std::shared_ptr<platform::Timer> autoSwitchTimer;
  std::optional<std::string> lastAutoSwitch;
  bool isAutoSwitchCheckRunning = false;
  std::shared_ptr<platform::Timer> wifiFailoverTimer;
  bool isWiFiFailoverCheckRunning = false;
  int wifiFailoverMissedChecks = 0;
  // The user was told once that Wi-Fi rules cannot match without the location permission.
  bool isLocationDenialExplained = false;
  // Bumped by every Wi-Fi switch; a cable check acts only if none happened while it ran.
  std::uint64_t wifiSwitchGeneration = 0;
  bool isTerminating = false;
  // Why the command line cannot reach this app, told once at launch; absent when it can.
  std::optional<std::string> commandsUnavailable;
  // The switch the stored snapshot can undo; absent without one.
  std::optional<Profiles::UndoInfo> undoableSwitch;
  // Waits for the screens to settle after a change.
  std::shared_ptr<platform::Timer> displayChangeTimer;
  static constexpr double displaySettleSeconds = 2.0;
  // What the app is busy with, shown at the status item and the widget: the
  // profile a switch goes to (set and cleared with the gate) and the profiles
  // being saved or edited.
  std::optional<std::string> switchingProfile;
  std::vector<std::string> savingProfiles;
  // Every save, edit, import, export, visibility change and diagnostics runs through it.
  OperationRunner operations;

  struct DiagnosticsInput;
  // The blocking work the controller hands to background queues. Tests
  // replace it to control what a restore, save or edit reports.
  struct Pipeline {
    // Both get the screens' arrangement read on the main thread before the work started.
    std::function<Profiles::RestoreResult(const std::string& name, bool includeWallpaper, bool includeApps,
                                          bool hideOthers, bool quitOthers, double launchDelay, bool iconsOnly,
                                          const std::vector<Displays::Frame>& displayLayout)>
        restore;
    std::function<Profiles::SaveResult(const std::string& name, const std::vector<std::string>& exclusions,
                                       const Profiles::SaveOptions& options, bool overwrite,
                                       const std::vector<Displays::Frame>& displayLayout)>
        save;
    std::function<std::optional<std::string>(const std::string& oldName, const std::string& newName,
                                             const Profiles::SaveOptions& options)>
        applyEdit;
    std::function<WiFiSwitch::Outcome(const JSON& settings, bool wifiOffByApp)> switchWiFi;
    std::function<Profiles::UndoCapture(const Profiles::UndoRequest& request)> captureUndo;
    std::function<Profiles::RestoreResult(bool includeWallpaper, bool includeApps, bool hideOthers, bool quitOthers,
                                          double launchDelay, const std::vector<Displays::Frame>& displayLayout)>
        undo;
    // Right after a switch that took a snapshot: notes in it what the switch started.
    std::function<void()> recordSwitchLaunches;
    std::function<Profiles::Notice(const std::string& path)> importProfile = Profiles::importProfile;
    std::function<Profiles::Notice(const std::string& source, const std::string& destination,
                                   const std::string& name)>
        exportProfile = Profiles::exportProfile;
    std::function<DesktopIcons::Counts(const std::vector<DesktopIcons::VisibilityWish>& wishes)> applyVisibility =
        DesktopIcons::applyVisibility;
    std::function<std::string(const DiagnosticsInput& input)> diagnostics = diagnosticsText;
  };
  Pipeline pipeline;

  // Launch, termination and the unattended restores.
  void applicationDidFinishLaunching();
  void applicationWillTerminate();
  void onQuit(const platform::MenuItem& sender);
  void restoreOnLogin();
  void startAutoRestore();
  void onSystemDidWake();
  void showWidget();
  void widgetClosed();
  static std::optional<platform::Image> loadStatusIcon();

  // How a switch or a save ended, for whoever started it: the title and text
  // of its notification (sent or not).
  using Report = OperationReport;
  using ReportHandler = std::function<void(const Report&)>;

  // Restore orchestration. Returns false when another switch is in progress;
  // otherwise `finished` runs on the main thread once the switch ended.
  bool doRestore(const std::string& name, RestoreTrigger trigger, bool notify, bool markActive, bool iconsOnly,
                 ReportHandler finished = {});
  // What a refused switch tells the user.
  static Report switchInProgress();
  void onRestore(const platform::MenuItem& sender);
  // Puts back what the last switch changed, as a manual switch would.
  // Returns false without a snapshot or when another switch is in progress.
  bool doUndoSwitch(ReportHandler finished = {});
  void onUndoSwitch(const platform::MenuItem& sender);

  // Icons back when the displays change: each change restarts the wait, and
  // once the screens have settled the profile made for them is restored.
  void screensDidChange();
  void displayChangeTick();

  // Save, edit and delete orchestration.
  void openSetupWindow(const std::optional<std::string>& editName);
  void onSaveNew(const platform::MenuItem& sender);
  void onEditProfile(const platform::MenuItem& sender);
  void onSaveExisting(const platform::MenuItem& sender);
  void doSaveWithOptions(const std::string& name, const Profiles::SaveOptions& options, bool overwrite,
                         const ReportHandler& finished = {});
  void doApplyEdit(const std::string& oldName, const std::string& newName, const Profiles::SaveOptions& options);
  void onDeleteProfile(const platform::MenuItem& sender);
  void removeReferences(const std::string& toDeletedProfile);
  // The save options of a stored profile, for a one-click overwrite.
  static Profiles::SaveOptions saveOptionsFromStoredProfile(const std::string& name);

  // The busy state of the status item: its animation and the tool tip of what runs.
  void showActivity();
  // "Switching to 'Home' …" for the profile a switch goes to.
  static std::string switchingText(const std::string& name);

  // Commands of the kivora program and kivora:// URLs (AppDelegate+Commands.cpp).
  // `reply` gets the answer line once the command is done.
  void onCommand(const std::string& line, std::function<void(const std::string&)> reply);
  // `fromURL`: the request came as a kivora:// URL, which any page or app can
  // open, so overwriting a stored profile is confirmed first.
  void perform(const Commands::Request& request, const std::function<void(const Commands::Reply&)>& done,
               bool fromURL = false);
  // The overwrite alert: true when the user chose to replace the stored profile.
  bool confirmOverwrite(const std::string& name);
  void onOpenURL(const std::string& url);
  // Takes the URLs the system hands to the app.
  void listenForURLs();
  std::string profileListing(bool json) const;
  std::string statusReport(bool json) const;

  // Status menu. Built from the last profile listing; each build starts a
  // listing in the background, which rebuilds the menu when it finds a change.
  void buildMenu();
  void refreshProfileList();
  // Logs and tells the user once about each file the listing could not read.
  void reportUnreadableProfiles(const std::vector<std::string>& fileNames);
  bool isListingProfiles = false;
  // The last listing read every profile file: until then the menu's numbers,
  // the shortcuts and the network rules would work on a list with gaps.
  bool isProfileListComplete = false;
  void onToggleAutoRestore(const platform::MenuItem& sender);
  void onToggleAutoRestoreIconsOnly(const platform::MenuItem& sender);
  void onSetInterval(const platform::MenuItem& sender);
  void onSetAutoProfile(const platform::MenuItem& sender);
  void onSetLanguage(const platform::MenuItem& sender);
  void onToggleAutostart(const platform::MenuItem& sender);
  void onToggleWidget(const platform::MenuItem& sender);
  void onToggleWidgetCompact(const platform::MenuItem& sender);
  void onOpenVisibility(const platform::MenuItem& sender);
  void onOpenAppSelection(const platform::MenuItem& sender);
  void onToggleConfig(const platform::MenuItem& sender);
  void onSetLaunchDelay(const platform::MenuItem& sender);
  void onToggleUndoSwitch(const platform::MenuItem& sender);
  void onToggleDisplayChangeRestore(const platform::MenuItem& sender);

  // The switch log and the diagnostics (AppDelegate+Diagnostics.cpp).
  static std::string triggerName(RestoreTrigger trigger);
  // The notification's added sentences: the causes of the failures, once each.
  static std::string causeLines(const std::vector<Shell::Failure>& failures);
  void onCopyDiagnostics(const platform::MenuItem& sender);
  // The report "Copy diagnostics …" puts on the clipboard. Reads files: call it off the main thread.
  struct DiagnosticsInput {
    std::vector<Displays::Frame> screens;
    bool accessibility = false;
    std::string location, notifications;
    JSON config;
  };
  static std::string diagnosticsText(const DiagnosticsInput& input);
  DiagnosticsInput diagnosticsInput() const;

  // Import and export.
  static void logNotice(const std::string& kind, const std::string& profile, const std::string& file,
                        const Profiles::Notice& notice);
  void onImportProfile(const platform::MenuItem& sender);
  void onExportProfile(const platform::MenuItem& sender);

  // About, help and licence.
  void onHelp(const platform::MenuItem& sender);
  void onAbout(const platform::MenuItem& sender);
  void showMITLicense();

  // Update check.
  void onCheckUpdate(const platform::MenuItem& sender);

  // Wi-Fi switching and the cable watch (AppDelegate+Automation.cpp).
  std::optional<std::string> handleWiFiSwitch(WiFiSwitch::Outcome outcome);
  void setWiFiOffByApp(bool value);
  void startWiFiFailoverWatch();
  void wifiFailoverTick();

  // Auto switch (AppDelegate+Automation.cpp).
  void startAutoSwitch();
  void autoSwitchTick();
  // Rules or profiles need the Wi-Fi name: asks for the location permission
  // while undecided and explains a refusal once.
  void requireLocationPermission();
  static bool timeInRange(const std::string& range, int nowMinutes);
  static std::optional<std::string> timeRuleTarget(const std::vector<JSON>& rules, int nowMinutes);
  static std::optional<std::string> networkTarget(const std::optional<std::string>& ssid, bool ethernetConnected,
                                                  const std::vector<NetworkAssignment>& profiles,
                                                  const std::vector<JSON>& rules);
  void onToggleAutoSwitch(const platform::MenuItem& sender);
  void onAddTimeRule(const platform::MenuItem& sender);
  void onDeleteAutoSwitchRule(const platform::MenuItem& sender);
  std::optional<std::string> promptText(const std::string& title, const std::string& message,
                                        const std::string& defaultText);
  std::optional<std::string> pickProfileName();

  // Global shortcuts (AppDelegate+Automation.cpp).
  static const std::map<std::uint16_t, int>& digitKeycodes();
  std::string currentHotkeySymbol() const;
  void startHotkeys();
  void stopHotkeys();
  void onToggleHotkeys(const platform::MenuItem& sender);
  void onSetHotkeyModifier(const platform::MenuItem& sender);
  // First run and missing permissions (AppDelegate+FirstRun.cpp).
  // The welcome, once, at a launch without profiles ("welcome_shown" remembers it).
  std::shared_ptr<WelcomeWindow> welcomeWindow;
  void showWelcomeIfFirstRun();
  void showWelcome();
  // Asks the system in the background what is missing; the menu then names it.
  void refreshPermissions();
  void permissionsChecked(const Permissions::Facts& facts);
  void onOpenPermissionSettings(const platform::MenuItem& sender);
  std::optional<Permissions::Missing> missingPermission;
  bool loginItemDisabled = false;
  bool isCheckingPermissions = false;
  bool isPermissionCheckWanted = false;  // asked for while one ran: one more follows

 private:
  // The gate, the restore queue and the completion shared by a switch and its undo.
  bool beginSwitch(const std::string& name, RestoreTrigger trigger, bool notify, bool markActive, bool iconsOnly,
                   bool undoing, ReportHandler finished);
  // Runs `body` with the app in the foreground as a regular app, then back to accessory.
  template <class Body>
  static auto inForeground(Body body);
  platform::MenuItem actionItem(std::string title, void (AppDelegate::*handler)(const platform::MenuItem&));
  // The targets actionItem made for this controller, by handler; released when it ends.
  std::vector<std::pair<void (AppDelegate::*)(const platform::MenuItem&), const void*>> menuTargets_;
  void releaseMenuTargets();
  std::optional<platform::Workspace::ObserverToken> wakeObserver_;
  std::shared_ptr<const std::vector<Profiles::Summary>> shownProfiles_ = std::make_shared<const std::vector<Profiles::Summary>>();
  bool listAgain_ = false;
  bool autoSwitchAfterListing_ = false;
  std::set<std::string> reportedUnreadable_;
  std::optional<platform::Screens::ObserverToken> screensObserver_;
};

#include "Platform/Application.h"

// Alerts and panels of an accessory app: come to the front as a regular app
// for their duration, then go back.
template <class Body>
auto AppDelegate::inForeground(Body body) {
  auto& application = platform::Application::shared();
  application.setActivationPolicy(platform::ActivationPolicy::regular);
  application.activate(true);
  struct BackToAccessory {
    ~BackToAccessory() { platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory); }
  } restore;
  return body();
}
