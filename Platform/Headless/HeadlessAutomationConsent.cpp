#include "Platform/Headless/HeadlessAutomationConsent.h"

#include "Platform/ThreadRule.h"

namespace headless {

using platform::AutomationPermission;

AutomationPermission HeadlessAutomationConsent::determine(const std::string& bundleIdentifier, bool askIfNeeded) {
  platform::requireOffMainThread("AutomationConsent");
  std::lock_guard lock(mutex_);
  questions_.push_back({bundleIdentifier, askIfNeeded});
  auto found = permissions_.find(bundleIdentifier);
  if (found == permissions_.end()) return AutomationPermission::allowed;
  if (found->second == AutomationPermission::wouldAsk && askIfNeeded) found->second = answerWhenAsked_;
  return found->second;
}

void HeadlessAutomationConsent::set(const std::string& bundleIdentifier, AutomationPermission permission) {
  std::lock_guard lock(mutex_);
  permissions_[bundleIdentifier] = permission;
}

void HeadlessAutomationConsent::setAnswerWhenAsked(AutomationPermission answer) {
  std::lock_guard lock(mutex_);
  answerWhenAsked_ = answer;
}

std::vector<HeadlessAutomationConsent::Question> HeadlessAutomationConsent::questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

}  // namespace headless
