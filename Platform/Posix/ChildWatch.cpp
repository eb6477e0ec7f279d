// The child's end in plain POSIX: a waiter thread blocks in waitid without
// reaping and then closes the write end of a pipe, whose read end thereby
// becomes readable. The child stays unreaped until ChildProcess::reap.
#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "Platform/ProcessWatch.h"

namespace platform {

bool ChildProcess::watch() {
  Pipe ended;
  if (!makePipe(ended)) return false;
  exitWatch_ = std::move(ended.read);
  try {
    // Closing rather than writing: a write after the watcher went away would
    // raise SIGPIPE.
    std::thread([pid = pid_, endedWrite = std::move(ended.write)]() mutable {
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
      endedWrite.reset();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool ChildProcess::waitForEnd(double seconds) {
  if (ended_) return true;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  pollfd entry{exitWatch_.get(), POLLIN, 0};
  for (;;) {
    const double left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
    const int ms = left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0;
    const int ready = ::poll(&entry, 1, ms);
    if (ready > 0) return ended_ = true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace platform
