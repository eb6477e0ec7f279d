#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AutomationConsent.h"

namespace headless {

// The Automation permissions as a table the test sets, by bundle identifier
// (missing: allowed). An asked `wouldAsk` takes `answerWhenAsked`, as the
// person's click would; every question is recorded.
class HeadlessAutomationConsent final : public platform::AutomationConsent {
 public:
  struct Question {
    std::string bundleIdentifier;
    bool asked = false;
    bool operator==(const Question&) const = default;
  };

  platform::AutomationPermission determine(const std::string& bundleIdentifier, bool askIfNeeded) override;

  void set(const std::string& bundleIdentifier, platform::AutomationPermission permission);
  void setAnswerWhenAsked(platform::AutomationPermission answer);
  std::vector<Question> questions() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, platform::AutomationPermission> permissions_;
  platform::AutomationPermission answerWhenAsked_ = platform::AutomationPermission::allowed;
  std::vector<Question> questions_;
};

}  // namespace headless
