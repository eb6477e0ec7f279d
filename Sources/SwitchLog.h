#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JSONNumber.h"
#include "Shell.h"

// What the app did and why something failed: one JSON line per switch, save,
// edit, import, export and update check in the profile folder's log, so that
// unattended restores are not lost without a trace, and the failures' causes
// for the notifications.
namespace SwitchLog {

// One step of a piece of work: how long it took, what it counted, and the
// distinct failures of the runs made during it.
struct Step {
  std::string name;
  double seconds = 0;
  std::vector<std::pair<std::string, std::int64_t>> counts;
  std::vector<Shell::Failure> failures;
  // What the step decided and why, as a reader of the log needs it: a restart
  // made or left out, a window frame asked for and the one it got.
  std::vector<JSON> notes = {};
};

// Collects, on the thread that makes it, the steps and the failed runs of one
// piece of work. Work running under it marks its steps with `step` and
// `count`; without a collector those do nothing.
class Collector {
 public:
  Collector();
  ~Collector();
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  void beginStep(const std::string& name);
  void count(const std::string& key, std::int64_t value);
  // A failure found without a run of its own: a permission checked beforehand,
  // or a listing that succeeded though one app in it did not answer.
  void fail(const Shell::Failure& failure);
  void note(JSON note);
  // Nobody watches this work (a restore at login, on wake, by the timer): it
  // must not close the user's windows by restarting the Finder or the Dock.
  void setUnattended(bool unattended) { unattended_ = unattended; }
  // Why `process` may not be restarted now, or nothing (and the one restart
  // of this work is taken).
  std::optional<std::string> restartRefusal(const std::string& process);
  // Ends the running step; the steps so far and every distinct failure.
  std::vector<Step> steps();
  const std::vector<Shell::Failure>& failures() const { return failures_; }

 private:
  void noteRun(const std::vector<std::string>& arguments, const Shell::Result& result);
  void endStep();

  Shell::RunObservation observation_;
  Collector* previous_;
  std::vector<Step> steps_;
  std::optional<Step> running_;
  double stepStart_ = 0;
  std::vector<Shell::Failure> failures_;
  std::vector<std::string> restarted_;
  bool unattended_ = false;
};

// For the pipelines: a step of the calling thread's collector, if there is one.
void step(const std::string& name);
void count(const std::string& key, std::int64_t value);
void fail(const Shell::Failure& failure);
void note(JSON note);
// A restart of the Finder or the Dock closes its windows and takes seconds:
// once per piece of work at most, none in unattended work. The reason when it
// may not happen now; nothing when it may (without a collector, always).
std::optional<std::string> restartRefusal(const std::string& process);

struct Record {
  std::string kind;     // "switch", "undo", "save", "edit", "import", "export", "update_check"
  std::string trigger;  // how a switch began: "manual", "auto_switch", "timer", "wake", "login", "display_change"
  std::string profile;
  std::vector<Step> steps;
  std::vector<Shell::Failure> failures;
  std::string outcome;  // "success", "partial" (done with failures), "failed", "refused"
  std::optional<std::string> message;
  // Values worth knowing that may identify the user: an SSID, a file, an address.
  std::vector<std::pair<std::string, std::string>> ssids, paths, addresses;
};

// The log and its one older generation, in the profile folder.
std::string logPath();
std::string oldLogPath();
inline constexpr std::int64_t rotationSize = 1 << 20;

// The record as one JSON object; `detailed` keeps SSIDs, paths and addresses in full.
JSON toJSON(const Record& record, double time, bool detailed);
// Adds the record with the current time, in the background, so the caller never waits for the disk.
void append(const Record& record);
// The "detailed_logging" setting: SSIDs, paths and addresses in full.
void setDetailed(bool detailed);
// Writes the line now, rotating first when the log would pass rotationSize.
void appendLine(const std::string& line);
// The last `count` records, oldest first, from the current and the old log. Blocking.
std::vector<std::string> lastLines(std::size_t count);

// A shortened form for logs a user may post: the last path component, the
// first letter of a network name, an address's host.
std::string shortPath(const std::string& path);
std::string shortSSID(const std::string& ssid);
std::string shortAddress(const std::string& address);

// One sentence per distinct cause, with where to allow what is missing, in the
// interface language; a generic script failure only when nothing more
// specific is known.
std::vector<std::string> causeSentences(const std::vector<Shell::Failure>& failures);
std::string causeName(Shell::Cause cause);
// Whether a run in the steps (but the step named `except`) was refused a
// permission, so its item was skipped.
bool lackedPermission(const std::vector<Step>& steps, const std::string& except);

// Whether each app allowed control by script, as the runs so far showed:
// "allowed" or "refused".
std::map<std::string, std::string> automationStates();

}  // namespace SwitchLog
