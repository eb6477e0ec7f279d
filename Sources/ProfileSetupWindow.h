#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Network.h"
#include "Platform/Views.h"
#include "ProfileSetupDelegate.h"

namespace Profiles {
struct SaveOptions;
}

// The dialog that creates a profile or edits one: it collects and validates,
// then hands the options to its delegate's save or edit. Main thread only,
// apart from the background Wi-Fi query it starts; the edited profile is read
// before the dialog is made, off the main thread.
class ProfileSetupWindow : public std::enable_shared_from_this<ProfileSetupWindow> {
 public:
  // A check box bound to a settings key.
  struct Switch {
    std::string key;
    std::shared_ptr<platform::Button> button;
  };
  // A check box for one application.
  struct AppCheckbox {
    std::string name;
    std::shared_ptr<platform::Button> button;
  };

  ProfileSetupWindow(std::weak_ptr<ProfileSetupDelegate> app, std::optional<std::string> editName);
  ProfileSetupWindow(const ProfileSetupWindow&) = delete;
  ProfileSetupWindow& operator=(const ProfileSetupWindow&) = delete;

  std::weak_ptr<ProfileSetupDelegate> app;
  const std::optional<std::string> editName;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::TextField> nameField;
  std::shared_ptr<platform::TextField> emojiField;
  std::shared_ptr<platform::ComboBox> wifiCombo;
  std::shared_ptr<platform::PopUpButton> networkPopup;
  std::shared_ptr<platform::Button> wifiSwitchBox;
  std::vector<NetworkMode> networkModes;
  std::optional<std::string> connectedSSID;
  std::vector<Switch> optionSwitches;
  std::vector<Switch> systemSwitches;
  std::vector<AppCheckbox> appCheckboxes;
  std::vector<std::string> legacySystemKeys;

  // `stored`: the edited profile's document as read, an empty object when it
  // could not be read (every control then takes its fallback).
  void show(const JSON& stored = JSON::object());

  // A profile's own mode is always offered, even without the hardware for it.
  static std::vector<NetworkMode> availableNetworkModes(bool hasWiFi, bool hasEthernet, NetworkMode saved);
  static std::vector<std::string> wifiChoices(const std::optional<std::string>& current,
                                              const std::vector<std::string>& known, const std::string& saved);

  void updateNetworkControls();
  // Asks for the joined and the remembered networks off the main thread.
  void loadWiFiNetworks(const std::string& keeping);

  void onNetworkModeChanged();
  void onPickEmoji();
  void onSelectAllApps();
  void onCancel();
  void onCreate();
  void windowWillClose();

  // Why a typed name cannot be saved: the alert's message and information.
  struct NameProblem {
    std::string message, information;
  };
  // The typed name trimmed, present and of name characters; or why not.
  static std::optional<std::string> validName(const std::string& typed, NameProblem& problem);
  // The typed name's checks before a save: present, valid, not taken by another
  // profile (`editName`, when given, may keep its own name). The valid name, or why not.
  static std::optional<std::string> checkName(const std::string& typed, const std::optional<std::string>& editName,
                                              NameProblem& problem);
  // What the dialog starts with for a new profile: every capture option on, the
  // running apps (in `running` order) without the excluded ones, no system
  // state, no emoji, no network.
  static Profiles::SaveOptions newProfileOptions(const std::vector<std::string>& running,
                                                 const std::vector<std::string>& exclusions);

  // The pop-up's mode; an index outside the list means none.
  NetworkMode selectedMode() const;
  // The options as the controls stand now.
  Profiles::SaveOptions saveOptions() const;

 private:
  // The validation failure's alert, attached to the window while there is one.
  void showError(const std::string& message, const std::string& information);
  // Without the accessibility permission the windows cannot be read: offers
  // the settings pane (the dialog stays open) or saving without them.
  void askForWindowsPermission(const std::string& name);
  // Closes the dialog and hands the options to the delegate.
  void submit(const std::string& name);
};
