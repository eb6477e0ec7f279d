#include "Platform/Sim/HostDesktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sim::host {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool switchedOn(const char* name) {
  std::string setting = variable(name);
  return setting != "off" && setting != "0" && setting != "no";
}

bool hasDisplay() { return !variable("DISPLAY").empty() || !variable("WAYLAND_DISPLAY").empty(); }

bool hasSessionBus() {
  if (!variable("DBUS_SESSION_BUS_ADDRESS").empty()) return true;
  std::string runtime = variable("XDG_RUNTIME_DIR");
  struct stat info {};
  return !runtime.empty() && ::stat((runtime + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::optional<std::string> onPath(const std::string& program) {
  std::string path = variable("PATH");
  for (size_t start = 0; start <= path.size();) {
    size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    std::string folder = path.substr(start, colon - start);
    std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return std::nullopt;
}

// Starts the program detached from us: a grandchild in its own session with
// no descriptor of ours, so whoever reads our output never waits for it.
void spawnDetached(const std::string& program, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::close_range(3, ~0U, 0);
      ::execv(program.c_str(), argv.data());
    }
    ::_exit(0);
  }
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool showsNotifications() {
  return switchedOn("KIVORA_SIM_DESKTOP_NOTIFICATIONS") && hasSessionBus() && onPath("notify-send").has_value();
}

void showNotifications(const std::vector<Notification>& notifications) {
  if (notifications.empty() || !showsNotifications()) return;
  auto notifySend = onPath("notify-send");
  if (!notifySend) return;
  for (const Notification& note : notifications) {
    if (note.silenced) continue;  // Do Not Disturb: the list only
    std::string summary = note.title;
    if (!note.subtitle.empty()) summary += summary.empty() ? note.subtitle : " – " + note.subtitle;
    // "--" ends the options, so a text that starts with a dash stays a text.
    spawnDetached(*notifySend, {"notify-send", "--app-name=" + (note.title.empty() ? "osascript" : note.title), "--",
                                summary, note.body});
  }
}

bool open(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool handled = url.find(':') != std::string::npos && (scheme == "http" || scheme == "https" || scheme == "file");
  if (!handled || !switchedOn("KIVORA_SIM_DESKTOP_OPEN") || !hasDisplay()) return false;
  auto opener = onPath("xdg-open");
  if (!opener) return false;
  spawnDetached(*opener, {"xdg-open", url});
  return true;
}

}  // namespace sim::host
