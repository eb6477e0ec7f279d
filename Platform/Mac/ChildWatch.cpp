// The child's end on macOS: a kqueue with EVFILT_PROC/NOTE_EXIT registered for
// the pid right after the spawn; waiting is kevent with the time limit as its
// timeout. The child stays unreaped until ChildProcess::reap.
#include <sys/event.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cmath>

#include "Platform/ProcessWatch.h"

namespace platform {

bool ChildProcess::watch() {
  exitWatch_ = FileDescriptor(::kqueue());
  if (!exitWatch_ || !closeOnExec(exitWatch_.get())) return false;
  struct kevent change;
  EV_SET(&change, static_cast<uintptr_t>(pid_), EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
  if (::kevent(exitWatch_.get(), &change, 1, nullptr, 0, nullptr) == 0) return true;
  // The child ended before it could be registered: it is a zombie now.
  if (errno != ESRCH) return false;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  ended_ = info.si_pid == pid_;
  return ended_;
}

bool ChildProcess::waitForEnd(double seconds) {
  if (ended_) return true;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    const double left = std::max(0.0, seconds - std::chrono::duration<double>(Clock::now() - start).count());
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(left);
    timeout.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
    struct kevent event;
    const int ready = ::kevent(exitWatch_.get(), nullptr, 0, &event, 1, &timeout);
    if (ready > 0) return ended_ = true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace platform
