#pragma once

#include <memory>
#include <string>

#include "Permissions.h"
#include "Platform/Views.h"
#include "WelcomeDelegate.h"

// The first run's short welcome: what Kivora does, what macOS will ask for
// and why, a button that asks for control of the Finder, System Events and
// the running browsers now (and lists the Desktop folder, which asks for it),
// so the system's prompts come here and not in the middle of the first
// switch, and "Later". Main thread; the asking runs on a background queue.
class WelcomeWindow : public std::enable_shared_from_this<WelcomeWindow> {
 public:
  explicit WelcomeWindow(std::weak_ptr<WelcomeDelegate> app);
  WelcomeWindow(const WelcomeWindow&) = delete;
  WelcomeWindow& operator=(const WelcomeWindow&) = delete;

  std::weak_ptr<WelcomeDelegate> app;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::Button> askButton;
  std::shared_ptr<platform::Button> laterButton;
  std::shared_ptr<platform::Label> statusLabel;
  bool isAsking = false;

  void show();
  void onAsk();
  void onLater();
  // What the system answered, shown in the window; the menu hears it too.
  void asked(const Permissions::Facts& facts);
  // One line per application: allowed, not allowed, not running.
  static std::string answersText(const Permissions::Facts& facts);

  static std::string introText();
  static std::string asksText();

 private:
  void windowWillClose();
};
