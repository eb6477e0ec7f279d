#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Events.h"
#include "Platform/HandlerRegistry.h"
#include "Platform/StatusBar.h"
#include "Platform/Views.h"

namespace headless {

class HeadlessApplication final : public platform::Application {
 public:
  void setActivationPolicy(platform::ActivationPolicy policy) override;
  platform::ActivationPolicy activationPolicy() const override { return policy_; }
  void activate(bool ignoringOtherApps) override;
  void setWillTerminateHandler(std::function<void()> handler) override { willTerminate_ = std::move(handler); }
  void terminate() override;
  void orderFrontCharacterPalette() override { ++paletteOpenings; }
  void setInterfaceLanguage(const std::string& code) override { interfaceLanguage = code; }
  void windowDidShow(platform::Window& window) override;
  void windowDidChange(platform::Window&) override {}
  void windowDidClose(platform::Window& window) override;

  // Test side.
  std::vector<platform::ActivationPolicy> policyChanges;
  int activations = 0;
  int paletteOpenings = 0;
  std::string interfaceLanguage;
  bool terminated = false;
  // The windows on screen, in the order they appeared.
  std::vector<platform::Window*> windows() const { return windows_; }
  // The frontmost window whose title is `title`.
  platform::Window* window(const std::string& title) const;

 private:
  platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
  std::function<void()> willTerminate_;
  std::vector<platform::Window*> windows_;
};

class HeadlessStatusBar final : public platform::StatusBar {
 public:
  std::shared_ptr<platform::StatusItem> statusItem(double length) override;
  void itemDidChange(platform::StatusItem&) override { ++changes; }
  void showMessage(const std::string& title, const std::string& body) override {
    if (!items_.empty()) messages.push_back({title, body});
  }

  // Test side.
  std::shared_ptr<platform::StatusItem> item() const { return items_.empty() ? nullptr : items_.back(); }
  int changes = 0;
  // The messages shown at the item, as (title, body).
  std::vector<std::pair<std::string, std::string>> messages;

 private:
  std::vector<std::shared_ptr<platform::StatusItem>> items_;
};

// An item's action id with its represented value, as paths name it: "quit",
// "restore=Home", "interval.set=60", "launchDelay.set=0.5"; "---" for a separator.
std::string menuKey(const platform::MenuItem& item);
// Finds an item by its action ids from the top level down, never by its title
// ({"settings", "interval", "interval.set=60"}). A step without "=" takes the
// first item with that id; with one, the item whose key it is.
const platform::MenuItem* findMenuItem(const platform::Menu& menu, const std::vector<std::string>& path);
// Clicks it as a user would: false when it is missing, disabled or has no action.
bool clickMenuItem(const platform::Menu& menu, const std::vector<std::string>& path);
// The titles of a menu level, separators as "---".
std::vector<std::string> menuTitles(const platform::Menu& menu);
// The keys of a menu level (see menuKey).
std::vector<std::string> menuKeys(const platform::Menu& menu);

// Shown alerts are recorded; answers come from a queue (the first button when it is empty).
class HeadlessAlerts final : public platform::Alerts {
 public:
  int runModal(const platform::Alert& alert) override;
  void beginSheet(const platform::Alert& alert, platform::Window& window, std::function<void(int)> completion) override;
  std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options) override;
  std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options) override;

  // Test side.
  void answerNext(int response) { answers_.push_back(response); }
  // Runs before an alert is answered, so a test can fill in its accessory view.
  std::function<void(const platform::Alert&)> beforeAnswer;
  void choosePath(std::optional<std::string> path) { panelAnswers_.push_back(std::move(path)); }
  struct Shown {
    platform::Alert alert;
    bool asSheet = false;
  };
  std::vector<Shown> shown;
  std::vector<platform::OpenPanelOptions> openPanels;
  std::vector<platform::SavePanelOptions> savePanels;

 private:
  int nextAnswer();
  std::optional<std::string> nextPanelAnswer();
  std::deque<int> answers_;
  std::deque<std::optional<std::string>> panelAnswers_;
};

class HeadlessEvents final : public platform::Events {
 public:
  std::optional<MonitorToken> addGlobalKeyDownMonitor(std::function<void(const platform::KeyEvent&)> handler) override;
  void removeMonitor(MonitorToken token) override { monitors_.remove(token); }

  // Test side: a key press in another application (call on the main thread).
  void simulateKeyDown(platform::KeyEvent event);
  bool refusesMonitors = false;
  std::size_t monitorCount() const { return monitors_.size(); }

 private:
  platform::HandlerRegistry<std::function<void(const platform::KeyEvent&)>> monitors_;
};

class HeadlessAccessibility final : public platform::Accessibility {
 public:
  bool isProcessTrusted(bool prompt) override {
    if (prompt) ++prompts;
    return trusted;
  }
  bool trusted = true;
  int prompts = 0;
};

}  // namespace headless
