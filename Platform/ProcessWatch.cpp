#include "Platform/ProcessWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

std::shared_mutex& descriptorCreationLock() {
  static std::shared_mutex lock;
  return lock;
}

bool closeOnExec(int fd) { return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::string& executable,
                                                  const std::vector<std::string>& arguments, int stdoutFd,
                                                  int stderrFd) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return nullptr;
  }
  // The child must not inherit what the calling thread blocks or the app ignores.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  bool ready = true;
#ifdef POSIX_SPAWN_CLOEXEC_DEFAULT
  // Only what the file actions name reaches the child, whoever forgot FD_CLOEXEC.
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
  ready = posix_spawn_file_actions_addinherit_np(&actions, STDIN_FILENO) == 0;
  std::unique_lock<std::shared_mutex> guard;
#else
  std::unique_lock guard(descriptorCreationLock());
#endif
  ready = ready && posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO) == 0 &&
          posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO) == 0 &&
          posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attributes, &all) == 0 && posix_spawnattr_setflags(&attributes, flags) == 0;
  pid_t pid = 0;
  const bool started = ready && posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ) == 0;
  if (guard.owns_lock()) guard.unlock();
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return nullptr;

  std::unique_ptr<ChildProcess> child(new ChildProcess(pid));
  if (!child->watch()) return nullptr;  // the destructor kills and reaps it
  return child;
}

ChildProcess::~ChildProcess() {
  if (!reaped_) abandon();
}

void ChildProcess::signal(int number) { ::kill(pid_, number); }

std::int32_t ChildProcess::reap() {
  if (!waitForEnd(0)) {
    abandon();
    return -1;
  }
  reaped_ = true;
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result != pid_) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  return -1;
}

// A child still running here has had SIGKILL; only an uninterruptible wait in
// the kernel delays its end, so a background thread reaps it rather than
// making the caller block past its limits.
void ChildProcess::abandon() {
  reaped_ = true;
  ::kill(pid_, SIGKILL);
  try {
    std::thread([pid = pid_] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace platform
