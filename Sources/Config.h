#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include "JSONNumber.h"
#include "Settings.h"

// Where the app keeps its data: one hidden folder in the home directory.
namespace Paths {
// ~/.harbend (the home directory as the platform's file system reports it).
std::string profilesDir();
// The same for the home folder `home`, before the platform is set up.
std::string profilesDir(const std::string& home);
// ~/.harbend/_config.json
std::string configPath();
}  // namespace Paths

// All settings: one flat JSON object merged over the built-in defaults at
// construction and written back whole after every change; keys the app does
// not know are kept and written back as they were. Main thread only.
class Config {
 public:
  // A larger file is not read: settings take a few kilobytes, and reading a
  // runaway file at every start would cost seconds and memory.
  static constexpr std::int64_t maxFileBytes = std::int64_t{1} << 20;

  // Why the file, when there was one, gave the defaults.
  enum class Unreadable { no, damaged, tooLarge };

  // Loads the file; never fails and never writes. A file that is there but
  // cannot be read as an object (or nests too deep, or is larger than
  // maxFileBytes) gives the defaults.
  Config();

  // All settings as stored, for a copy handed to background work.
  const JSON& values() const { return values_; }

  // Every entry of the table marked Stored::withDefaults.
  static const JSON& defaults();

  // Typed reads and writes, through the table in Settings.h only. A read gives
  // the stored value when it has the setting's type, else its fallback (the
  // rules are Settings::read's). Writers call save() after their change.
  template <class T>
  T get(const Settings::Setting<T>& setting) const {
    return Settings::read(values_, setting);
  }
  template <class T>
  void set(const Settings::Setting<T>& setting, std::type_identity_t<T> value) {
    values_[std::string(setting.key)] = std::move(value);
  }
  // Stores `value` as it is, of whatever type: write-backs that keep the
  // malformed elements of a list, and tests of what a stray value does.
  template <class T>
  void store(const Settings::Setting<T>& setting, JSON value) {
    values_[std::string(setting.key)] = std::move(value);
  }
  // The value stored for `setting` as it is; null when there is none.
  template <class T>
  const JSON* stored(const Settings::Setting<T>& setting) const {
    return JSONNumber::member(values_, std::string(setting.key));
  }

  // Every element of the stored array, malformed ones included; empty when it
  // is no array. Write-backs start from it so that they keep what they did not
  // mean to change.
  template <class T>
  std::vector<JSON> elements(const Settings::Setting<T>& setting) const {
    const JSON* value = stored(setting);
    if (!value || !value->is_array()) return {};
    return {value->begin(), value->end()};
  }

  // Writes the whole dictionary, sorted and pretty-printed, atomically; logs and
  // returns false on failure, keeping the values. After a load that could not
  // read the file, the first save first moves that file to
  // unreadableCopyPath(), or beside an earlier copy as ".2", ".3", ... (no copy
  // replaces another), and calls onKeptUnreadableFile with the copy's name; if
  // it cannot be moved, nothing is written.
  bool save();

  // ~/.harbend/_config.json.unreadable
  static std::string unreadableCopyPath();
  std::function<void(const std::string& keptAs)> onKeptUnreadableFile;
  // What the load found; kept after the file has been set aside.
  Unreadable unreadableReason() const { return reason_; }

 private:
  bool keepUnreadableFile();
  JSON values_ = JSON::object();
  bool unreadable_ = false;
  Unreadable reason_ = Unreadable::no;
};
