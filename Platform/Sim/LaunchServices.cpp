#include "Platform/Sim/LaunchServices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/FileSystem.h"

extern char** environ;

namespace sim {

namespace {

using nlohmann::json;

// The database read, changed and written under an exclusive lock of its own.
class LaunchServicesFile {
 public:
  explicit LaunchServicesFile(const MacState& state) : path_(state.root() + "/launchservices.json") {
    if (auto error = platform::FileSystem().createDirectories(state.root())) throw MacStateError(*error);
    const std::string lockPath = state.root() + "/launchservices.lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw MacStateError(platform::FileSystem::describeErrno(errno, lockPath));
    while (::flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) break;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    data_ = json::parse(text.str(), nullptr, false);
    if (!data_.is_object()) data_ = json::object();
    for (const char* key : {"apps", "pending"})
      if (!data_.contains(key) || !data_[key].is_object()) data_[key] = json::object();
  }
  ~LaunchServicesFile() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  LaunchServicesFile(const LaunchServicesFile&) = delete;
  LaunchServicesFile& operator=(const LaunchServicesFile&) = delete;

  json& apps() { return data_["apps"]; }
  json& pending() { return data_["pending"]; }
  void save() {
    if (auto error = platform::FileSystem().atomicWrite(path_, data_.dump(2) + "\n")) throw MacStateError(*error);
  }

 private:
  std::string path_;
  int fd_ = -1;
  json data_;
};

bool processRuns(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Started as Launch Services starts an app: in a session of its own, not
// waited for, its output nowhere.
bool startProgram(const std::string& executable) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv, environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace

std::string LaunchServices::path() const { return state_.root() + "/launchservices.json"; }

std::vector<std::string> LaunchServices::registerRunning(const std::string& bundleID, const std::string& executable,
                                                         int pid) const {
  LaunchServicesFile file(state_);
  file.apps()[bundleID] = {{"executable", executable}, {"pid", pid}};
  std::vector<std::string> kept;
  if (auto found = file.pending().find(bundleID); found != file.pending().end() && found->is_array())
    for (const auto& url : *found)
      if (url.is_string()) kept.push_back(url.get<std::string>());
  file.pending().erase(bundleID);
  file.save();
  return kept;
}

void LaunchServices::unregister(const std::string& bundleID, int pid) const {
  LaunchServicesFile file(state_);
  auto found = file.apps().find(bundleID);
  if (found == file.apps().end() || !found->is_object() || found->value("pid", 0) != pid) return;
  (*found)["pid"] = 0;
  file.save();
}

LaunchServices::Handover LaunchServices::openURL(const std::string& bundleID, const std::string& url) const {
  std::string executable;
  {
    LaunchServicesFile file(state_);
    bool running = false;
    if (const auto found = file.apps().find(bundleID); found != file.apps().end() && found->is_object()) {
      executable = found->value("executable", "");
      running = processRuns(found->value("pid", 0));
    }
    if (running || executable.empty()) {
      // Posted under this lock, so an app registering meanwhile either took
      // the URL from the kept ones or hears it through its inbox.
      state_.post({{"event", "url"}, {"url", url}, {"bundleID", bundleID}});
      return running ? Handover::toRunningApp : Handover::unknownApp;
    }
    file.pending()[bundleID].push_back(url);
    file.save();
  }
  return startProgram(executable) ? Handover::launched : Handover::launchFailed;
}

}  // namespace sim
