#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Shell.h"

// Stands in for the process runner while it lives: records every run and
// answers from a list of rules (the first rule whose matcher accepts the run
// answers it; a rule with a count answers that many times). Runs nothing
// matches get ("", 1), as a failing program would.
class RecordingRunner {
 public:
  struct Run {
    std::string executable;
    std::vector<std::string> arguments;
    double timeout = 0;
    // The AppleScript text for osascript runs ("-e", script), else "".
    std::string script() const;
  };

  using Matcher = std::function<bool(const Run&)>;
  using Responder = std::function<Shell::Result(const Run&)>;

  RecordingRunner();
  ~RecordingRunner();
  RecordingRunner(const RecordingRunner&) = delete;
  RecordingRunner& operator=(const RecordingRunner&) = delete;

  // Answers runs that `matcher` accepts; `times` < 0 means every time.
  void on(Matcher matcher, Responder responder, int times = -1);
  void on(Matcher matcher, Shell::Result result, int times = -1);

  // Matchers.
  static Matcher program(const std::string& executableSuffix);
  static Matcher scriptContains(const std::string& text);
  static Matcher argumentsAre(const std::string& executableSuffix, std::vector<std::string> arguments);
  static Matcher any();

  std::vector<Run> runs() const;
  std::vector<std::string> scripts() const;
  void clear();

 private:
  struct Rule {
    Matcher matcher;
    Responder responder;
    int remaining;
  };
  Shell::Result answer(const Run& run);

  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  std::vector<Run> runs_;
};
