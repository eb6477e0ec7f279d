#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace apptest {

// The kivora program started as a person would, in the background: this
// process's environment with `env` laid over it, standard output and error
// into `logPath`. The destructor stops it if stop() was not called.
class KivoraProcess {
 public:
  KivoraProcess(const std::string& logPath, const std::map<std::string, std::string>& env);
  ~KivoraProcess();
  KivoraProcess(const KivoraProcess&) = delete;
  KivoraProcess& operator=(const KivoraProcess&) = delete;

  pid_t pid() const { return pid_; }
  // What it wrote so far.
  std::string log() const;
  // Waits until the log holds `line`; false after `seconds` or when the program ended.
  bool waitForLine(const std::string& line, double seconds);
  bool running();
  // SIGTERM to its process group, then SIGKILL if it is still there after a
  // few seconds; the wait status of the program.
  int stop();

 private:
  std::string logPath_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// Polls `done` every 20 ms for up to `seconds`; whether it held.
template <class Predicate>
bool eventually(Predicate done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace apptest
