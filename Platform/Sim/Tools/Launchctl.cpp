// launchctl: the per-user jobs of launchd, loaded from the real agent files in
// $HOME (bootstrap, load), removed (bootout, unload), printed and enabled.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include "Platform/FileSystem.h"
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

constexpr int notFound = 113;
constexpr int ioError = 5;

struct Target {
  std::string domain;  // "gui/501"
  std::string label;   // "" for the domain itself
};

// "gui/<uid>" or "gui/<uid>/<label>".
std::optional<Target> parseTarget(const std::string& text) {
  const std::string prefix = "gui/";
  if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  auto slash = text.find('/', prefix.size());
  std::string uid = text.substr(prefix.size(), slash == std::string::npos ? std::string::npos : slash - prefix.size());
  if (uid.empty() || !std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  Target target{prefix + uid, slash == std::string::npos ? "" : text.substr(slash + 1)};
  return target;
}

std::string ownDomain() { return "gui/" + std::to_string(getuid()); }

std::string xmlUnescape(const std::string& text) {
  static const std::pair<const char*, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string result;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : entities) {
        std::string e = entity;
        if (text.compare(i, e.size(), e) == 0) {
          result += c;
          i += e.size();
          replaced = true;
          break;
        }
      }
    if (!replaced) result += text[i++];
  }
  return result;
}

// Reads the next <string>…</string> at or after `at` (only white space before it).
std::optional<std::string> nextString(const std::string& xml, size_t& at) {
  size_t open = xml.find_first_not_of(" \t\r\n", at);
  const std::string tag = "<string>", close = "</string>";
  if (open == std::string::npos || xml.compare(open, tag.size(), tag) != 0) return std::nullopt;
  size_t end = xml.find(close, open + tag.size());
  if (end == std::string::npos) return std::nullopt;
  at = end + close.size();
  return xmlUnescape(xml.substr(open + tag.size(), end - open - tag.size()));
}

// The job in an agent file: its label and program arguments; absent when the
// file is missing or is not a property list with a label.
std::optional<LaunchdService> readAgent(const std::string& path) {
  auto xml = platform::FileSystem().read(path);
  if (!xml || xml->find("<plist") == std::string::npos) return std::nullopt;
  LaunchdService job;
  job.plist = path;
  size_t at = xml->find("<key>Label</key>");
  if (at == std::string::npos) return std::nullopt;
  at += 16;
  auto label = nextString(*xml, at);
  if (!label || label->empty()) return std::nullopt;
  job.label = *label;
  const std::string arrayTag = "<array>";
  at = xml->find("<key>ProgramArguments</key>");
  if (at != std::string::npos && (at = xml->find(arrayTag, at)) != std::string::npos) {
    at += arrayTag.size();
    while (auto argument = nextString(*xml, at)) job.program.push_back(*argument);
  }
  at = xml->find("<key>RunAtLoad</key>");
  if (at != std::string::npos) {
    size_t value = xml->find_first_not_of(" \t\r\n", at + 20);
    job.runAtLoad = value != std::string::npos && xml->compare(value, 7, "<true/>") == 0;
  }
  return job;
}

LaunchdService* findJob(Mac& mac, const std::string& domain, const std::string& label) {
  for (auto& job : mac.launchd.services)
    if (job.domain == domain && job.label == label) return &job;
  return nullptr;
}

// Removes the jobs that match, ending their running programs.
template <class Matches>
bool removeJobs(Mac& mac, Matches matches) {
  auto& jobs = mac.launchd.services;
  auto before = jobs.size();
  for (auto& job : jobs)
    if (matches(job)) mac.stopJob(job);
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(), matches), jobs.end());
  return jobs.size() != before;
}

bool removeJob(Mac& mac, const std::string& domain, const std::string& label) {
  return removeJobs(mac, [&](const LaunchdService& j) { return j.domain == domain && j.label == label; });
}

int unrecognizedTarget() {
  err("Unrecognized target specifier.\n");
  return 1;
}

int print(Invocation& call, const std::vector<std::string>& args) {
  if (args.size() != 1) return unrecognizedTarget();
  auto target = parseTarget(args[0]);
  if (!target) return unrecognizedTarget();
  Mac mac = call.state.read();
  std::string uid = target->domain.substr(4);
  if (target->label.empty()) {
    std::string text = target->domain + " = {\n\ttype = login\n\tservices = {\n";
    for (const auto& job : mac.launchd.services)
      if (job.domain == target->domain) text += "\t\t0\t-\t" + job.label + "\n";
    out(text + "\t}\n}\n");
    return 0;
  }
  const LaunchdService* job = findJob(mac, target->domain, target->label);
  if (!job) {
    err("Could not find service \"" + target->label + "\" in domain for user gui: " + uid + "\n");
    return notFound;
  }
  const bool runs = job->pid != 0 && mac.runningByPid(job->pid);
  std::string text = args[0] + " = {\n\tactive count = " + (runs ? "1" : "0") + "\n\tpath = " + job->plist +
                     "\n\ttype = LaunchAgent\n\tstate = " + (runs ? "running" : "not running") + "\n";
  if (runs) text += "\tpid = " + std::to_string(job->pid) + "\n";
  text += "\n";
  if (!job->program.empty()) {
    text += "\tprogram = " + job->program.front() + "\n\targuments = {\n";
    for (const auto& argument : job->program) text += "\t\t" + argument + "\n";
    text += "\t}\n\n";
  }
  const bool enabled = job->enabled && mac.backgroundItemAllowed(job->label);
  text +=
      std::string("\tproperties = ") + (enabled ? "" : "disabled | ") + (job->runAtLoad ? "runatload" : "") + "\n}\n";
  out(text);
  return 0;
}

int bootout(Invocation& call, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return unrecognizedTarget();
  auto target = parseTarget(args[0]);
  if (!target) return unrecognizedTarget();
  std::string label = target->label;
  if (args.size() == 2) {
    auto job = readAgent(args[1]);
    if (!job) {
      err("Boot-out failed: 5: Input/output error\n");
      return ioError;
    }
    label = job->label;
  }
  if (label.empty()) return unrecognizedTarget();
  if (!call.state.change([&](Mac& mac) { return removeJob(mac, target->domain, label); })) {
    err("Boot-out failed: 113: Could not find specified service\n");
    return notFound;
  }
  return 0;
}

// What Login Items shows for a job: the app it opens, else its program's name.
std::string backgroundItemName(const LaunchdService& job) {
  for (const auto& argument : job.program) {
    std::string name = argument;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (name.ends_with(".app")) return name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 5);
  }
  if (job.program.empty()) return job.label;
  return job.program.front().substr(job.program.front().rfind('/') + 1);
}

// From macOS 13 a job the system has not seen yet is a new background item:
// the person is told and may switch it off in Login Items.
void noteBackgroundItem(Mac& mac, const LaunchdService& job) {
  if (!mac.atLeastMacOS(13, 0) || mac.launchd.backgroundItems.count(job.label)) return;
  mac.launchd.backgroundItems[job.label] = true;
  mac.deliverNotification("Background Items Added", "",
                          "\u201C" + backgroundItemName(job) +
                              "\u201D is an item that can run in the background. You can manage this in Login Items "
                              "Settings.");
}

// Loads agent files into a domain; `verb` names the command in its messages.
int loadFiles(Invocation& call, const std::string& domain, const std::vector<std::string>& paths,
              const std::string& verb) {
  if (paths.empty()) {
    err("Usage: launchctl " + lowercase(verb) + " <domain-target> <path> ...\n");
    return 1;
  }
  for (const auto& path : paths) {
    auto job = readAgent(path);
    bool loaded = job && call.state.change([&](Mac& mac) {
      if (findJob(mac, domain, job->label)) return false;
      job->domain = domain;
      noteBackgroundItem(mac, *job);
      // One the person switched off in Login Items is loaded disabled and never runs.
      if (!mac.backgroundItemAllowed(job->label)) job->enabled = false;
      mac.launchd.services.push_back(*job);
      if (job->runAtLoad && job->enabled) mac.startJob(mac.launchd.services.back());
      return true;
    });
    if (!loaded) {
      err(verb + " failed: 5: Input/output error\n");
      return ioError;
    }
  }
  return 0;
}

int bootstrap(Invocation& call, const std::vector<std::string>& args) {
  if (args.empty()) return unrecognizedTarget();
  auto target = parseTarget(args[0]);
  if (!target || !target->label.empty()) return unrecognizedTarget();
  return loadFiles(call, target->domain, std::vector<std::string>(args.begin() + 1, args.end()), "Bootstrap");
}

std::vector<std::string> withoutFlags(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  for (const auto& arg : args)
    if (arg != "-w" && arg != "-F") paths.push_back(arg);
  return paths;
}

int load(Invocation& call, const std::vector<std::string>& args) {
  return loadFiles(call, ownDomain(), withoutFlags(args), "Load");
}

int unload(Invocation& call, const std::vector<std::string>& args) {
  auto paths = withoutFlags(args);
  if (paths.empty()) {
    err("Usage: launchctl unload <path> ...\n");
    return 1;
  }
  for (const auto& path : paths) {
    bool removed = call.state.change([&](Mac& mac) {
      auto job = readAgent(path);
      return removeJobs(mac,
                        [&](const LaunchdService& j) { return j.plist == path || (job && j.label == job->label); });
    });
    if (!removed) {
      err("Unload failed: 113: Could not find specified service\n");
      return notFound;
    }
  }
  return 0;
}

int setEnabled(Invocation& call, const std::vector<std::string>& args, bool enabled) {
  if (args.size() != 1) return unrecognizedTarget();
  auto target = parseTarget(args[0]);
  if (!target || target->label.empty()) return unrecognizedTarget();
  // An override for a job that is not loaded is accepted and has nothing to change.
  // Login Items' switch wins over an override: the person's word, not the app's.
  call.state.change([&](Mac& mac) {
    if (LaunchdService* job = findJob(mac, target->domain, target->label))
      job->enabled = enabled && mac.backgroundItemAllowed(job->label);
  });
  return 0;
}

// The jobs of the domain that will not run: switched off in Login Items or disabled.
int printDisabled(Invocation& call, const std::vector<std::string>& args) {
  if (args.size() != 1) return unrecognizedTarget();
  auto target = parseTarget(args[0]);
  if (!target || !target->label.empty()) return unrecognizedTarget();
  Mac mac = call.state.read();
  std::map<std::string, bool> disabled;
  for (const auto& [label, allowed] : mac.launchd.backgroundItems)
    if (!allowed) disabled[label] = true;
  for (const auto& job : mac.launchd.services)
    if (job.domain == target->domain) disabled[job.label] = disabled[job.label] || !job.enabled;
  std::string text = "disabled services = {\n";
  for (const auto& [label, off] : disabled) text += "\t\"" + label + "\" => " + (off ? "disabled" : "enabled") + "\n";
  out(text + "}\n");
  return 0;
}

int list(Invocation& call) {
  std::string text = "PID\tStatus\tLabel\n";
  Mac mac = call.state.read();
  for (const auto& job : mac.launchd.services)
    if (job.domain == ownDomain())
      text += (job.pid && mac.runningByPid(job.pid) ? std::to_string(job.pid) : "-") + "\t0\t" + job.label + "\n";
  out(text);
  return 0;
}

int launchctlTool(Invocation& call) {
  if (call.args.empty()) {
    err("Usage: launchctl <subcommand> ... | help [subcommand]\n");
    return 1;
  }
  std::string command = call.args.front();
  std::vector<std::string> args(call.args.begin() + 1, call.args.end());
  if (command == "print") return print(call, args);
  if (command == "print-disabled") return printDisabled(call, args);
  if (command == "bootout") return bootout(call, args);
  if (command == "bootstrap") return bootstrap(call, args);
  if (command == "enable") return setEnabled(call, args, true);
  if (command == "disable") return setEnabled(call, args, false);
  if (command == "load") return load(call, args);
  if (command == "unload") return unload(call, args);
  if (command == "list" && args.empty()) return list(call);
  err("Unrecognized subcommand: " + command + "\nUsage: launchctl <subcommand> ... | help [subcommand]\n");
  return 1;
}

}  // namespace
}  // namespace sim::tools

int launchctlMain(int argc, char** argv) { return sim::tools::run("launchctl", argc, argv, sim::tools::launchctlTool); }
