#pragma once

#include <optional>
#include <string>

class Config;

// What the profile widget asks of the controller that owns it, and tells it.
// Main thread only.
class ProfileWidgetDelegate {
 public:
  virtual ~ProfileWidgetDelegate() = default;

  // The settings the widget reads and writes: its form and its position.
  virtual Config& configuration() = 0;
  // False until a listing has read every profile file: no profiles yet may mean not read yet.
  virtual bool isProfileListRead() const = 0;
  // While a switch runs the buttons are disabled.
  virtual bool isSwitchActive() const = 0;
  virtual std::optional<std::string> activeProfileName() const = 0;
  virtual std::optional<std::string> profileBeingSwitchedTo() const = 0;
  // The tool tip of the button of the profile being switched to.
  virtual std::string switchingToolTip(const std::string& name) const = 0;

  // A button was clicked: a manual switch, as from the menu.
  virtual void restoreProfile(const std::string& name) = 0;
  // The panel closed; the widget is no longer wanted.
  virtual void widgetClosed() = 0;
};
