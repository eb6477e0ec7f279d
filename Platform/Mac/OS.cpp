#include <mach-o/dyld.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Platform/OS.h"

namespace platform::os {

int renameNoReplace(const char* from, const char* to) { return ::renamex_np(from, to, RENAME_EXCL) == 0 ? 0 : errno; }

std::int64_t modifiedNanoseconds(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtimespec.tv_sec) * 1000000000 + status.st_mtimespec.tv_nsec;
}

// The path the program was started by, which may go through symbolic links.
std::string executablePath() {
  std::uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);  // fails, telling the size needed
  if (size == 0) return {};
  std::string started(size, '\0');
  if (::_NSGetExecutablePath(started.data(), &size) != 0) return {};
  started.resize(std::strlen(started.c_str()));
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(started.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// CLOCK_UPTIME_RAW stops while the system sleeps, as NSProcessInfo.systemUptime does.
double awakeUptime() {
  timespec ts{};
  clock_gettime(CLOCK_UPTIME_RAW, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The per-user folder under /var/folders that only this user may enter.
std::string userTemporaryFolder() {
  char folder[1024];
  const std::size_t size = ::confstr(_CS_DARWIN_USER_TEMP_DIR, folder, sizeof folder);
  if (size > 0 && size <= sizeof folder && folder[0] == '/') return folder;
  if (const char* value = std::getenv("TMPDIR"); value && value[0] == '/') return value;
  return "/tmp";
}

}  // namespace platform::os
