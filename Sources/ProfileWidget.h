#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Views.h"
#include "ProfileWidgetDelegate.h"

// The widget's drag strip: a mouse-down on it drags the panel.
class WidgetDragHandle : public platform::View {
 public:
  explicit WidgetDragHandle(platform::Rect frame) : View(frame) { setDragsWindow(true); }
};

// A floating panel with one button per profile; a click switches to that
// profile as the menu does. Main thread only.
class ProfileWidget : public std::enable_shared_from_this<ProfileWidget> {
 public:
  // Delayed work that runs at most once and can be called off.
  struct PendingWork {
    std::function<void()> body;
    bool finished = false;
    bool isPending() const { return !finished; }
    void run() {
      if (finished) return;
      finished = true;
      body();
    }
    void cancel() { finished = true; }
  };

  explicit ProfileWidget(std::weak_ptr<ProfileWidgetDelegate> app);
  ProfileWidget(const ProfileWidget&) = delete;
  ProfileWidget& operator=(const ProfileWidget&) = delete;

  std::weak_ptr<ProfileWidgetDelegate> app;
  std::shared_ptr<platform::Window> panel;
  // Button order; a button's tag is its index here.
  std::vector<std::string> profileNames;
  std::shared_ptr<PendingWork> savePositionWork;

  // Creates the panel on first use, then lays out one button per profile.
  void rebuild();
  void onProfileButton(const platform::Control& sender);
  // Saves the position 0.5 s after the last move.
  void windowDidMove();
  // Runs a pending position save first, so a drag just before closing counts.
  void windowWillClose();

  // True when some screen shows at least a 40 × 20 point piece of the rectangle.
  static bool isVisible(platform::Point origin, platform::Size size, const std::vector<platform::Rect>& screens);

 private:
  void createPanel(platform::Size size);
};
