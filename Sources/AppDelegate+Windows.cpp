// The controller as the delegate of the widget and the dialogs: what they
// ask and what they hand over, forwarded to its own operations. Main thread.

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Dispatch.h"

using Localization::text;

Config& AppDelegate::configuration() { return config; }

bool AppDelegate::isProfileListRead() const { return isProfileListComplete; }

bool AppDelegate::isSwitchActive() const { return switches->isSwitchActive(); }

std::optional<std::string> AppDelegate::activeProfileName() const { return activeProfile; }

std::optional<std::string> AppDelegate::profileBeingSwitchedTo() const { return switches->switchingProfile(); }

std::string AppDelegate::switchingToolTip(const std::string& name) const { return switchingText(name); }

void AppDelegate::restoreProfile(const std::string& name) {
  (void)doRestore({.profile = name, .trigger = RestoreTrigger::manual});
}

void AppDelegate::saveNewProfile(const std::string& name, const Profiles::SaveOptions& options) {
  doSaveWithOptions(name, options, false);
}

void AppDelegate::applyProfileEdit(const std::string& oldName, const std::string& newName,
                                   const Profiles::SaveOptions& options) {
  doApplyEdit(oldName, newName, options);
}

void AppDelegate::applyIconVisibility(const std::vector<DesktopIcons::VisibilityWish>& wishes) {
  operations.run<DesktopIcons::Counts>(
      {"visibility", "", "Das Ändern der Sichtbarkeit", "Changing the visibility", {}},
      platform::Dispatch::shared().global(platform::QoS::defaultQoS),
      [applyVisibility = pipeline.applyVisibility, wishes] { return applyVisibility(wishes); },
      [](DesktopIcons::Counts& counts) {
        std::string message;
        if (counts.failed > 0)
          message = text(std::to_string(counts.failed) + " Icon(s) konnten nicht geändert werden.",
                         std::to_string(counts.failed) + " icon(s) could not be changed.");
        Notifier::notify(text("Sichtbarkeit geändert", "Visibility changed"), message);
      });
}

void AppDelegate::permissionsAnswered(const Permissions::Facts& facts) { permissionsChecked(facts); }
