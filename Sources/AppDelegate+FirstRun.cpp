// The first run's welcome and the status menu's line for what is missing.

#include <utility>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/Workspace.h"
#include "Profiles.h"
#include "WelcomeWindow.h"

void AppDelegate::showWelcomeIfFirstRun() {
  if (config.get(Settings::welcomeShown)) return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // Profile files are never read on the main thread.
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak] {
    bool none = false;
    try {
      none = Profiles::list().empty();
    } catch (...) {
      none = false;  // a folder that cannot be listed is no first run
    }
    platform::Dispatch::shared().main().async([weak, none] {
      auto self = weak.lock();
      if (!self || !none || self->config.get(Settings::welcomeShown)) return;
      self->showWelcome();
    });
  });
}

void AppDelegate::showWelcome() {
  config.set(Settings::welcomeShown, true);
  config.save();
  if (welcomeWindow && welcomeWindow->window) welcomeWindow->window->close();
  welcomeWindow = std::make_shared<WelcomeWindow>(weak_from_this());
  welcomeWindow->show();
}

void AppDelegate::refreshPermissions() {
  if (isCheckingPermissions) {
    isPermissionCheckWanted = true;
    return;
  }
  isCheckingPermissions = true;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  platform::Dispatch::shared().global(platform::QoS::utility).async([weak] {
    Permissions::Facts facts;
    try {
      facts = Permissions::gather(false);
    } catch (...) {
      // nothing known is nothing to show
    }
    platform::Dispatch::shared().main().async([weak, facts] {
      auto self = weak.lock();
      if (!self) return;
      self->isCheckingPermissions = false;
      self->permissionsChecked(facts);
      if (std::exchange(self->isPermissionCheckWanted, false)) self->refreshPermissions();
    });
  });
}

void AppDelegate::permissionsChecked(const Permissions::Facts& facts) {
  // Accessibility counts only while the shortcuts, which need it, are on.
  bool accessibilityMissing = false;
  if (config.get(Settings::hotkeysEnabled))
    if (auto* accessibility = platform::Accessibility::installed())
      accessibilityMissing = !accessibility->isProcessTrusted(false);
  auto missing = Permissions::firstMissing(facts, accessibilityMissing);
  if (missing == missingPermission && facts.loginItemDisabled == loginItemDisabled) return;
  missingPermission = std::move(missing);
  loginItemDisabled = facts.loginItemDisabled;
  buildMenu();
}

void AppDelegate::onOpenPermissionSettings(const platform::MenuItem& sender) {
  const std::string* pane = sender.representedString();
  if (!pane) return;
  platform::Workspace::shared().openURL(*pane);
}
