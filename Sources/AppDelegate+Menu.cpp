// The status menu: its model's inputs read from the controller, its action ids
// bound to the handlers, and the handlers that change settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "AppDelegate.h"
#include "AppSelectionWindow.h"
#include "LaunchAgent.h"
#include "LicenseText.h"
#include "MenuModel.h"
#include "Network.h"
#include "Notifier.h"
#include "Text.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "ProfileWidget.h"
#include "Profiles.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"

using Localization::text;
using platform::Menu;
using platform::MenuItem;

namespace {

// Where a menu action goes: the controller (reset when it ends) and the
// handler. Items refer to it by a plain pointer, which std::function keeps
// without allocating, so an item costs no allocation for its action. Targets
// outlive their controller (a menu may outlast it) and are never reused.
struct MenuTarget {
  std::weak_ptr<AppDelegate> owner;
  void (AppDelegate::*handler)(const MenuItem&) = nullptr;
};

std::mutex& menuTargetsLock() {
  static std::mutex lock;
  return lock;
}

std::deque<MenuTarget>& menuTargets() {
  static std::deque<MenuTarget> targets;
  return targets;
}

// The handler of each action id; ids not named here (lines of information,
// submenus) have no action.
struct MenuBinding {
  std::string_view identifier;
  void (AppDelegate::*handler)(const MenuItem&);
};

const MenuBinding menuBindings[] = {
    {MenuModel::action::restore, &AppDelegate::onRestore},
    {MenuModel::action::overwrite, &AppDelegate::onSaveExisting},
    {MenuModel::action::edit, &AppDelegate::onEditProfile},
    {MenuModel::action::remove, &AppDelegate::onDeleteProfile},
    {MenuModel::action::exportOne, &AppDelegate::onExportProfile},
    {MenuModel::action::setAutoProfile, &AppDelegate::onSetAutoProfile},
    {MenuModel::action::permission, &AppDelegate::onOpenPermissionSettings},
    {MenuModel::action::undo, &AppDelegate::onUndoSwitch},
    {MenuModel::action::help, &AppDelegate::onHelp},
    {MenuModel::action::about, &AppDelegate::onAbout},
    {MenuModel::action::quit, &AppDelegate::onQuit},
    {MenuModel::action::saveNew, &AppDelegate::onSaveNew},
    {MenuModel::action::visibility, &AppDelegate::onOpenVisibility},
    {MenuModel::action::appSelection, &AppDelegate::onOpenAppSelection},
    {MenuModel::action::widget, &AppDelegate::onToggleWidget},
    {MenuModel::action::widgetCompact, &AppDelegate::onToggleWidgetCompact},
    {MenuModel::action::autoRestore, &AppDelegate::onToggleAutoRestore},
    {MenuModel::action::autoRestoreIconsOnly, &AppDelegate::onToggleAutoRestoreIconsOnly},
    {MenuModel::action::setInterval, &AppDelegate::onSetInterval},
    {MenuModel::action::importProfile, &AppDelegate::onImportProfile},
    {MenuModel::action::configToggle, &AppDelegate::onToggleConfig},
    {MenuModel::action::undoSwitch, &AppDelegate::onToggleUndoSwitch},
    {MenuModel::action::displayChangeRestore, &AppDelegate::onToggleDisplayChangeRestore},
    {MenuModel::action::setLaunchDelay, &AppDelegate::onSetLaunchDelay},
    {MenuModel::action::startAtLogin, &AppDelegate::onToggleAutostart},
    {MenuModel::action::allowStartAtLogin, &AppDelegate::onOpenPermissionSettings},
    {MenuModel::action::hotkeys, &AppDelegate::onToggleHotkeys},
    {MenuModel::action::setHotkeyModifier, &AppDelegate::onSetHotkeyModifier},
    {MenuModel::action::autoSwitchEnabled, &AppDelegate::onToggleAutoSwitch},
    {MenuModel::action::addTimeRule, &AppDelegate::onAddTimeRule},
    {MenuModel::action::deleteRule, &AppDelegate::onDeleteAutoSwitchRule},
    {MenuModel::action::setLanguage, &AppDelegate::onSetLanguage},
    {MenuModel::action::checkUpdate, &AppDelegate::onCheckUpdate},
    {MenuModel::action::copyDiagnostics, &AppDelegate::onCopyDiagnostics},
};

}  // namespace

std::function<void(const MenuItem&)> AppDelegate::menuAction(void (AppDelegate::*handler)(const MenuItem&)) {
  // The last handler found comes first.
  const MenuTarget* target = nullptr;
  if (!menuTargets_.empty() && menuTargets_.back().first == handler) {
    target = static_cast<const MenuTarget*>(menuTargets_.back().second);
  } else {
    for (auto it = menuTargets_.begin(); it != menuTargets_.end(); ++it)
      if (it->first == handler) {
        std::iter_swap(it, std::prev(menuTargets_.end()));
        target = static_cast<const MenuTarget*>(menuTargets_.back().second);
        break;
      }
  }
  if (!target) {
    std::lock_guard lock(menuTargetsLock());
    target = &menuTargets().emplace_back(MenuTarget{weak_from_this(), handler});
    menuTargets_.emplace_back(handler, target);
  }
  return [target](const MenuItem& sender) {
    std::shared_ptr<AppDelegate> self;
    {
      std::lock_guard lock(menuTargetsLock());
      self = target->owner.lock();
    }
    if (self) ((*self).*(target->handler))(sender);
  };
}

void AppDelegate::releaseMenuTargets() {
  std::lock_guard lock(menuTargetsLock());
  for (const auto& [handler, stored] : menuTargets_)
    const_cast<MenuTarget*>(static_cast<const MenuTarget*>(stored))->owner.reset();
  menuTargets_.clear();
}

void AppDelegate::bindMenuAction(MenuItem& item, std::string_view& lastIdentifier,
                                 std::function<void(const MenuItem&)>& lastAction) {
  if (item.identifier != lastIdentifier) {
    const auto* binding = std::find_if(std::begin(menuBindings), std::end(menuBindings),
                                       [&](const MenuBinding& entry) { return entry.identifier == item.identifier; });
    if (binding == std::end(menuBindings)) return;
    lastIdentifier = binding->identifier;
    lastAction = menuAction(binding->handler);
  }
  item.action = lastAction;
}

MenuModel::Input AppDelegate::menuInput() const {
  MenuModel::Input input;
  input.profiles = shownProfiles_;
  input.profileListComplete = isProfileListComplete;
  input.activeProfile = activeProfile;
  input.busy = switches->isSwitchActive();
  input.missingPermission = missingPermission;
  input.undoableSwitch = switches->undoableSwitch();
  input.lastNotice = Notifier::lastNotice();
  input.hotkeysEnabled = config.get(Settings::hotkeysEnabled);
  input.hotkeySymbol = currentHotkeySymbol();
  input.hotkeyModifier = config.get(Settings::hotkeyModifier);
  input.undoSwitchEnabled = config.get(Settings::undoSwitchEnabled);
  input.autoRestoreEnabled = config.get(Settings::autoRestoreEnabled);
  input.autoRestoreIconsOnly = config.get(Settings::autoRestoreIconsOnly);
  input.intervalMinutes = config.get(Settings::autoRestoreIntervalMinutes);
  input.autoRestoreProfile = config.get(Settings::autoRestoreProfile);
  input.launchDelay = config.get(Settings::appLaunchDelay);
  input.launchDelayOptions = launchDelayOptions;
  input.autoSwitchEnabled = config.get(Settings::autoSwitchEnabled);
  input.autoSwitchRules = config.elements(Settings::autoSwitchRules);
  input.language = config.get(Settings::language);
  input.widgetShown = widget != nullptr;
  input.widgetCompact = config.get(Settings::widgetCompact);
  input.restoreOnLogin = config.get(Settings::restoreOnLogin);
  input.restoreOnWake = config.get(Settings::restoreOnWake);
  input.restoreWallpaper = config.get(Settings::restoreWallpaper);
  input.restoreApps = config.get(Settings::restoreApps);
  input.hideOtherApps = config.get(Settings::hideOtherApps);
  input.quitOtherApps = config.get(Settings::quitOtherApps);
  input.detailedLogging = config.get(Settings::detailedLogging);
  input.displayChangeRestore = config.get(Settings::restoreIconsOnDisplayChange);
  input.loginItemDisabled = loginItemDisabled;
  input.startAtLogin = platform::FileSystem::shared().fileExists(LaunchAgentManager::plistPath());
  return input;
}

void AppDelegate::buildMenu() {
  // Every language change rebuilds the menu; the platform names shortcut keys in it.
  platform::Application::shared().setInterfaceLanguage(text("de", "en"));
  // From the last listing: a profile file is never read on the main thread.
  // Shared, not copied: each profile costs only its own items.
  shownProfiles_ = Profiles::sharedCachedList();
  // The items of one submenu mostly share their id: the last one bound comes first.
  std::string_view lastIdentifier;
  std::function<void(const MenuItem&)> lastAction;
  auto menu = MenuModel::build(menuInput(), [&](MenuItem& item) { bindMenuAction(item, lastIdentifier, lastAction); });
  if (statusItem) statusItem->setMenu(menu);
  if (widget) widget->rebuild();
  refreshProfileList();
}

void AppDelegate::refreshProfileList() {
  if (isListingProfiles) {
    listAgain_ = true;
    return;
  }
  isListingProfiles = true;
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak = weak_from_this()] {
    // Big files that changed are read last, so the menu need not wait for them.
    constexpr std::int64_t quickReadLimit = 1 << 20;
    bool complete = true;
    auto listed = Profiles::sharedList(quickReadLimit, complete);
    if (!complete) {
      platform::Dispatch::shared().main().async([weak, listed] {
        auto self = weak.lock();
        if (!self) return;
        self->isProfileListComplete = false;
        if (*listed != *self->shownProfiles_) self->buildMenu();
      });
      listed = Profiles::sharedList(std::numeric_limits<std::int64_t>::max(), complete);
    }
    auto unreadable = Profiles::unreadableFiles();
    platform::Dispatch::shared().main().async([weak, listed = std::move(listed), unreadable = std::move(unreadable)] {
      auto self = weak.lock();
      if (!self) return;
      self->isListingProfiles = false;
      self->reportUnreadableProfiles(unreadable);
      const bool again = std::exchange(self->listAgain_, false);
      const bool wasComplete = std::exchange(self->isProfileListComplete, true);
      // A rebuild lists once more, which then finds nothing new.
      // The same list as shown is the usual answer, and costs no comparison.
      if ((listed != self->shownProfiles_ && *listed != *self->shownProfiles_) || !wasComplete) self->buildMenu();
      else if (again) self->refreshProfileList();
      self->automation->profileListCompleted();
    });
  });
}

void AppDelegate::reportUnreadableProfiles(const std::vector<std::string>& fileNames) {
  std::set<std::string> current(fileNames.begin(), fileNames.end());
  for (const auto& fileName : fileNames) {
    if (reportedUnreadable_.count(fileName)) continue;
    const std::string path = Paths::profilesDir() + "/" + fileName;
    platform::Log::shared().write(
        text("Kivora: Profil nicht lesbar, nicht aufgelistet: ", "Kivora: profile unreadable, not listed: ") + path);
    Notifier::notify(text("Profil nicht lesbar", "Profile unreadable"),
                     text("„" + fileName + "“ im Ordner ~/.harbend ist beschädigt oder kein Profil und fehlt im Menü.",
                          "“" + fileName +
                              "” in the folder ~/.harbend is damaged or no profile and is missing from "
                              "the menu."));
  }
  // A file that was mended and breaks again is reported again.
  reportedUnreadable_ = std::move(current);
}

// ---- Settings handlers ----

void AppDelegate::onToggleAutoRestore(const MenuItem&) {
  bool wasOn = config.get(Settings::autoRestoreEnabled);
  config.set(Settings::autoRestoreEnabled, !wasOn);
  config.save();
  if (wasOn) {
    switches->stopAutoRestore();
  } else {
    startAutoRestore();
  }
  buildMenu();
}

void AppDelegate::onToggleAutoRestoreIconsOnly(const MenuItem&) {
  config.set(Settings::autoRestoreIconsOnly, !config.get(Settings::autoRestoreIconsOnly));
  config.save();
  buildMenu();
}

void AppDelegate::onSetInterval(const MenuItem& sender) {
  const std::int64_t* minutes = sender.representedInteger();
  if (!minutes) return;
  config.set(Settings::autoRestoreIntervalMinutes, *minutes);
  config.save();
  if (config.get(Settings::autoRestoreEnabled)) startAutoRestore();
  buildMenu();
}

void AppDelegate::onSetAutoProfile(const MenuItem& sender) {
  const std::string* name = sender.representedString();
  if (!name) return;
  config.set(Settings::autoRestoreProfile, *name);
  config.save();
  if (!name->empty() && config.get(Settings::autoRestoreEnabled)) {
    startAutoRestore();
  } else if (name->empty()) {
    switches->stopAutoRestore();
  }
  buildMenu();
}

void AppDelegate::onSetLanguage(const MenuItem& sender) {
  const std::string* language = sender.representedString();
  if (!language) return;
  config.set(Settings::language, *language);
  config.save();
  Localization::current = Localization::fromSetting(*language);
  buildMenu();
}

void AppDelegate::onToggleAutostart(const MenuItem&) {
  // Switched off by the user in Login Items: only System Settings can turn it on.
  if (loginItemDisabled) {
    platform::Workspace::shared().openURL(Permissions::pane::loginItems);
    return;
  }
  auto error = LaunchAgentManager::isEnabled() ? LaunchAgentManager::disable() : LaunchAgentManager::enable();
  if (error)
    Notifier::notify(text("Autostart konnte nicht geändert werden", "Could not change start at login"), *error);
  buildMenu();
  refreshPermissions();
}

void AppDelegate::onToggleWidget(const MenuItem&) {
  if (widget) {
    // Closing calls back into widgetClosed, which records the hidden widget.
    auto closing = widget;
    if (closing->panel) {
      auto panel = closing->panel;
      panel->close();
    } else {
      widgetClosed();
    }
    return;
  }
  config.set(Settings::widgetVisible, true);
  config.save();
  showWidget();
  buildMenu();
}

void AppDelegate::onToggleWidgetCompact(const MenuItem&) {
  config.set(Settings::widgetCompact, !config.get(Settings::widgetCompact));
  config.save();
  if (widget) widget->rebuild();
  buildMenu();
}

void AppDelegate::onOpenVisibility(const MenuItem&) {
  if (visibilityWindow && visibilityWindow->window) visibilityWindow->window->close();
  visibilityWindow = std::make_shared<VisibilityWindow>(weak_from_this());
  visibilityWindow->show();
}

void AppDelegate::onOpenAppSelection(const MenuItem&) {
  if (appSelectionWindow && appSelectionWindow->window) appSelectionWindow->window->close();
  appSelectionWindow = std::make_shared<AppSelectionWindow>(weak_from_this());
  appSelectionWindow->show();
}

void AppDelegate::onToggleConfig(const MenuItem& sender) {
  const Settings::Setting<bool>* found =
      Settings::boolean(sender.representedString() ? *sender.representedString() : "");
  if (!found) return;
  const std::string key(found->key);
  bool value = config.get(*found);
  if (key == Settings::quitOtherApps.key && !value) {
    platform::Alert alert{
        text("Achtung: Datenverlust möglich", "Warning: possible data loss"),
        text("Wenn andere Apps beim Profilwechsel beendet werden, gehen ungespeicherte Inhalte (z. B. offene Texte "
             "oder Dokumente) in diesen Apps verloren.\n\nMöchtest du diese Option wirklich aktivieren?",
             "If other apps are quit when switching profiles, any unsaved content (e.g. open texts or documents) in "
             "those apps will be lost.\n\nDo you really want to enable this option?"),
        {text("Aktivieren", "Enable"), text("Abbrechen", "Cancel")},
        nullptr};
    int answer = inForeground([&] { return platform::Alerts::shared().runModal(alert); });
    if (answer != platform::Alerts::firstButton) {
      buildMenu();
      return;
    }
  }
  config.set(*found, !value);
  if (key == Settings::detailedLogging.key) SwitchLog::setDetailed(!value);
  if (!value) {
    if (key == Settings::quitOtherApps.key) config.set(Settings::hideOtherApps, false);
    if (key == Settings::hideOtherApps.key) config.set(Settings::quitOtherApps, false);
  }
  config.save();
  buildMenu();
}

void AppDelegate::onToggleUndoSwitch(const MenuItem&) {
  bool on = !config.get(Settings::undoSwitchEnabled);
  config.set(Settings::undoSwitchEnabled, on);
  config.save();
  // Undo turned off keeps no snapshot to come back to later.
  if (!on) switches->discardUndo();
  buildMenu();
}

void AppDelegate::onToggleDisplayChangeRestore(const MenuItem&) {
  bool on = !config.get(Settings::restoreIconsOnDisplayChange);
  config.set(Settings::restoreIconsOnDisplayChange, on);
  config.save();
  if (!on) switches->cancelDisplayChangeRestore();
  buildMenu();
}

void AppDelegate::onSetLaunchDelay(const MenuItem& sender) {
  const double* seconds = sender.representedDouble();
  if (!seconds) return;
  config.set(Settings::appLaunchDelay, *seconds);
  config.save();
  buildMenu();
}
