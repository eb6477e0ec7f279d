#include "sim/SimTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "Platform/FileSystem.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/SimPrograms.h"

extern char** environ;

namespace simtest {

namespace {

void drain(int fds[2], std::string& out, std::string& err) {
  pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (::poll(polls, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (polls[i].fd < 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(polls[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(polls[i].fd);
        polls[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) {
    if (value.empty()) variables.erase(key);
    else variables[key] = value;
  }
  std::vector<std::string> envStrings, argStrings{program};
  for (const auto& [key, value] : variables) envStrings.push_back(key + "=" + value);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> envp, argv;
  for (auto& s : envStrings) envp.push_back(s.data());
  for (auto& s : argStrings) argv.push_back(s.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Outcome outcome;
  int reads[2] = {outPipe[0], errPipe[0]};
  if (spawned != 0) {
    ::close(reads[0]);
    ::close(reads[1]);
    outcome.err = std::string("spawn failed: ") + std::strerror(spawned);
    return outcome;
  }
  drain(reads, outcome.out, outcome.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

std::string linkPath(const std::string& root, const std::string& name) {
  for (const auto& link : sim::programLinks())
    if (link.name == name) return root + link.macPath;
  throw std::invalid_argument("no outside program named " + name);
}

SimSandbox::SimSandbox(const std::string& homeName)
    : base([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivora-sim-test.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
      }()),
      root(base + "/root"),
      home(base + "/" + homeName),
      desktop(home + "/Desktop"),
      state(root) {
  std::filesystem::create_directories(desktop);
  for (const char* name : {"HOME", "KIVORA_SIM_ROOT"})
    if (const char* value = std::getenv(name)) saved_[name] = value;
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("KIVORA_SIM_ROOT", root.c_str(), 1);
  // The tests' notifications and opened pages stay in mac.json, off the desktop of whoever runs them.
  ::setenv("KIVORA_SIM_DESKTOP_NOTIFICATIONS", "off", 1);
  ::setenv("KIVORA_SIM_DESKTOP_OPEN", "off", 1);
}

SimSandbox::~SimSandbox() {
  for (const char* name : {"HOME", "KIVORA_SIM_ROOT"}) {
    auto it = saved_.find(name);
    if (it != saved_.end()) ::setenv(name, it->second.c_str(), 1);
    else ::unsetenv(name);
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

void SimSandbox::linkTools() const {
  if (auto error = sim::linkPrograms(root, KIVORA_SIM_TOOLS)) throw std::runtime_error(*error);
}

Outcome SimSandbox::tool(const std::string& name, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) const {
  std::map<std::string, std::string> all{{"HOME", home}, {"KIVORA_SIM_ROOT", root}};
  for (const auto& [key, value] : env) all[key] = value;
  return runProgram(linkPath(root, name), args, all);
}

Outcome SimSandbox::cli(const std::vector<std::string>& args) const {
  return runProgram(KIVORA_SIM_CLI, args, {{"HOME", home}, {"KIVORA_SIM_ROOT", root}, {"KIVORA_HOME", home}});
}

void SimSandbox::quitsFinished() const {
  state.change([](sim::Mac& mac) {
    std::vector<std::int32_t> quitting;
    for (const sim::RunningApp& app : mac.running)
      if (app.quitsAt > 0) quitting.push_back(app.pid);
    for (std::int32_t pid : quitting) mac.removeProcess(pid);
  });
}

std::string SimSandbox::touch(const std::string& relative, const std::string& text) const {
  std::string path = home + "/" + relative;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (auto error = platform::FileSystem().atomicWrite(path, text)) throw std::runtime_error(*error);
  return path;
}

}  // namespace simtest
