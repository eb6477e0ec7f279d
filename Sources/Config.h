#pragma once

#include <string>
#include <vector>

#include "JSONNumber.h"

// Where the app keeps its data: one hidden folder in the home directory.
namespace Paths {
// ~/.harbend (the home directory as the platform's file system reports it).
std::string profilesDir();
// ~/.harbend/_config.json
std::string configPath();
}  // namespace Paths

// All settings: one flat JSON object merged over the built-in defaults at
// construction and written back whole after every change. Main thread only.
class Config {
 public:
  // Loads the file; never fails and never writes.
  Config();

  // Callers assign entries directly and then call save().
  JSON values = JSON::object();

  // The 20 built-in defaults.
  static const JSON& defaults();

  // Typed reads: the stored value when it has the wanted type, else `fallback`.
  bool get(const std::string& key, bool fallback) const;
  std::int64_t get(const std::string& key, std::int64_t fallback) const;
  std::int64_t get(const std::string& key, int fallback) const { return get(key, static_cast<std::int64_t>(fallback)); }
  double get(const std::string& key, double fallback) const;
  std::string get(const std::string& key, const std::string& fallback) const;
  std::string get(const std::string& key, const char* fallback) const { return get(key, std::string(fallback)); }
  std::vector<std::string> get(const std::string& key, const std::vector<std::string>& fallback) const;
  std::vector<JSON> get(const std::string& key, const std::vector<JSON>& fallback) const;

  // Writes the whole dictionary, sorted and pretty-printed, atomically; logs and
  // returns false on failure, keeping the values.
  bool save();
};
