// The runner's system calls on Linux: pipe2 for close-on-exec pipes, an
// eventfd to wake the readers, and a pidfd that becomes readable when the
// child ends.
#include "Platform/ProcessWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace platform {

bool makePipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read = FileDescriptor(fds[0]);
  pipe.write = FileDescriptor(fds[1]);
  return true;
}

bool StopSignal::open() {
  wait_ = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  return static_cast<bool>(wait_);
}

void StopSignal::raise() {
  if (!wait_) return;
  const std::uint64_t one = 1;
  // Can only fail once the counter is full, when the readers were told long ago.
  [[maybe_unused]] const ssize_t written = ::write(wait_.get(), &one, sizeof one);
}

// Through the system call: the C library's declaration is not usable from C++ everywhere.
bool ChildProcess::watch() {
  exitWatch_ = FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  return static_cast<bool>(exitWatch_);
}

bool ChildProcess::waitForEnd(double seconds) {
  if (ended_) return true;
  using SteadyClock = std::chrono::steady_clock;
  const auto start = SteadyClock::now();
  pollfd entry{exitWatch_.get(), POLLIN, 0};
  for (;;) {
    const double left = seconds - std::chrono::duration<double>(SteadyClock::now() - start).count();
    const int ms = left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0;
    const int ready = ::poll(&entry, 1, ms);
    if (ready > 0) return ended_ = true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace platform
