#include "app/KivoraProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace apptest {

KivoraProcess::KivoraProcess(const std::string& logPath, const std::map<std::string, std::string>& env)
    : logPath_(logPath) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) variables[key] = value;
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : variables) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = KIVORA_BINARY;
  std::vector<char*> argv{program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A process group of its own, so stopping it reaches the tools it runs too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start kivora: ") + std::strerror(spawned));
}

KivoraProcess::~KivoraProcess() {
  if (pid_ > 0) stop();
}

std::string KivoraProcess::log() const {
  std::ifstream file(logPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool KivoraProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  if (done == pid_) {
    status_ = status;
    pid_ = -1;
  }
  return false;
}

bool KivoraProcess::waitForLine(const std::string& line, double seconds) {
  return eventually([&] { return log().find(line + "\n") != std::string::npos || !running(); }, seconds) &&
         log().find(line + "\n") != std::string::npos;
}

int KivoraProcess::stop() {
  if (pid_ <= 0) return status_;
  const pid_t group = pid_;
  ::kill(-group, SIGTERM);
  if (!eventually([&] { return !running(); }, 5)) {
    ::kill(-group, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  // Whatever it had started goes with it.
  ::kill(-group, SIGKILL);
  return status_;
}

}  // namespace apptest
