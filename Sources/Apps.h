#pragma once

// STAND-IN until the applications adapter lands: only the record type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JSONNumber.h"

namespace Apps {

struct AppInfo {
  std::string name;
  std::optional<std::string> bundleID;
  std::string path;
  std::vector<IntDict> windows;
  std::optional<std::int32_t> pid;
  bool operator==(const AppInfo&) const = default;
};

}  // namespace Apps
