#include "Platform/LocalSocket.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>

namespace platform::local {

int streamSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

int acceptConnection(int listener) {
  for (;;) {
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0 || errno != EINTR) return connection;
  }
}

std::optional<PeerIdentity> peerIdentity(int connection) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
    return std::nullopt;
  return PeerIdentity{credentials.uid, credentials.pid};
}

bool sendAll(int connection, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace platform::local
