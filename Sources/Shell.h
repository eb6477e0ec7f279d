#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one way the app runs an outside program: absolute path, argument vector,
// no shell, a time limit and a cooperative cancel.
namespace Shell {

// What the child wrote to standard error is kept up to this many bytes (the last ones).
inline constexpr std::size_t errorOutputLimit = 4096;

struct Result {
  std::string output;  // standard output as UTF-8, trimmed; "" when not valid UTF-8
  // Exit status, or the signal number for a child ended by a signal; -1 when
  // stopped by the runner (time limit, cancel) or not started.
  std::int32_t code;
  // Standard error as written (at most errorOutputLimit bytes, the end of it):
  // the scripting host's error text with its error number.
  std::string errorOutput = {};
  // The runner stopped the child at its time limit.
  bool timedOut = false;
  bool operator==(const Result&) const = default;
};

// Why a run failed, as far as the scripting host and the runner tell.
enum class Cause {
  none,
  permissionRefused,     // -1743, -1744: not allowed to control the app
  accessibilityMissing,  // -1719, -25211: no accessibility permission
  timedOut,              // -1712, or the runner's own time limit
  appNotRunning,         // -600
  scriptError,           // any other failure of the scripting host
  notStarted,            // the program could not be started
};

struct Failure {
  Cause cause = Cause::none;
  std::optional<int> errorNumber;  // the scripting host's, when it gave one
  std::string application;         // the app the script addressed, when known
  bool operator==(const Failure&) const = default;
};

// The error number at the end of a scripting host's error text: "... (-1743)".
std::optional<int> errorNumber(const std::string& errorOutput);
// The app a script run addressed: the one its error text names ("Not authorized
// to send Apple events to Finder.", "Finder got an error: ..."), else the
// script's first tell block's; "" when neither tells.
std::string addressedApplication(const std::string& errorOutput, const std::string& script);
// The cause of a run's failure; Cause::none for a run that ended with 0.
// `script` is the AppleScript text, when the run was one, to name the app.
Failure diagnose(const Result& result, const std::string& script = {});

// Tells the observer of the calling thread, while one is set, of every run
// made on that thread (also through the test seam). Restores the previous
// observer when it goes away.
class RunObservation {
 public:
  using Observer = std::function<void(const std::string& executable, const std::vector<std::string>& arguments,
                                      const Result& result, double seconds)>;
  explicit RunObservation(Observer observer);
  ~RunObservation();
  RunObservation(const RunObservation&) = delete;
  // Tells this observer and the ones it was set over.
  void notify(const std::string& executable, const std::vector<std::string>& arguments, const Result& result,
              double seconds) const;
  RunObservation& operator=(const RunObservation&) = delete;

 private:
  Observer observer_;
  RunObservation* previous_;
};

using CancelCheck = std::function<bool()>;

// Blocks until the child ends or is stopped: `shouldCancel` and the time limit
// are checked every 0.1 s, a stopped child gets SIGTERM and, after the
// termination grace of TimeLimits (2 s), SIGKILL, and output still held open
// by the child's own children is given up after the output grace (2 s) and
// one second more.
Result run(const std::string& executable, const std::vector<std::string>& arguments, double timeout,
           const CancelCheck& shouldCancel = {});

// osascript -e script; the output only for exit code 0.
std::optional<std::string> runAppleScript(const std::string& script, double timeout,
                                          const CancelCheck& shouldCancel = {});

// killall NAME for a process launchd brings back (the Finder, the Dock), then
// waits up to `comeBack` seconds (by default the limit in force), looking
// every poll interval, until one with
// `bundleID` runs again, so that what follows can talk to it. True when
// killall ended it.
bool restartSystemProcess(const std::string& name, const std::string& bundleID, double timeout, double comeBack = -1);

// Doubles every backslash, then puts a backslash before every double quote, so
// that a name or path can stand inside an AppleScript string literal.
std::string escapeForAppleScript(const std::string& text);

// Test seam: while set, every run goes to `runner` instead of a child process.
using Runner = std::function<Result(const std::string& executable, const std::vector<std::string>& arguments,
                                    double timeout, const CancelCheck& shouldCancel)>;
void setRunnerForTesting(Runner runner);

}  // namespace Shell
