#include "Shell.h"

#include <memory>
#include <mutex>

#include "Platform/Programs.h"

namespace Shell {

namespace {
std::mutex runnerLock;
std::shared_ptr<Runner> testRunner;

Result runProcess(const std::string&, const std::vector<std::string>&, double, const CancelCheck&) {
  return {"", -1};  // TODO: the process runner
}
}  // namespace

void setRunnerForTesting(Runner runner) {
  std::lock_guard lock(runnerLock);
  testRunner = runner ? std::make_shared<Runner>(std::move(runner)) : nullptr;
}

Result run(const std::string& executable, const std::vector<std::string>& arguments, double timeout,
           const CancelCheck& shouldCancel) {
  std::shared_ptr<Runner> runner;
  {
    std::lock_guard lock(runnerLock);
    runner = testRunner;
  }
  CancelCheck cancel = shouldCancel ? shouldCancel : CancelCheck([] { return false; });
  if (runner) return (*runner)(executable, arguments, timeout, cancel);
  return runProcess(executable, arguments, timeout, cancel);
}

std::optional<std::string> runAppleScript(const std::string& script, double timeout,
                                          const CancelCheck& shouldCancel) {
  Result result = run(platform::Programs::shared().path(platform::Program::osascript), {"-e", script},
                      timeout, shouldCancel);
  if (result.code != 0) return std::nullopt;
  return result.output;
}

std::string escapeForAppleScript(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '"') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace Shell
