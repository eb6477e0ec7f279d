#include "SwitchLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/FileSystem.h"
#include "Profiles.h"
#include "Text.h"

namespace SwitchLog {

using Localization::text;

namespace {
thread_local Collector* currentCollector = nullptr;

std::mutex statesLock;
std::map<std::string, std::string>& states() {
  static std::map<std::string, std::string> table;
  return table;
}

// The log's file operations come from any thread; one at a time keeps rotation sound.
std::mutex& fileLock() {
  static std::mutex lock;
  return lock;
}

const std::string* scriptOf(const std::vector<std::string>& arguments) {
  return arguments.size() == 2 && arguments[0] == "-e" ? &arguments[1] : nullptr;
}

void addDistinct(std::vector<Shell::Failure>& list, const Shell::Failure& failure) {
  if (std::find(list.begin(), list.end(), failure) == list.end()) list.push_back(failure);
}
}  // namespace

Collector::Collector()
    : observation_([this](const std::string& executable, const std::vector<std::string>& arguments,
                          const Shell::Result& result, double) {
        // `defaults read` of a key that was never written answers so: no failure.
        if (executable.ends_with("/defaults") && !arguments.empty() && arguments[0] == "read" &&
            result.errorOutput.find("does not exist") != std::string::npos)
          return;
        noteRun(arguments, result);
      }),
      previous_(std::exchange(currentCollector, this)) {}

Collector::~Collector() { currentCollector = previous_; }

void Collector::noteRun(const std::vector<std::string>& arguments, const Shell::Result& result) {
  const std::string* script = scriptOf(arguments);
  const Shell::Failure failure = Shell::diagnose(result, script ? *script : std::string());
  if (script) {
    const std::string app = Shell::addressedApplication(result.errorOutput, *script);
    std::lock_guard lock(statesLock);
    auto& state = states();
    if (!app.empty() && failure.cause == Shell::Cause::permissionRefused) {
      state[app] = "refused";
    } else if (!app.empty() && failure.cause == Shell::Cause::scriptError) {
      // An error of the app's own is its answer: it let the script in.
      state[app] = "allowed";
    } else if (!app.empty() && result.code == 0 && !state.count(app)) {
      // A script that ended well may have caught a refusal in a try block, so
      // it never turns a known refusal into an allowance.
      state[app] = "allowed";
    }
  }
  fail(failure);
}

void Collector::fail(const Shell::Failure& failure) {
  if (failure.cause == Shell::Cause::none) return;
  addDistinct(failures_, failure);
  if (running_) addDistinct(running_->failures, failure);
}

void Collector::beginStep(const std::string& name) {
  endStep();
  running_ = Step{name, 0, {}, {}};
  stepStart_ = platform::Clock::shared().now();
}

void Collector::count(const std::string& key, std::int64_t value) {
  if (running_) running_->counts.emplace_back(key, value);
}

void Collector::note(JSON note) {
  if (running_) running_->notes.push_back(std::move(note));
}

std::optional<std::string> Collector::restartRefusal(const std::string& process) {
  if (unattended_) return std::string("unattended");
  if (std::find(restarted_.begin(), restarted_.end(), process) != restarted_.end())
    return std::string("already_restarted");
  restarted_.push_back(process);
  return std::nullopt;
}

void Collector::endStep() {
  if (!running_) return;
  running_->seconds = std::max(0.0, platform::Clock::shared().now() - stepStart_);
  steps_.push_back(std::move(*running_));
  running_.reset();
}

std::vector<Step> Collector::steps() {
  endStep();
  return steps_;
}

void step(const std::string& name) {
  if (currentCollector) currentCollector->beginStep(name);
}

void count(const std::string& key, std::int64_t value) {
  if (currentCollector) currentCollector->count(key, value);
}

void fail(const Shell::Failure& failure) {
  if (currentCollector) currentCollector->fail(failure);
}

void note(JSON note) {
  if (currentCollector) currentCollector->note(std::move(note));
}

std::optional<std::string> restartRefusal(const std::string& process) {
  if (!currentCollector) return std::nullopt;
  return currentCollector->restartRefusal(process);
}

std::string logPath() { return Paths::profilesDir() + "/_log.jsonl"; }
std::string oldLogPath() { return Paths::profilesDir() + "/_log.1.jsonl"; }

std::string shortPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return path.empty() ? path : "…";
  return "…/" + path.substr(slash + 1);
}

std::string shortSSID(const std::string& ssid) {
  if (ssid.empty()) return ssid;
  // The first character, whole: a cut inside a UTF-8 sequence would make the line invalid.
  std::size_t length = 1;
  while (length < ssid.size() && (static_cast<unsigned char>(ssid[length]) & 0xC0) == 0x80) ++length;
  return ssid.substr(0, length) + "…";
}

std::string shortAddress(const std::string& address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string::npos) return "…";
  const std::size_t hostStart = scheme + 3;
  const std::size_t hostEnd = address.find_first_of("/?#", hostStart);
  return address.substr(0, hostEnd) + (hostEnd == std::string::npos ? "" : "/…");
}

std::string causeName(Shell::Cause cause) {
  switch (cause) {
    case Shell::Cause::none: return "none";
    case Shell::Cause::permissionRefused: return "permission_refused";
    case Shell::Cause::accessibilityMissing: return "accessibility_missing";
    case Shell::Cause::timedOut: return "timed_out";
    case Shell::Cause::appNotRunning: return "app_not_running";
    case Shell::Cause::scriptError: return "script_error";
    case Shell::Cause::notStarted: return "not_started";
  }
  return "unknown";
}

namespace {
JSON failureJSON(const Shell::Failure& failure) {
  JSON object = JSON::object();
  object["cause"] = causeName(failure.cause);
  if (!failure.application.empty()) object["app"] = failure.application;
  if (failure.errorNumber) object["error"] = *failure.errorNumber;
  return object;
}

JSON failuresJSON(const std::vector<Shell::Failure>& failures) {
  JSON list = JSON::array();
  for (const auto& failure : failures) list.push_back(failureJSON(failure));
  return list;
}
}  // namespace

JSON toJSON(const Record& record, double time, bool detailed) {
  JSON object = JSON::object();
  object["time"] = Profiles::timestamp(time);
  object["kind"] = record.kind;
  if (!record.trigger.empty()) object["trigger"] = record.trigger;
  if (!record.profile.empty()) object["profile"] = record.profile;
  JSON steps = JSON::array();
  for (const Step& step : record.steps) {
    JSON entry = JSON::object();
    entry["step"] = step.name;
    // Milliseconds are what a reader compares; more digits only lengthen the line.
    entry["seconds"] = static_cast<double>(std::llround(step.seconds * 1000)) / 1000;
    for (const auto& [key, value] : step.counts) entry[key] = value;
    if (!step.failures.empty()) entry["failures"] = failuresJSON(step.failures);
    if (!step.notes.empty()) entry["notes"] = step.notes;
    steps.push_back(std::move(entry));
  }
  if (!steps.empty()) object["steps"] = std::move(steps);
  if (!record.failures.empty()) object["failures"] = failuresJSON(record.failures);
  for (const auto& [key, value] : record.ssids) object[key] = detailed ? value : shortSSID(value);
  for (const auto& [key, value] : record.paths) object[key] = detailed ? value : shortPath(value);
  for (const auto& [key, value] : record.addresses) object[key] = detailed ? value : shortAddress(value);
  object["outcome"] = record.outcome;
  if (record.message) object["message"] = *record.message;
  return object;
}

void appendLine(const std::string& line) {
  std::lock_guard lock(fileLock());
  auto& files = platform::FileSystem::shared();
  const std::string path = logPath();
  if (files.createDirectories(Paths::profilesDir())) return;
  if (auto info = files.info(path); info && info->size + static_cast<std::int64_t>(line.size()) + 1 > rotationSize)
    files.move(path, oldLogPath());
  files.append(path, line + "\n");
}

namespace {
std::atomic<bool> detailedLog{false};
}  // namespace

void setDetailed(bool detailed) { detailedLog = detailed; }

void append(const Record& record) {
  const double time = platform::Clock::shared().now();
  std::string line = toJSON(record, time, detailedLog).dump(-1, ' ', false, JSON::error_handler_t::replace);
  platform::Dispatch::shared().global(platform::QoS::utility).async([line = std::move(line)] { appendLine(line); });
}

std::vector<std::string> lastLines(std::size_t count) {
  std::lock_guard lock(fileLock());
  std::deque<std::string> lines;
  for (const std::string& path : {oldLogPath(), logPath()}) {
    auto content = platform::FileSystem::shared().read(path);
    if (!content) continue;
    for (auto& line : Text::nonEmptyLines(*content)) {
      lines.push_back(std::move(line));
      if (lines.size() > count) lines.pop_front();
    }
  }
  return {lines.begin(), lines.end()};
}

bool lackedPermission(const std::vector<Step>& steps, const std::string& except) {
  for (const auto& step : steps) {
    if (step.name == except) continue;
    for (const auto& failure : step.failures)
      if (failure.cause == Shell::Cause::permissionRefused || failure.cause == Shell::Cause::accessibilityMissing)
        return true;
  }
  return false;
}

std::vector<std::string> causeSentences(const std::vector<Shell::Failure>& failures) {
  const bool specific = std::any_of(failures.begin(), failures.end(), [](const Shell::Failure& f) {
    return f.cause != Shell::Cause::scriptError && f.cause != Shell::Cause::none;
  });
  std::vector<std::string> sentences;
  std::set<std::pair<Shell::Cause, std::string>> named;
  for (const auto& failure : failures) {
    if (failure.cause == Shell::Cause::none || (specific && failure.cause == Shell::Cause::scriptError)) continue;
    // Accessibility is the app's, not one target's: named once whatever the app.
    const std::string app = failure.cause == Shell::Cause::accessibilityMissing ? "" : failure.application;
    if (!named.insert({failure.cause, app}).second) continue;
    const bool known = !app.empty();
    std::string sentence;
    switch (failure.cause) {
      case Shell::Cause::permissionRefused:
        sentence = text("Kivora darf " + (known ? app : "eine App") +
                            " nicht steuern: erlaube es in Systemeinstellungen › Datenschutz & Sicherheit › Automation",
                        "Kivora may not control " + (known ? app : "an app") +
                            ": allow it in System Settings › Privacy & Security › Automation");
        break;
      case Shell::Cause::accessibilityMissing:
        sentence = text(
            "Kivora fehlt die Berechtigung für Bedienungshilfen: erlaube sie in Systemeinstellungen › "
            "Datenschutz & Sicherheit › Bedienungshilfen",
            "Kivora lacks accessibility access: allow it in System Settings › Privacy & Security › "
            "Accessibility");
        break;
      case Shell::Cause::timedOut:
        sentence = known ? text(app + " hat nicht rechtzeitig geantwortet", app + " did not answer in time")
                         : text("Ein Hilfsprogramm wurde nicht rechtzeitig fertig", "A helper did not finish in time");
        break;
      case Shell::Cause::appNotRunning:
        sentence = known ? text(app + " lief nicht", app + " was not running")
                         : text("Eine App lief nicht", "An app was not running");
        break;
      case Shell::Cause::scriptError: {
        const std::string number = failure.errorNumber ? " (" + std::to_string(*failure.errorNumber) + ")" : "";
        sentence = known ? text("Ein Skript für " + app + " ist fehlgeschlagen" + number,
                                "A script for " + app + " failed" + number)
                         : text("Ein Skript ist fehlgeschlagen" + number, "A script failed" + number);
        break;
      }
      case Shell::Cause::notStarted:
        sentence = text("Ein Hilfsprogramm konnte nicht gestartet werden", "A helper program could not be started");
        break;
      case Shell::Cause::none: break;
    }
    sentences.push_back(std::move(sentence));
  }
  return sentences;
}

std::map<std::string, std::string> automationStates() {
  std::lock_guard lock(statesLock);
  return states();
}

}  // namespace SwitchLog
