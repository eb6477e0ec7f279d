#pragma once

#include <string>

#include "Platform/Service.h"

namespace platform {

enum class Program { osascript, defaults, killall, open, networksetup, ipconfig, launchctl, which };

// Where the outside programs live: at their macOS paths on a Mac, under the
// sim root on the simulated Mac. Any thread.
class Programs final : public Service<Programs> {
 public:
  explicit Programs(std::string root = {}) : root_(std::move(root)) {}

  // The absolute path of one of the system's programs ("/usr/bin/osascript").
  std::string path(Program program) const;
  // Any absolute macOS path ("/opt/homebrew/bin/brightness") as this machine reaches it.
  std::string mapped(const std::string& macPath) const { return root_ + macPath; }
  const std::string& root() const { return root_; }

  // The macOS path of a program, without the root.
  static const char* macPath(Program program);

 private:
  std::string root_;
};

}  // namespace platform
