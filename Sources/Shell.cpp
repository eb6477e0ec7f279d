#include "Shell.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Dispatch.h"
#include "Platform/ProcessWatch.h"
#include "Platform/Programs.h"
#include "Text.h"

namespace Shell {

namespace {
std::mutex runnerLock;
std::shared_ptr<Runner> testRunner;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using platform::FileDescriptor;

// The stdout buffer, shared by one run and its stdout reader.
struct DataBox {
  std::mutex lock;
  std::string data;
};

// Reads `source` to end of file, appending to `sink` when there is one.
// False when `stop` became readable first or reading failed.
bool readToEnd(int source, int stop, std::string* sink) {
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
      if (sink) sink->append(buffer, static_cast<size_t>(count));
    } else if (count == 0) {
      return true;
    } else if (errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
}

// Stores the bytes in `box` (when given) only if the whole stream was read;
// closes `source` either way.
void drain(FileDescriptor source, int stop, DataBox* box) {
  std::string bytes;
  const bool complete = readToEnd(source.get(), stop, box ? &bytes : nullptr);
  source.reset();
  if (complete && box) {
    std::lock_guard lock(box->lock);
    box->data = std::move(bytes);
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
    launch(std::move(stdoutEnd), box_);
    launch(std::move(stderrEnd), nullptr);
  }

  bool wait(double seconds) { return group_->wait(seconds); }

  void closeReadEnds() {
    if (stop_) stop_->raise();
  }

  std::string output() {
    std::lock_guard lock(box_->lock);
    return std::move(box_->data);
  }

  ~Readers() { closeReadEnds(); }

 private:
  void launch(FileDescriptor readEnd, std::shared_ptr<DataBox> box) {
    auto source = std::make_shared<FileDescriptor>(std::move(readEnd));
    platform::Work work = [source, box, stop = stop_, group = group_]() mutable {
      drain(std::move(*source), stop->descriptor(), box.get());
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
  std::shared_ptr<DataBox> box_ = std::make_shared<DataBox>();
  std::shared_ptr<platform::StopSignal> stop_;
};

// False when the child has to be stopped. The order of the checks is fixed:
// the child's end, then cancellation, then the time limit. NaN counts as expired.
bool waitForChild(platform::ChildProcess& child, double timeout, const CancelCheck& shouldCancel) {
  const auto start = Clock::now();
  for (;;) {
    if (child.waitForEnd(0.1)) return true;
    if (shouldCancel()) return false;
    if (!(secondsSince(start) < timeout)) return false;
  }
}

void stop(platform::ChildProcess& child) {
  child.signal(SIGTERM);
  if (child.waitForEnd(2.0)) return;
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

    const bool stopped = !waitForChild(*child, timeout, shouldCancel);
    if (stopped) stop(*child);
    const std::int32_t status = child->reap();

    if (!readers.wait(2.0)) {
      readers.closeReadEnds();
      readers.wait(1.0);
    }
    return {decodeAndTrim(readers.output()), stopped ? -1 : status};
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
