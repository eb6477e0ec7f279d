#include "Shell.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/ProcessWatch.h"
#include "Platform/Programs.h"
#include "Platform/Workspace.h"
#include "Text.h"
#include "TimeLimits.h"

namespace Shell {

namespace {
thread_local RunObservation* currentObservation = nullptr;
std::mutex runnerLock;
std::shared_ptr<Runner> testRunner;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using platform::FileDescriptor;

// The stdout buffer, shared by one run and its stdout reader.
struct DataBox {
  std::mutex lock;
  std::string data;
};

// Reads `source` to end of file, appending to `sink` when there is one and
// keeping at most the last `limit` bytes of it. False when `stop` became
// readable first or reading failed.
bool readToEnd(int source, int stop, std::string* sink, std::size_t limit) {
  char buffer[65536];
  pollfd entries[2] = {{source, POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;) {
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (entries[1].revents != 0) return false;
    if (entries[0].revents == 0) continue;
    const ssize_t count = ::read(source, buffer, sizeof buffer);
    if (count > 0) {
      if (sink) {
        sink->append(buffer, static_cast<size_t>(count));
        // Trimmed in steps, so a chatty child costs linear time.
        if (sink->size() > 2 * limit) sink->erase(0, sink->size() - limit);
      }
    } else if (count == 0) {
      return true;
    } else if (errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
}

// Standard output is stored only if the whole stream was read; standard
// error, bounded, whatever arrived. Closes `source` either way.
enum class Stream { output, error };

void drain(FileDescriptor source, int stop, DataBox& box, Stream stream) {
  std::string bytes;
  const std::size_t limit = stream == Stream::error ? errorOutputLimit : std::string::npos / 2;
  const bool complete = readToEnd(source.get(), stop, &bytes, limit);
  source.reset();
  if (bytes.size() > limit) bytes.erase(0, bytes.size() - limit);
  if (complete || stream == Stream::error) {
    std::lock_guard lock(box.lock);
    box.data = std::move(bytes);
  }
}

// The two output readers of one run. Each owns its read end and closes it when
// it finishes. Closing a read end from the calling thread would neither wake a
// reader blocked on it nor be safe (the number may be reused at once), so
// "closing the read ends" tells the readers through a stop signal to stop and
// close their own. Everything a reader touches is shared, so a reader that
// outlives the call (or starts late on a busy pool) stays safe.
class Readers {
 public:
  bool prepare() {
    stop_ = std::make_shared<platform::StopSignal>();
    return stop_->open();
  }

  void start(FileDescriptor stdoutEnd, FileDescriptor stderrEnd) {
    launch(std::move(stdoutEnd), output_, Stream::output);
    launch(std::move(stderrEnd), error_, Stream::error);
  }

  bool wait(double seconds) { return group_->wait(seconds); }

  void closeReadEnds() {
    if (stop_) stop_->raise();
  }

  std::string output() { return take(*output_); }
  std::string errorOutput() { return take(*error_); }

  ~Readers() { closeReadEnds(); }

 private:
  static std::string take(DataBox& box) {
    std::lock_guard lock(box.lock);
    return std::move(box.data);
  }

  void launch(FileDescriptor readEnd, std::shared_ptr<DataBox> box, Stream stream) {
    auto source = std::make_shared<FileDescriptor>(std::move(readEnd));
    platform::Work work = [source, box, stream, stop = stop_, group = group_]() mutable {
      drain(std::move(*source), stop->descriptor(), *box, stream);
      // Nothing of the run stays open once the caller has seen the readers leave.
      source.reset();
      stop.reset();
      box.reset();
      group->leave();
    };
    group_->enter();
    if (auto* dispatch = platform::Dispatch::installed()) {
      dispatch->global(platform::QoS::defaultQoS).async(std::move(work));
    } else {
      std::thread(std::move(work)).detach();
    }
  }

  std::shared_ptr<platform::Group> group_ = std::make_shared<platform::Group>();
  std::shared_ptr<DataBox> output_ = std::make_shared<DataBox>();
  std::shared_ptr<DataBox> error_ = std::make_shared<DataBox>();
  std::shared_ptr<platform::StopSignal> stop_;
};

enum class Wait { ended, cancelled, timedOut };

// The order of the checks is fixed: the child's end, then cancellation, then
// the time limit. NaN counts as expired.
Wait waitForChild(platform::ChildProcess& child, double timeout, const CancelCheck& shouldCancel) {
  const auto start = Clock::now();
  for (;;) {
    if (child.waitForEnd(0.1)) return Wait::ended;
    if (shouldCancel()) return Wait::cancelled;
    if (!(secondsSince(start) < timeout)) return Wait::timedOut;
  }
}

void stop(platform::ChildProcess& child) {
  child.signal(SIGTERM);
  if (child.waitForEnd(timeLimits().terminationGrace)) return;
  child.signal(SIGKILL);
  child.waitForEnd(1.0);
}

// Output that is not strict UTF-8 reads as nothing at all.
std::string decodeAndTrim(const std::string& bytes) {
  return Text::isValidUTF8(bytes) ? Text::trimmedWhitespaceAndNewlines(bytes) : std::string();
}

Result runProcess(const std::string& executable, const std::vector<std::string>& arguments, double timeout,
                  const CancelCheck& shouldCancel) {
  try {
    Readers readers;
    platform::Pipe out, err;
    if (!readers.prepare() || !platform::makePipe(out) || !platform::makePipe(err)) return {"", -1};
    auto child = platform::ChildProcess::spawn(executable, arguments, out.write.get(), err.write.get());
    // Only the child may hold the write ends, so the readers see end of file when it is done with them.
    out.write.reset();
    err.write.reset();
    if (!child) return {"", -1};
    readers.start(std::move(out.read), std::move(err.read));

    const Wait waited = waitForChild(*child, timeout, shouldCancel);
    const bool stopped = waited != Wait::ended;
    if (stopped) stop(*child);
    const std::int32_t status = child->reap();

    if (!readers.wait(timeLimits().outputGrace)) {
      readers.closeReadEnds();
      readers.wait(1.0);
    }
    return {decodeAndTrim(readers.output()), stopped ? -1 : status, readers.errorOutput(), waited == Wait::timedOut};
  } catch (const std::exception&) {
    return {"", -1};
  }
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
  const auto start = Clock::now();
  Result result =
      runner ? (*runner)(executable, arguments, timeout, cancel) : runProcess(executable, arguments, timeout, cancel);
  if (currentObservation) currentObservation->notify(executable, arguments, result, secondsSince(start));
  return result;
}

RunObservation::RunObservation(Observer observer)
    : observer_(std::move(observer)), previous_(std::exchange(currentObservation, this)) {}

RunObservation::~RunObservation() { currentObservation = previous_; }

void RunObservation::notify(const std::string& executable, const std::vector<std::string>& arguments,
                            const Result& result, double seconds) const {
  if (observer_) observer_(executable, arguments, result, seconds);
  if (previous_) previous_->notify(executable, arguments, result, seconds);
}

std::optional<int> errorNumber(const std::string& errorOutput) {
  // The last "(-NNNN)" of the text; osascript ends its error line with it.
  const std::size_t close = errorOutput.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const std::size_t open = errorOutput.rfind('(', close);
  if (open == std::string::npos || close - open < 3 || errorOutput[open + 1] != '-') return std::nullopt;
  return Text::decimalInteger<int>(std::string_view(errorOutput).substr(open + 1, close - open - 1));
}

std::string addressedApplication(const std::string& errorOutput, const std::string& script) {
  static constexpr std::string_view notAuthorized = "Apple events to ";
  if (auto at = errorOutput.find(notAuthorized); at != std::string::npos) {
    const std::size_t start = at + notAuthorized.size();
    const std::size_t end = errorOutput.find_first_of(".\n", start);
    return errorOutput.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  static constexpr std::string_view gotAnError = " got an error:";
  if (auto at = errorOutput.find(gotAnError); at != std::string::npos) {
    std::size_t start = errorOutput.rfind(": ", at);
    start = start == std::string::npos ? 0 : start + 2;
    return errorOutput.substr(start, at - start);
  }
  static constexpr std::string_view tell = "tell application \"";
  if (auto at = script.find(tell); at != std::string::npos) {
    const std::size_t start = at + tell.size();
    const std::size_t end = script.find('"', start);
    if (end != std::string::npos) return script.substr(start, end - start);
  }
  return {};
}

Failure diagnose(const Result& result, const std::string& script) {
  if (result.code == 0) return {};
  Failure failure;
  failure.errorNumber = errorNumber(result.errorOutput);
  failure.application = addressedApplication(result.errorOutput, script);
  if (result.timedOut) {
    failure.cause = Cause::timedOut;
    return failure;
  }
  switch (failure.errorNumber.value_or(0)) {
    case -1743:
    case -1744: failure.cause = Cause::permissionRefused; break;
    case -1719:
    case -25211: failure.cause = Cause::accessibilityMissing; break;
    case -1712: failure.cause = Cause::timedOut; break;
    case -600: failure.cause = Cause::appNotRunning; break;
    default: failure.cause = result.code == -1 && result.errorOutput.empty() ? Cause::notStarted : Cause::scriptError;
  }
  return failure;
}

std::optional<std::string> runAppleScript(const std::string& script, double timeout, const CancelCheck& shouldCancel) {
  Result result =
      run(platform::Programs::shared().path(platform::Program::osascript), {"-e", script}, timeout, shouldCancel);
  if (result.code != 0) return std::nullopt;
  return result.output;
}

bool restartSystemProcess(const std::string& name, const std::string& bundleID, double timeout, double comeBack) {
  // The process table, not the workspace's list: that one follows the main
  // run loop and would show the old process here long after it ended.
  auto& workspace = platform::Workspace::shared();
  const auto before = workspace.processesOf(bundleID);
  if (run(platform::Programs::shared().path(platform::Program::killall), {name}, timeout).code != 0) return false;
  const auto runs = [&] {
    for (auto pid : workspace.processesOf(bundleID))
      if (std::find(before.begin(), before.end(), pid) == before.end()) return true;
    return false;
  };
  auto& clock = platform::Clock::shared();
  const double until = clock.now() + (comeBack < 0 ? timeLimits().systemProcessReturn : comeBack);
  while (!runs() && clock.now() < until) clock.sleep(timeLimits().pollInterval);
  return true;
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
