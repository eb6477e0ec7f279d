#pragma once

#include <cstddef>
#include <optional>
#include <sys/types.h>

// The calls on local (Unix-domain) stream sockets whose forms differ between
// systems: Platform/Linux/LocalSocket.cpp here, the macOS form named beside
// each. Any thread.
namespace platform::local {

// Who is at the other end of a connected local socket, as the kernel saw it
// when the connection was made.
struct PeerIdentity {
  uid_t user = 0;
  pid_t process = 0;  // 0 where the system does not tell
};

// A new stream socket that no started program inherits; -1 with errno set.
// macOS: socket() then FD_CLOEXEC, with SO_NOSIGPIPE set.
int streamSocket();

// The next connection on `listener`, closed on exec; -1 with errno set.
// macOS: accept() then FD_CLOEXEC and SO_NOSIGPIPE.
int acceptConnection(int listener);

// The peer's user (and process) of a connected socket, from the kernel's
// peer credentials. macOS: getpeereid(), and LOCAL_PEERPID for the process.
std::optional<PeerIdentity> peerIdentity(int connection);

// Writes all of `data`; false when the peer went away or the write failed.
// A vanished peer never raises SIGPIPE (a send flag here; macOS: the
// socket's SO_NOSIGPIPE).
bool sendAll(int connection, const char* data, std::size_t size);

}  // namespace platform::local
