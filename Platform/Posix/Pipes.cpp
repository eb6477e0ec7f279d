// Pipes and the stop signal in plain POSIX: a pipe made close-on-exec in a
// second step, and a self-pipe for the stop signal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>

#include "Platform/ProcessWatch.h"

namespace platform {

bool makePipe(Pipe& pipe) {
  int fds[2];
  {
    std::shared_lock guard(descriptorCreationLock());
    if (::pipe(fds) != 0) return false;
    pipe.read = FileDescriptor(fds[0]);
    pipe.write = FileDescriptor(fds[1]);
    if (!closeOnExec(fds[0]) || !closeOnExec(fds[1])) return false;
  }
  return true;
}

bool StopSignal::open() {
  Pipe ends;
  if (!makePipe(ends)) return false;
  // Neither end may block: the raiser writes at most once into a pipe nobody
  // drains, and the readers only poll.
  for (int fd : {ends.read.get(), ends.write.get()}) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  }
  wait_ = std::move(ends.read);
  raise_ = std::move(ends.write);
  return true;
}

void StopSignal::raise() {
  if (!raise_) return;
  const char one = 1;
  // A full pipe means the readers were told long ago.
  [[maybe_unused]] const ssize_t written = ::write(raise_.get(), &one, 1);
}

}  // namespace platform
