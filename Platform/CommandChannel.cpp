#include "Platform/CommandChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <vector>
#include <filesystem>
#include <string_view>

#include "Platform/Dispatch.h"
#include "Platform/LocalSocket.h"
#include "Platform/OS.h"
#include "Platform/ProcessWatch.h"

namespace platform {

namespace {

// Long enough to name a home apart from every other; not a secret.
std::string homeKey(const std::string& home) {
  std::string normal = std::filesystem::path(home).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : normal) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string errorText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

bool toAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// One accepted connection; closed when the reply went out or nobody holds it any more.
struct Connection {
  explicit Connection(int descriptor) : fd(descriptor) {}
  ~Connection() { ::close(fd); }
  // Written off the caller's thread: a client that reads slowly holds no main thread.
  static void send(const std::shared_ptr<Connection>& connection, const std::string& line) {
    if (connection->replied.exchange(true)) return;
    Dispatch::shared().global(QoS::utility).async([connection, framed = line + "\n"] {
      local::sendAll(connection->fd, framed.data(), framed.size());
      ::shutdown(connection->fd, SHUT_RDWR);
    });
  }
  int fd;
  std::atomic<bool> replied{false};
};

}  // namespace

ChannelPaths channelPaths(const std::string& home, const std::string& runtimeFolder) {
  std::string base = runtimeFolder.empty() ? "/tmp" : runtimeFolder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  ChannelPaths paths;
  paths.folder = base + "/kivora-" + std::to_string(::geteuid());
  std::string key = homeKey(home);
  paths.lock = paths.folder + "/" + key + ".lock";
  paths.socket = paths.folder + "/" + key + ".sock";
  return paths;
}

ChannelPaths channelPaths(const std::string& home) { return channelPaths(home, os::userTemporaryFolder()); }

std::optional<std::string> makePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errorText(folder, errno);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errorText(folder, errno == ELOOP ? ENOTDIR : errno);
  struct stat status {};
  std::optional<std::string> problem;
  if (::fstat(fd, &status) != 0) problem = errorText(folder, errno);
  else if (status.st_uid != ::geteuid()) problem = folder + ": belongs to another user";
  else if ((status.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) problem = errorText(folder, errno);
  ::close(fd);
  return problem;
}

// ---- Instance lock ----

InstanceLock::Outcome InstanceLock::tryAcquire(const std::string& path, std::unique_ptr<InstanceLock>& lock,
                                               std::string& error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errorText(path, errno);
    return Outcome::failed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int failure = errno;
    ::close(fd);
    if (failure == EWOULDBLOCK) return Outcome::heldElsewhere;
    error = errorText(path, failure);
    return Outcome::failed;
  }
  lock.reset(new InstanceLock(fd));
  return Outcome::acquired;
}

InstanceLock::~InstanceLock() { ::close(fd_); }

// ---- Server ----

std::unique_ptr<CommandServer> CommandServer::listen(const std::string& socketPath, std::string& error) {
  sockaddr_un address;
  if (!toAddress(socketPath, address)) {
    error = socketPath + ": path too long for a socket";
    return nullptr;
  }
  struct stat status {};
  if (::lstat(socketPath.c_str(), &status) == 0) {
    if (!S_ISSOCK(status.st_mode)) {
      error = socketPath + ": exists and is no socket";
      return nullptr;
    }
    ::unlink(socketPath.c_str());  // left by an instance that ended
  }
  int listener = local::streamSocket();
  if (listener < 0) {
    error = errorText("socket", errno);
    return nullptr;
  }
  // The folder already admits nobody else; the socket's own mode says the same.
  mode_t previous = ::umask(0177);
  int bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int bindError = errno;
  ::umask(previous);
  if (bound != 0 || ::listen(listener, 16) != 0) {
    error = errorText(socketPath, bound != 0 ? bindError : errno);
    ::close(listener);
    return nullptr;
  }
  // Close-on-exec from the start, as every descriptor a spawn could catch.
  Pipe wake;
  if (!makePipe(wake)) {
    error = errorText("pipe", errno);
    ::close(listener);
    ::unlink(socketPath.c_str());
    return nullptr;
  }
  // A client gone between poll and accept must not stop the server in accept.
  ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<CommandServer>(
      new CommandServer(listener, wake.read.release(), wake.write.release(), socketPath));
}

CommandServer::CommandServer(int listener, int wakeRead, int wakeWrite, std::string path)
    : listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite), path_(std::move(path)) {}

CommandServer::~CommandServer() {
  stopping_ = true;
  char byte = 0;
  ssize_t written = ::write(wakeWrite_, &byte, 1);
  (void)written;
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
  ::unlink(path_.c_str());
}

void CommandServer::start(Handler handler, Rejector rejector) {
  start(std::move(handler), std::move(rejector), ::geteuid());
}

void CommandServer::start(Handler handler, Rejector rejector, uid_t user) {
  if (thread_.joinable()) return;
  handler_ = std::move(handler);
  rejector_ = std::move(rejector);
  user_ = user;
  thread_ = std::thread([this] { serve(); });
}

// A connection whose request line is still arriving.
struct CommandServer::Arriving {
  std::shared_ptr<Connection> connection;
  std::chrono::steady_clock::time_point deadline;
  std::string request;  // up to one byte past the limit
  std::size_t total = 0;
  bool ended = false, failed = false;
};

namespace {

// Reads what has arrived; true once the request is complete or can never be.
bool readArrivingRequest(CommandServer::Arriving& arriving, std::size_t maxRequestSize) {
  char chunk[1024];
  ssize_t got;
  do {
    got = ::recv(arriving.connection->fd, chunk, sizeof chunk, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (got < 0) arriving.failed = true;
  if (got <= 0) return true;  // 0: the client closed its side, the request is what it sent
  arriving.total += static_cast<std::size_t>(got);
  std::string_view piece(chunk, static_cast<std::size_t>(got));
  if (auto newline = piece.find('\n'); newline != std::string_view::npos) {
    piece = piece.substr(0, newline);
    arriving.ended = true;
  }
  if (arriving.request.size() <= maxRequestSize)
    arriving.request.append(piece.substr(0, maxRequestSize + 1 - arriving.request.size()));
  // An oversized request is read on, but only so far.
  return arriving.ended || arriving.total > 64 * maxRequestSize;
}

}  // namespace

void CommandServer::setLimits(double requestSeconds, std::size_t connections) {
  if (thread_.joinable()) return;
  requestSeconds_ = requestSeconds;
  maxConnections_ = std::max<std::size_t>(connections, 1);
}

// One thread watches every connection at once; none is read until it has
// something, so a silent or dripping client holds nobody else.
void CommandServer::serve() {
  using SteadyClock = std::chrono::steady_clock;
  const auto allowed =
      std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(requestSeconds_));
  std::vector<Arriving> arriving;
  std::vector<pollfd> watched;
  while (!stopping_) {
    watched.assign({{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}});
    auto soonest = SteadyClock::time_point::max();
    for (const auto& each : arriving) {
      watched.push_back({each.connection->fd, POLLIN, 0});
      soonest = std::min(soonest, each.deadline);
    }
    int timeout = -1;
    if (!arriving.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - SteadyClock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
    }
    if (::poll(watched.data(), watched.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (stopping_ || watched[1].revents) return;
    const auto now = SteadyClock::now();
    std::vector<Arriving> waiting;
    for (std::size_t i = 0; i < arriving.size(); ++i) {
      Arriving& each = arriving[i];
      bool complete = watched[i + 2].revents != 0 && readArrivingRequest(each, maxRequestSize);
      if (!complete && now >= each.deadline) each.failed = true, complete = true;  // too slow: refused
      if (complete) finish(each);
      else waiting.push_back(std::move(each));
    }
    arriving = std::move(waiting);
    if (!(watched[0].revents & POLLIN)) continue;
    int connection = local::acceptConnection(listener_);
    if (connection < 0) continue;
    // The listener does not block; the connection does, for the reply's writes.
    if (int flags = ::fcntl(connection, F_GETFL); flags >= 0 && (flags & O_NONBLOCK))
      ::fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);
    // The oldest incomplete request makes room: a flood cannot shut others out for long.
    if (arriving.size() >= maxConnections_) {
      arriving.front().failed = true;
      finish(arriving.front());
      arriving.erase(arriving.begin());
    }
    arriving.push_back({std::make_shared<Connection>(connection), now + allowed, {}, 0, false, false});
  }
}

void CommandServer::finish(Arriving& arriving) {
  // The request was read to its end first, so a refusal never leaves unread
  // input behind (closing on unread input resets the connection, and the
  // client could lose the answer).
  std::optional<Rejection> rejected;
  if (arriving.request.size() > maxRequestSize) rejected = Rejection::tooLong;
  else if (arriving.failed || arriving.request.empty()) rejected = Rejection::unreadable;
  auto peer = local::peerIdentity(arriving.connection->fd);
  if (!peer || peer->user != user_) rejected = Rejection::otherUser;
  if (rejected) return Connection::send(arriving.connection, rejector_(*rejected));
  Dispatch::shared().main().async(
      [handler = handler_, request = std::move(arriving.request), connection = arriving.connection] {
        handler(request, [connection](const std::string& line) { Connection::send(connection, line); });
      });
}

// ---- The app's channel ----

AppChannel openAppChannel(const ChannelPaths& paths) {
  AppChannel channel;
  const std::string lockFolder = std::filesystem::path(paths.lock).parent_path().string();
  if (!lockFolder.empty() && ::mkdir(lockFolder.c_str(), 0700) != 0 && errno != EEXIST) {
    channel.error = errorText(lockFolder, errno);
    return channel;
  }
  channel.outcome = InstanceLock::tryAcquire(paths.lock, channel.lock, channel.error);
  if (channel.outcome != InstanceLock::Outcome::acquired) return channel;
  if (auto problem = makePrivateFolder(paths.folder)) {
    channel.error = *problem;
    return channel;
  }
  // Bound before the app starts, so early commands wait for the launch.
  channel.server = CommandServer::listen(paths.socket, channel.error);
  return channel;
}

// ---- Client ----

CommandAnswer sendCommand(const std::string& socketPath, const std::string& request) {
  CommandAnswer answer;
  sockaddr_un address;
  if (!toAddress(socketPath, address)) {
    answer.error = socketPath + ": path too long for a socket";
    return answer;
  }
  int fd = local::streamSocket();
  if (fd < 0) {
    answer.error = errorText("socket", errno);
    return answer;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  int connected;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) {
    // No socket, or one left by an instance that ended.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR) answer.status = CommandAnswer::Status::notRunning;
    else answer.error = errorText(socketPath, errno);
    return answer;
  }
  auto peer = local::peerIdentity(fd);
  if (!peer || peer->user != ::geteuid()) {
    answer.error = socketPath + ": answered by another user";
    return answer;
  }
  std::string framed = request + "\n";
  // A server that refused early may have answered already: read on either way.
  bool sent = local::sendAll(fd, framed.data(), framed.size());
  int sendError = errno;
  ::shutdown(fd, SHUT_WR);
  constexpr std::size_t maxAnswer = 1 << 20;
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    if (text.size() > maxAnswer) break;
  }
  if (text.empty()) {
    answer.error = sent ? "no answer" : errorText(socketPath, sendError ? sendError : EPIPE);
    return answer;
  }
  if (text.back() == '\n') text.pop_back();
  answer.status = CommandAnswer::Status::answered;
  answer.text = std::move(text);
  return answer;
}

}  // namespace platform
