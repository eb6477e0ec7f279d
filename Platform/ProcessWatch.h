#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

// What the process runner needs from the system to start a child and watch it:
// pipes, a way to wake readers blocked on them, and the child's end seen at
// once. Any thread. The runner's own logic (time limits, the kill sequence,
// draining the streams) stays with the runner; only the system calls differ
// between systems (Platform/Linux/ProcessWatch.cpp here; Platform/Posix/ and
// kqueue in Platform/Mac/ on macOS).
namespace platform {

// Owns one file descriptor and closes it exactly once.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Errors from close are of no use here; the descriptor is gone either way.
  void reset();
  // Hands the descriptor to a caller that closes it itself.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

struct Pipe {
  FileDescriptor read, write;
};

// Both ends close-on-exec from the start, so a child spawned at the same moment
// by another thread never inherits them and holds them open.
bool makePipe(Pipe& pipe);

// Where a descriptor is made close-on-exec in a second step (plain POSIX), its
// maker holds this lock shared across both steps and the spawn holds it
// exclusively, so no child starts in between. A spawn that closes every
// descriptor it was not given (POSIX_SPAWN_CLOEXEC_DEFAULT) needs no lock.
std::shared_mutex& descriptorCreationLock();
// Sets FD_CLOEXEC on `fd`; false when the system refuses.
bool closeOnExec(int fd);

// A descriptor that becomes readable, for good, once `raise` is called: it
// wakes readers blocked in poll on their pipe, which closing the pipe from
// another thread would neither do nor do safely.
class StopSignal {
 public:
  bool open();
  void raise();
  // The descriptor to poll for readability.
  int descriptor() const { return wait_.get(); }

 private:
  FileDescriptor wait_;
  FileDescriptor raise_;  // where the system needs a second end (a self-pipe)
};

// A started child. Its end is watched from the start; the child stays unreaped
// until `reap`, so its pid cannot be reused while signals go to it.
class ChildProcess {
 public:
  // Starts `executable` (no shell, no PATH search) with its standard output and
  // error on the given descriptors, signal mask and dispositions reset. Null
  // when it could not be started or watched.
  static std::unique_ptr<ChildProcess> spawn(const std::string& executable, const std::vector<std::string>& arguments,
                                             int stdoutFd, int stderrFd);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // True once the child has ended, waiting at most `seconds`.
  bool waitForEnd(double seconds);
  void signal(int number);
  // The exit status, or the signal number for a child ended by a signal. -1
  // when the child has not ended (it is then killed and reaped in the
  // background) or its status is lost.
  std::int32_t reap();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  // Arranges to learn of the child's end; false when the system refuses.
  bool watch();
  void abandon();

  pid_t pid_;
  FileDescriptor exitWatch_;
  bool ended_ = false;
  bool reaped_ = false;
};

}  // namespace platform
