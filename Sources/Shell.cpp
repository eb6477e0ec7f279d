#include "Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Dispatch.h"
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

// Owns one file descriptor and closes it exactly once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Errors from close are of no use here; on Linux the descriptor is gone either way.
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

struct Pipe {
  Fd read, write;
};

// Close-on-exec from the start, so a child spawned at the same moment by
// another thread never inherits this run's ends and holds them open.
bool makePipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read = Fd(fds[0]);
  pipe.write = Fd(fds[1]);
  return true;
}

// Polls one descriptor for readability for at most `seconds`, across signal interruptions.
bool waitReadable(int fd, double seconds) {
  const auto start = Clock::now();
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const double left = seconds - secondsSince(start);
    const int ms = left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0;
    const int ready = ::poll(&entry, 1, ms);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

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
void drain(Fd source, int stop, DataBox* box) {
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
// "closing the read ends" tells the readers through an eventfd to stop and
// close their own. Everything a reader touches is shared, so a reader that
// outlives the call (or starts late on a busy pool) stays safe.
class Readers {
 public:
  bool prepare() {
    stop_ = std::make_shared<Fd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    return static_cast<bool>(*stop_);
  }

  void start(Fd stdoutEnd, Fd stderrEnd) {
    launch(std::move(stdoutEnd), box_);
    launch(std::move(stderrEnd), nullptr);
  }

  bool wait(double seconds) { return group_->wait(seconds); }

  void closeReadEnds() {
    if (!stop_ || !*stop_) return;
    const std::uint64_t one = 1;
    // Can only fail once the counter is full, when the readers were told long ago.
    [[maybe_unused]] const ssize_t written = ::write(stop_->get(), &one, sizeof one);
  }

  std::string output() {
    std::lock_guard lock(box_->lock);
    return std::move(box_->data);
  }

  ~Readers() { closeReadEnds(); }

 private:
  void launch(Fd readEnd, std::shared_ptr<DataBox> box) {
    auto source = std::make_shared<Fd>(std::move(readEnd));
    platform::Work work = [source, box, stop = stop_, group = group_]() mutable {
      drain(std::move(*source), stop->get(), box.get());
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
  std::shared_ptr<Fd> stop_;
};

// Through the system call: the C library's declaration is not usable from C++ everywhere.
int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A started child, watched through a pidfd: it becomes readable the moment the
// child ends, and the child stays unreaped until `reap`, so its pid cannot be
// reused while signals go to it.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid), exit_(openPidfd(pid)) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (!reaped_) abandon();
  }

  bool watched() const { return static_cast<bool>(exit_); }

  bool waitForEnd(double seconds) {
    if (!ended_) ended_ = waitReadable(exit_.get(), seconds);
    return ended_;
  }

  void signal(int number) { ::kill(pid_, number); }

  // The exit status; for a child ended by a signal the signal number, which is
  // what the platform reports as its termination status. -1 when the child
  // has not ended (it is then reaped in the background) or its status is lost.
  std::int32_t reap() {
    if (!waitForEnd(0)) {
      abandon();
      return -1;
    }
    reaped_ = true;
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result != pid_) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return -1;
  }

 private:
  // A child still running here has had SIGKILL; only an uninterruptible wait
  // in the kernel delays its end, so a background thread reaps it rather than
  // making the call block past its limits.
  void abandon() {
    reaped_ = true;
    ::kill(pid_, SIGKILL);
    try {
      std::thread([pid = pid_] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
    }
  }

  pid_t pid_;
  Fd exit_;
  bool ended_ = false;
  bool reaped_ = false;
};

// No shell and no PATH search. Signal mask and dispositions are reset so the
// child does not inherit what the calling thread blocks or the app ignores.
bool spawn(const std::string& executable, const std::vector<std::string>& arguments, int stdoutEnd,
           int stderrEnd, pid_t& pid) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  const bool ready = posix_spawn_file_actions_adddup2(&actions, stdoutEnd, STDOUT_FILENO) == 0 &&
                     posix_spawn_file_actions_adddup2(&actions, stderrEnd, STDERR_FILENO) == 0 &&
                     posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                     posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                     posix_spawnattr_setflags(&attributes, flags) == 0;
  const bool started =
      ready && posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// False when the child has to be stopped. The order of the checks is fixed:
// the child's end, then cancellation, then the time limit. NaN counts as expired.
bool waitForChild(Child& child, double timeout, const CancelCheck& shouldCancel) {
  const auto start = Clock::now();
  for (;;) {
    if (child.waitForEnd(0.1)) return true;
    if (shouldCancel()) return false;
    if (!(secondsSince(start) < timeout)) return false;
  }
}

void stop(Child& child) {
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
    Pipe out, err;
    if (!readers.prepare() || !makePipe(out) || !makePipe(err)) return {"", -1};
    pid_t pid = 0;
    const bool started = spawn(executable, arguments, out.write.get(), err.write.get(), pid);
    // Only the child may hold the write ends, so the readers see end of file when it is done with them.
    out.write.reset();
    err.write.reset();
    if (!started) return {"", -1};
    Child child(pid);
    if (!child.watched()) return {"", -1};
    readers.start(std::move(out.read), std::move(err.read));

    const bool stopped = !waitForChild(child, timeout, shouldCancel);
    if (stopped) stop(child);
    const std::int32_t status = child.reap();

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
