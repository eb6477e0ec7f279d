#include "Platform/Bundle.h"

#include <filesystem>
#include <system_error>

namespace platform {

ExecutableBundle::ExecutableBundle(std::string executablePath)
    : executable_(std::move(executablePath)) {
  if (executable_.empty()) {
    std::error_code ec;
    executable_ = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  }
}

std::string ExecutableBundle::bundlePath() const {
  return std::filesystem::path(executable_).parent_path().string();
}

}  // namespace platform
