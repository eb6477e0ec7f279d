#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "JSONNumber.h"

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
// construction and written back whole after every change. Main thread only.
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

  // Callers assign entries directly and then call save().
  JSON values = JSON::object();

  // The 20 built-in defaults.
  static const JSON& defaults();

  // Typed reads: the stored value when it has the wanted type, else `fallback`.
  // A boolean is also read from the number 0 or 1; an integer from any integral
  // number that fits 64 bits (45.0 but not 12.5); a double from any number a
  // double holds exactly; arrays only when every element has the type. A JSON
  // boolean is not taken for an integer or a double: no setting mixes the two,
  // and a stray true read as 1 minute would be a surprise. Arrays are read
  // element by element: the elements of the wanted type, the others skipped.
  bool get(const std::string& key, bool fallback) const;
  std::int64_t get(const std::string& key, std::int64_t fallback) const;
  std::int64_t get(const std::string& key, int fallback) const { return get(key, static_cast<std::int64_t>(fallback)); }
  double get(const std::string& key, double fallback) const;
  std::string get(const std::string& key, const std::string& fallback) const;
  std::string get(const std::string& key, const char* fallback) const { return get(key, std::string(fallback)); }
  std::vector<std::string> get(const std::string& key, const std::vector<std::string>& fallback) const;
  std::vector<JSON> get(const std::string& key, const std::vector<JSON>& fallback) const;

  // Every element of the stored array `key`, malformed ones included; empty
  // when it is no array. Write-backs start from it so that they keep what
  // they did not mean to change.
  std::vector<JSON> elements(const std::string& key) const;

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
  bool unreadable_ = false;
  Unreadable reason_ = Unreadable::no;
};
