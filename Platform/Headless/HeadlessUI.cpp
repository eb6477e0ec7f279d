#include "Platform/Headless/HeadlessUI.h"

#include <algorithm>
#include <charconv>
#include <variant>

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

std::string menuKey(const platform::MenuItem& item) {
  struct Render {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(const std::string& value) const { return "=" + value; }
    std::string operator()(std::int64_t value) const { return "=" + std::to_string(value); }
    std::string operator()(double value) const {
      char buffer[32];
      auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      return "=" + std::string(buffer, end);
    }
  };
  if (item.isSeparator) return "---";
  return item.identifier + std::visit(Render{}, item.represented);
}

const platform::MenuItem* findMenuItem(const platform::Menu& menu, const std::vector<std::string>& path) {
  const platform::Menu* level = &menu;
  const platform::MenuItem* found = nullptr;
  for (const std::string& step : path) {
    if (!level) return nullptr;
    found = nullptr;
    const bool withValue = step.find('=') != std::string::npos;
    for (const auto& item : level->items) {
      if (item.isSeparator || item.identifier.empty()) continue;
      if (withValue ? menuKey(item) == step : item.identifier == step) {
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

std::vector<std::string> menuKeys(const platform::Menu& menu) {
  std::vector<std::string> keys;
  for (const auto& item : menu.items) keys.push_back(menuKey(item));
  return keys;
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
