#include "Platform/Bundle.h"

#include <filesystem>

#include "Platform/OS.h"

namespace platform {

ExecutableBundle::ExecutableBundle(std::string executablePath) : executable_(std::move(executablePath)) {
  if (executable_.empty()) executable_ = os::executablePath();
}

std::string ExecutableBundle::bundlePath() const { return std::filesystem::path(executable_).parent_path().string(); }

}  // namespace platform
