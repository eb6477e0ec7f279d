#include "Platform/Sim/SimInput.h"

#include <limits>

#include "Platform/HandlerRegistry.h"

#include "Platform/Sim/SimServiceSupport.h"
#include "Platform/ThreadRule.h"

namespace sim {

struct SimEvents::Monitors : platform::HandlerRegistry<std::function<void(const platform::KeyEvent&)>> {};

std::optional<platform::KeyEvent> keyEventFrom(const nlohmann::json& event) {
  auto flags = event.find("modifierFlags");
  auto code = event.find("keyCode");
  if (flags == event.end() || code == event.end()) return std::nullopt;
  if (!flags->is_number_integer() || !code->is_number_integer()) return std::nullopt;
  if (flags->get<std::int64_t>() < 0) return std::nullopt;
  auto keyCode = code->get<std::int64_t>();
  if (keyCode < 0 || keyCode > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return platform::KeyEvent{flags->get<std::uint64_t>(), static_cast<std::uint16_t>(keyCode)};
}

SimEvents::SimEvents(const MacState& state, Inbox& inbox)
    : state_(state), inbox_(inbox), monitors_(std::make_shared<Monitors>()) {
  subscription_ = inbox_.subscribe("key", [this](const nlohmann::json& event) { deliver(event); });
}

SimEvents::~SimEvents() { inbox_.unsubscribe(subscription_); }

std::optional<platform::Events::MonitorToken> SimEvents::addGlobalKeyDownMonitor(
    std::function<void(const platform::KeyEvent&)> handler) {
  platform::requireMainThread("Events (key monitor)");
  return monitors_->add(std::move(handler));
}

void SimEvents::removeMonitor(MonitorToken token) {
  platform::requireMainThread("Events (key monitor)");
  monitors_->remove(token);
}

void SimEvents::deliver(const nlohmann::json& event) {
  auto key = keyEventFrom(event);
  if (!key || !snapshot(state_).accessibility.trusted) return;
  std::vector<MonitorToken> tokens = monitors_->tokens();
  // One piece of main-queue work per press; each monitor is looked up again
  // there, so one removed meanwhile gets nothing.
  onMain([monitors = monitors_, tokens = std::move(tokens), key = *key] {
    for (MonitorToken token : tokens)
      if (auto handler = monitors->find(token)) (*handler)(key);
  });
}

bool SimAccessibility::isProcessTrusted(bool prompt) {
  if (!prompt) return snapshot(state_).accessibility.trusted;
  bool trusted = sim::Accessibility{}.trusted;  // what a state that cannot be read says
  changeOrFail(state_, [&](Mac& mac) {
    trusted = mac.accessibility.trusted;
    if (!trusted) {
      ++mac.accessibility.prompts;
      mac.accessibility.asking = true;  // the request stays up until the person answers it
    }
    return true;
  });
  return trusted;
}

}  // namespace sim
