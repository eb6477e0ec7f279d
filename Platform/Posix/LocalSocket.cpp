// Local stream sockets in plain POSIX: close-on-exec set after the call that
// makes the descriptor, and no SIGPIPE from a vanished peer (the socket's
// SO_NOSIGPIPE where the system has it, else the send flag).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>

#include "Platform/LocalSocket.h"
#include "Platform/ProcessWatch.h"

namespace platform::local {

namespace {

// Closes `fd` keeping errno when it could not be prepared.
int preparedSocket(int fd) {
  if (fd < 0) return -1;
  bool ready = closeOnExec(fd);
#ifdef SO_NOSIGPIPE
  const int on = 1;
  ready = ready && ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) == 0;
#endif
  if (ready) return fd;
  const int failure = errno;
  ::close(fd);
  errno = failure;
  return -1;
}

#ifdef MSG_NOSIGNAL
constexpr int sendFlags = MSG_NOSIGNAL;
#else
constexpr int sendFlags = 0;
#endif

}  // namespace

int streamSocket() {
  std::shared_lock guard(descriptorCreationLock());
  return preparedSocket(::socket(AF_UNIX, SOCK_STREAM, 0));
}

// A blocking accept must not hold up every spawn while it waits: only a
// listener that cannot block is accepted from under the lock.
int acceptConnection(int listener) {
  const int flags = ::fcntl(listener, F_GETFL);
  const bool cannotBlock = flags >= 0 && (flags & O_NONBLOCK) != 0;
  for (;;) {
    std::shared_lock guard(descriptorCreationLock(), std::defer_lock);
    if (cannotBlock) guard.lock();
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection >= 0) return preparedSocket(connection);
    if (errno != EINTR) return -1;
  }
}

bool sendAll(int connection, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(connection, data, size, sendFlags);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace platform::local
