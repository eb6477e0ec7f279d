#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one way the app runs an outside program: absolute path, argument vector,
// no shell, a time limit and a cooperative cancel.
namespace Shell {

struct Result {
  std::string output;  // standard output as UTF-8, trimmed; "" when not valid UTF-8
  // Exit status, or the signal number for a child ended by a signal; -1 when
  // stopped by the runner (time limit, cancel) or not started.
  std::int32_t code;
  bool operator==(const Result&) const = default;
};

using CancelCheck = std::function<bool()>;

// Blocks until the child ends or is stopped: `shouldCancel` and the time limit
// are checked every 0.1 s, a stopped child gets SIGTERM and 2 s later SIGKILL,
// and output still held open by the child's own children is given up after 3 s.
Result run(const std::string& executable, const std::vector<std::string>& arguments, double timeout,
           const CancelCheck& shouldCancel = {});

// osascript -e script; the output only for exit code 0.
std::optional<std::string> runAppleScript(const std::string& script, double timeout,
                                          const CancelCheck& shouldCancel = {});

// Doubles every backslash, then puts a backslash before every double quote, so
// that a name or path can stand inside an AppleScript string literal.
std::string escapeForAppleScript(const std::string& text);

// Test seam: while set, every run goes to `runner` instead of a child process.
using Runner = std::function<Result(const std::string& executable, const std::vector<std::string>& arguments,
                                    double timeout, const CancelCheck& shouldCancel)>;
void setRunnerForTesting(Runner runner);

}  // namespace Shell
