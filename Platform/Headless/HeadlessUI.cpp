#include "Platform/Headless/HeadlessUI.h"

#include <algorithm>

#include "Platform/ThreadRule.h"

namespace headless {

void HeadlessApplication::setActivationPolicy(platform::ActivationPolicy policy) {
  platform::requireMainThread("Application");
  policy_ = policy;
  policyChanges.push_back(policy);
}

void HeadlessApplication::activate(bool) {
  platform::requireMainThread("Application");
  ++activations;
}

void HeadlessApplication::terminate() {
  platform::requireMainThread("Application");
  if (terminated) return;
  if (willTerminate_) willTerminate_();
  terminated = true;
}

void HeadlessApplication::windowDidShow(platform::Window& window) {
  platform::requireMainThread("Application (windows)");
  windows_.push_back(&window);
}

void HeadlessApplication::windowDidClose(platform::Window& window) {
  platform::requireMainThread("Application (windows)");
  windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
}

platform::Window* HeadlessApplication::window(const std::string& title) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->title() == title) return *it;
  return nullptr;
}

std::shared_ptr<platform::StatusItem> HeadlessStatusBar::statusItem(double) {
  platform::requireMainThread("StatusBar");
  items_.push_back(std::make_shared<platform::StatusItem>(*this));
  return items_.back();
}

const platform::MenuItem* findMenuItem(const platform::Menu& menu, const std::vector<std::string>& path) {
  const platform::Menu* level = &menu;
  const platform::MenuItem* found = nullptr;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!level) return nullptr;
    found = nullptr;
    for (const auto& item : level->items) {
      if (!item.isSeparator && item.title == path[i]) {
        found = &item;
        break;
      }
    }
    if (!found) return nullptr;
    level = found->submenu.get();
  }
  return found;
}

bool clickMenuItem(const platform::Menu& menu, const std::vector<std::string>& path) {
  const platform::MenuItem* item = findMenuItem(menu, path);
  if (!item || !item->enabled || !item->action) return false;
  // The action usually rebuilds the menu this item lives in.
  platform::MenuItem copy = *item;
  copy.action(copy);
  return true;
}

std::vector<std::string> menuTitles(const platform::Menu& menu) {
  std::vector<std::string> titles;
  for (const auto& item : menu.items) titles.push_back(item.isSeparator ? "---" : item.title);
  return titles;
}

int HeadlessAlerts::nextAnswer() {
  if (answers_.empty()) return platform::Alerts::firstButton;
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

int HeadlessAlerts::runModal(const platform::Alert& alert) {
  platform::requireMainThread("Alerts");
  shown.push_back({alert, false});
  if (beforeAnswer) beforeAnswer(alert);
  return nextAnswer();
}

void HeadlessAlerts::beginSheet(const platform::Alert& alert, platform::Window&, std::function<void(int)> completion) {
  platform::requireMainThread("Alerts");
  shown.push_back({alert, true});
  if (beforeAnswer) beforeAnswer(alert);
  int answer = nextAnswer();
  if (completion) completion(answer);
}

std::optional<std::string> HeadlessAlerts::nextPanelAnswer() {
  if (panelAnswers_.empty()) return std::nullopt;
  auto answer = std::move(panelAnswers_.front());
  panelAnswers_.pop_front();
  return answer;
}

std::optional<std::string> HeadlessAlerts::runOpenPanel(const platform::OpenPanelOptions& options) {
  platform::requireMainThread("Alerts (open panel)");
  openPanels.push_back(options);
  return nextPanelAnswer();
}

std::optional<std::string> HeadlessAlerts::runSavePanel(const platform::SavePanelOptions& options) {
  platform::requireMainThread("Alerts (save panel)");
  savePanels.push_back(options);
  return nextPanelAnswer();
}

std::optional<platform::Events::MonitorToken> HeadlessEvents::addGlobalKeyDownMonitor(
    std::function<void(const platform::KeyEvent&)> handler) {
  platform::requireMainThread("Events (key monitor)");
  if (refusesMonitors) return std::nullopt;
  return monitors_.add(std::move(handler));
}

void HeadlessEvents::simulateKeyDown(platform::KeyEvent event) {
  for (auto& handler : monitors_.handlers()) handler(event);
}

}  // namespace headless
