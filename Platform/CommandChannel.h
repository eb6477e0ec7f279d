#pragma once

// The local channel between a command (`kivora list`, ...) and the running
// app, and the lock that keeps one app per home folder. Both live in a
// private folder of this user (mode 0700), named after the home folder, so
// instances on separate homes never meet. The socket is reachable by the same
// user only: the folder admits nobody else and the server checks the peer.
// Any thread; a server's handler runs on the main thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

namespace platform {

struct ChannelPaths {
  std::string folder;  // the user's private folder
  std::string lock;    // the instance lock of this home
  std::string socket;  // the command socket of this home
};

// The paths for `home` under `runtimeFolder` (the user's runtime folder, a
// temporary folder when empty). Nothing is created.
ChannelPaths channelPaths(const std::string& home, const std::string& runtimeFolder);
// The same under the user's temporary folder (os::userTemporaryFolder).
ChannelPaths channelPaths(const std::string& home);

// Creates `folder` with mode 0700 if needed and makes sure it is a real
// folder of this user that nobody else can enter (a wider mode is narrowed).
// An error text when it cannot be made so; then nothing may be put there.
std::optional<std::string> makePrivateFolder(const std::string& folder);

// The instance lock: an exclusive lock on a file that the system drops when
// the holder ends, however it ends, so a crash never blocks the next start.
class InstanceLock {
 public:
  enum class Outcome { acquired, heldElsewhere, failed };
  // Never blocks. `error` tells why on `failed`.
  static Outcome tryAcquire(const std::string& path, std::unique_ptr<InstanceLock>& lock, std::string& error);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

// Accepts connections on a background thread. Each request is one line of at
// most `maxRequestSize` bytes; it goes to the handler on the main queue, which
// answers through `Reply` (once, from any thread) and so closes the
// connection. Peers of another user, oversized and unreadable requests are
// answered with the rejection's line and never reach the handler. Requests
// arrive side by side: each must be complete within a short time from its
// connection (else it is unreadable), and at most a bounded number are
// arriving at once (a new one turns the oldest away), so no client, silent,
// slow or many, keeps another waiting.
class CommandServer {
 public:
  static constexpr std::size_t maxRequestSize = 4096;
  enum class Rejection { otherUser, tooLong, unreadable };
  using Reply = std::function<void(const std::string& line)>;
  using Handler = std::function<void(const std::string& request, Reply reply)>;
  // Any thread; a fixed text for each rejection.
  using Rejector = std::function<std::string(Rejection)>;

  // Binds and listens at `socketPath` (replacing a socket left by an ended
  // holder of the instance lock: call it only while holding the lock), so
  // clients wait in the backlog until start(). Null with `error` set on failure.
  static std::unique_ptr<CommandServer> listen(const std::string& socketPath, std::string& error);
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // Starts accepting. Only peers running as `user` are served.
  void start(Handler handler, Rejector rejector, uid_t user);
  void start(Handler handler, Rejector rejector);
  // The time a request may take to arrive and how many may arrive at once; before start().
  void setLimits(double requestSeconds, std::size_t connections);
  static constexpr double defaultRequestSeconds = 2.0;
  static constexpr std::size_t defaultMaxConnections = 32;
  // A connection whose request line is still arriving.
  struct Arriving;

 private:
  CommandServer(int listener, int wakeRead, int wakeWrite, std::string path);
  void serve();
  void finish(Arriving& arriving);

  int listener_, wakeRead_, wakeWrite_;
  std::string path_;
  Handler handler_;
  Rejector rejector_;
  uid_t user_ = 0;
  double requestSeconds_ = defaultRequestSeconds;
  std::size_t maxConnections_ = defaultMaxConnections;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// What an app needs to run: the instance lock at `paths.lock`, which belongs
// in a folder of this user's own (the profiles folder, made here with mode
// 0700 if missing), and the command socket in the private folder. The lock
// never depends on the private folder, which another user may have taken
// where there is no per-user runtime folder: then the app runs alone as it
// should, only without commands.
struct AppChannel {
  InstanceLock::Outcome outcome = InstanceLock::Outcome::failed;
  std::unique_ptr<InstanceLock> lock;
  std::unique_ptr<CommandServer> server;  // null: commands are unavailable
  std::string error;                      // why the lock failed, or why there are no commands
};
AppChannel openAppChannel(const ChannelPaths& paths);

// Sends one request line to the server at `socketPath` and waits for its
// answer (the whole of what the server writes until it closes). Talks only to
// a server of this user.
struct CommandAnswer {
  enum class Status { answered, notRunning, failed } status = Status::failed;
  std::string text;   // the answer, when answered
  std::string error;  // why, when failed
};
CommandAnswer sendCommand(const std::string& socketPath, const std::string& request);

}  // namespace platform
