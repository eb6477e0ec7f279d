#include "support/RecordingRunner.h"

std::string RecordingRunner::Run::script() const {
  if (arguments.size() == 2 && arguments[0] == "-e") return arguments[1];
  return "";
}

RecordingRunner::RecordingRunner() {
  Shell::setRunnerForTesting([this](const std::string& executable, const std::vector<std::string>& arguments,
                                    double timeout, const Shell::CancelCheck&) {
    return answer(Run{executable, arguments, timeout});
  });
}

RecordingRunner::~RecordingRunner() { Shell::setRunnerForTesting(nullptr); }

void RecordingRunner::on(Matcher matcher, Responder responder, int times) {
  std::lock_guard lock(mutex_);
  rules_.push_back({std::move(matcher), std::move(responder), times});
}

void RecordingRunner::on(Matcher matcher, Shell::Result result, int times) {
  on(
      std::move(matcher), [result](const Run&) { return result; }, times);
}

RecordingRunner::Matcher RecordingRunner::program(const std::string& executableSuffix) {
  return [executableSuffix](const Run& run) {
    return run.executable.size() >= executableSuffix.size() &&
           run.executable.compare(run.executable.size() - executableSuffix.size(), executableSuffix.size(),
                                  executableSuffix) == 0;
  };
}

RecordingRunner::Matcher RecordingRunner::scriptContains(const std::string& text) {
  return [text](const Run& run) { return run.script().find(text) != std::string::npos; };
}

RecordingRunner::Matcher RecordingRunner::argumentsAre(const std::string& executableSuffix,
                                                       std::vector<std::string> arguments) {
  auto isProgram = program(executableSuffix);
  return [isProgram, arguments](const Run& run) { return isProgram(run) && run.arguments == arguments; };
}

RecordingRunner::Matcher RecordingRunner::any() {
  return [](const Run&) { return true; };
}

Shell::Result RecordingRunner::answer(const Run& run) {
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    runs_.push_back(run);
    for (auto& rule : rules_) {
      if (rule.remaining == 0 || !rule.matcher(run)) continue;
      if (rule.remaining > 0) --rule.remaining;
      responder = rule.responder;
      break;
    }
  }
  if (!responder) return {"", 1};
  return responder(run);
}

std::vector<RecordingRunner::Run> RecordingRunner::runs() const {
  std::lock_guard lock(mutex_);
  return runs_;
}

std::vector<std::string> RecordingRunner::scripts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& run : runs_)
    if (!run.script().empty()) result.push_back(run.script());
  return result;
}

void RecordingRunner::clear() {
  std::lock_guard lock(mutex_);
  runs_.clear();
}
