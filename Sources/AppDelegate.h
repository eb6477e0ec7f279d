#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Automation.h"
#include "Commands.h"
#include "Config.h"
#include "DesktopIcons.h"
#include "HotKeys.h"
#include "Network.h"
#include "OperationRunner.h"
#include "Permissions.h"
#include "Profiles.h"
#include "Shell.h"
#include "SwitchCoordinator.h"
#include "SwitchDelegate.h"
#include "SwitchRequest.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/Screens.h"
#include "Platform/StatusBar.h"
#include "Platform/Workspace.h"
#include "AppSelectionDelegate.h"
#include "ProfileSetupDelegate.h"
#include "ProfileWidgetDelegate.h"
#include "VisibilityDelegate.h"
#include "WelcomeDelegate.h"

namespace MenuModel {
struct Input;
}

class ProfileWidget;
class ProfileSetupWindow;
class VisibilityWindow;
class AppSelectionWindow;
class WelcomeWindow;

// The one controller: owns the configuration, the status item and its menu,
// the widget, the dialogs, the timers and the switch coordinator (the gate and
// the restore queue). Main thread only. Held by a shared_ptr so that timers,
// dialogs and background work can refer to it weakly. The widget and the
// dialogs know it only as their delegate (AppDelegate+Windows.cpp).
class AppDelegate : public std::enable_shared_from_this<AppDelegate>,
                    public ProfileWidgetDelegate,
                    public ProfileSetupDelegate,
                    public VisibilityDelegate,
                    public AppSelectionDelegate,
                    public WelcomeDelegate,
                    public SwitchDelegate,
                    private AutomationDelegate,
                    private HotKeysDelegate {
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
  // Every switch starts there; it holds the gate, the busy state, undo and the unattended restores.
  const std::shared_ptr<SwitchCoordinator> switches;
  std::string githubRepo = "kivora/kivora";
  const std::vector<double> launchDelayOptions{0, 0.5, 1, 1.5, 2, 3, 5};
  // The rules, the auto-switch timer and the cable watch; the global shortcuts.
  const std::shared_ptr<Automation> automation;
  const std::shared_ptr<HotKeys> hotKeys;
  bool isTerminating = false;
  // Why the command line cannot reach this app, told once at launch; absent when it can.
  std::optional<std::string> commandsUnavailable;
  // Every save, edit, import, export, visibility change, diagnostics and every
  // read of profiles the user waits for runs through it.
  OperationRunner operations;
  // The launch's read of the undo snapshot has not come back yet.
  bool isReadingUndoInfo = false;

  struct DiagnosticsInput;
  // The blocking work the controller hands to background queues but the
  // switch's (`switches->pipeline`). Tests replace it to control what a save
  // or edit reports.
  struct Pipeline {
    // Gets the screens' arrangement read on the main thread before the work started.
    std::function<Profiles::SaveResult(const std::string& name, const std::vector<std::string>& exclusions,
                                       const Profiles::SaveOptions& options, bool overwrite,
                                       const std::vector<Displays::Frame>& displayLayout)>
        save;
    std::function<std::optional<std::string>(const std::string& oldName, const std::string& newName,
                                             const Profiles::SaveOptions& options)>
        applyEdit;
    std::function<Profiles::Notice(const std::string& path)> importProfile = Profiles::importProfile;
    std::function<Profiles::Notice(const std::string& source, const std::string& destination, const std::string& name)>
        exportProfile = Profiles::exportProfile;
    std::function<DesktopIcons::Counts(const std::vector<DesktopIcons::VisibilityWish>& wishes)> applyVisibility =
        DesktopIcons::applyVisibility;
    std::function<std::string(const DiagnosticsInput& input)> diagnostics = diagnosticsText;
    // The edited profile for the setup dialog, read before the dialog opens.
    std::function<std::optional<JSON>(const std::string& name)> loadProfile = Profiles::load;
    // The reads of profile files, all made off the main thread.
    std::function<std::vector<Profiles::Summary>()> listProfiles = [] { return Profiles::list(); };
    std::function<Profiles::SaveOptions(const std::string& name)> storedSaveOptions = saveOptionsFromStoredProfile;
    std::function<std::optional<Profiles::UndoInfo>()> undoInfo = Profiles::undoInfo;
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
  void widgetClosed() override;
  static std::optional<platform::Image> loadStatusIcon();

  // How a switch or a save ended, for whoever started it: the title and text
  // of its notification (sent or not).
  using Report = OperationReport;
  using ReportHandler = std::function<void(const Report&)>;

  // Restore orchestration, in `switches`. Returns false when another switch
  // is in progress; otherwise `finished` runs on the main thread once the
  // switch ended.
  [[nodiscard]] bool doRestore(const SwitchRequest& request, ReportHandler finished = {});
  // What a refused switch tells the user.
  [[nodiscard]] static Report switchInProgress();
  void onRestore(const platform::MenuItem& sender);
  // Puts back what the last switch changed, as a manual switch would.
  // Returns false without a snapshot or when another switch is in progress.
  [[nodiscard]] bool doUndoSwitch(ReportHandler finished = {});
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
  // The one-click overwrite: saves `name` again with the options it was stored
  // with, read in the background as part of the save.
  void doSaveExisting(const std::string& name, const ReportHandler& finished = {});
  void doApplyEdit(const std::string& oldName, const std::string& newName, const Profiles::SaveOptions& options);
  void onDeleteProfile(const platform::MenuItem& sender);
  void removeReferences(const std::string& toDeletedProfile);
  // The save options of a stored profile, for a one-click overwrite. Reads
  // the profile: call it off the main thread.
  [[nodiscard]] static Profiles::SaveOptions saveOptionsFromStoredProfile(const std::string& name);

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
  // The answer to "list" for profiles listed in the background.
  [[nodiscard]] static std::string profileListing(const std::vector<Profiles::Summary>& profiles,
                                                  const std::optional<std::string>& activeProfile, bool json);
  [[nodiscard]] std::string statusReport(bool json) const;

  // Status menu. Built from the last profile listing; each build starts a
  // listing in the background, which rebuilds the menu when it finds a change.
  void buildMenu();
  // What the menu shows now, for MenuModel::build.
  MenuModel::Input menuInput() const;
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

  // The windows' delegates (AppDelegate+Windows.cpp): each forwards to the operations above.
  Config& configuration() override;
  bool isProfileListRead() const override;
  bool isSwitchActive() const override;
  std::optional<std::string> activeProfileName() const override;
  std::optional<std::string> profileBeingSwitchedTo() const override;
  std::string switchingToolTip(const std::string& name) const override;
  void restoreProfile(const std::string& name) override;
  void saveNewProfile(const std::string& name, const Profiles::SaveOptions& options) override;
  void applyProfileEdit(const std::string& oldName, const std::string& newName,
                        const Profiles::SaveOptions& options) override;
  void applyIconVisibility(const std::vector<DesktopIcons::VisibilityWish>& wishes) override;
  void permissionsAnswered(const Permissions::Facts& facts) override;

  // The switch log and the diagnostics (AppDelegate+Diagnostics.cpp).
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

  // Entry points into `automation` and `hotKeys` (AppDelegate+Automation.cpp).
  std::optional<std::string> handleWiFiSwitch(WiFiSwitch::Outcome outcome);
  void startWiFiFailoverWatch();
  void wifiFailoverTick();
  void startAutoSwitch();
  void autoSwitchTick();
  void onToggleAutoSwitch(const platform::MenuItem& sender);
  void onAddTimeRule(const platform::MenuItem& sender);
  void onDeleteAutoSwitchRule(const platform::MenuItem& sender);
  std::optional<std::string> promptText(const std::string& title, const std::string& message,
                                        const std::string& defaultText);
  std::optional<std::string> pickProfileName();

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
  // AutomationDelegate and HotKeysDelegate.
  bool startRuleSwitch(const std::string& name) override;
  void startShortcutSwitch(const std::string& name) override;
  std::shared_ptr<const std::vector<Profiles::Summary>> completeProfileList() const override;

  // A save with `options`, or with the stored profile's own when absent.
  void startSave(const std::string& name, std::optional<Profiles::SaveOptions> options, bool overwrite,
                 const ReportHandler& finished);
  // A snapshot left by an earlier run, read on the restore queue ahead of any switch.
  void readUndoInfo();
  // Lists the profiles in the background, then hands them to `then` on the main thread.
  void withProfileList(const std::string& name, std::function<void(const std::vector<Profiles::Summary>&)> then,
                       ReportHandler failed);
  // perform() for a restore or save once the profiles are listed; `name` is valid.
  void performListed(const Commands::Request& request, const std::string& name,
                     const std::vector<Profiles::Summary>& profiles,
                     const std::function<void(const Commands::Reply&)>& done, bool fromURL);
  // What the switch coordinator asks of the controller (activeProfileName above serves it too).
  void markActiveProfile(std::optional<std::string> name) override { activeProfile = std::move(name); }
  void switchStateChanged() override { buildMenu(); }
  void showBusy(const std::string& toolTip) override;
  void wifiSwitchStarting() override { automation->wifiSwitchStarted(); }
  std::optional<std::string> wifiSwitched(WiFiSwitch::Outcome outcome) override { return handleWiFiSwitch(outcome); }
  void permissionsMayHaveChanged() override { refreshPermissions(); }
  // Runs `body` with the app in the foreground as a regular app, then back to accessory.
  template <class Body>
  static auto inForeground(Body body);
  // The action that calls `handler` on this controller while it lives.
  std::function<void(const platform::MenuItem&)> menuAction(void (AppDelegate::*handler)(const platform::MenuItem&));
  // Gives the item its handler's action when its action id has one; the last
  // id bound and its action are kept for the next item.
  void bindMenuAction(platform::MenuItem& item, std::string_view& lastIdentifier,
                      std::function<void(const platform::MenuItem&)>& lastAction);
  // The targets menuAction made for this controller, by handler; released when it ends.
  std::vector<std::pair<void (AppDelegate::*)(const platform::MenuItem&), const void*>> menuTargets_;
  void releaseMenuTargets();
  std::optional<platform::Workspace::ObserverToken> wakeObserver_;
  std::shared_ptr<const std::vector<Profiles::Summary>> shownProfiles_ =
      std::make_shared<const std::vector<Profiles::Summary>>();
  bool listAgain_ = false;
  std::set<std::string> reportedUnreadable_;
  std::optional<platform::Screens::ObserverToken> screensObserver_;
  // Counts the setup dialog's openings: a profile read for an earlier one opens nothing.
  std::uint64_t setupOpenings_ = 0;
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
