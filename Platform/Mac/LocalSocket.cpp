// The peer of a local socket on macOS: getpeereid for the user, the
// LOCAL_PEERPID socket option for the process.
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include "Platform/LocalSocket.h"

namespace platform::local {

std::optional<PeerIdentity> peerIdentity(int connection) {
  uid_t user = 0;
  gid_t group = 0;
  if (::getpeereid(connection, &user, &group) != 0) return std::nullopt;
  PeerIdentity peer{user, 0};
  pid_t process = 0;
  socklen_t size = sizeof process;
  if (::getsockopt(connection, SOL_LOCAL, LOCAL_PEERPID, &process, &size) == 0 && size == sizeof process)
    peer.process = process;
  return peer;
}

}  // namespace platform::local
