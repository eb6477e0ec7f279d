#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// The few system calls whose names differ between the systems the platform
// layer runs on, behind one name each (Platform/Linux/OS.cpp here,
// Platform/Mac/OS.cpp on macOS; the macOS forms are named beside each). Any thread.
namespace platform::os {

// Renames `from` to `to` unless `to` exists: 0, or the errno value (EEXIST when
// it exists; EINVAL or ENOSYS where the file system has no such rename).
// macOS: renamex_np(RENAME_EXCL).
int renameNoReplace(const char* from, const char* to);

// A file's modification time in nanoseconds since 1970. macOS: st_mtimespec.
std::int64_t modifiedNanoseconds(const struct stat& status);

// The absolute path of the running executable; empty when it cannot be told.
// macOS: _NSGetExecutablePath, then realpath.
std::string executablePath();

// Seconds the system has been awake since it booted: time asleep does not
// count, as in the figure macOS reports as the system uptime
// (mach_absolute_time there).
double awakeUptime();

// The user's own folder for temporary files and sockets: $XDG_RUNTIME_DIR,
// else $TMPDIR, else /tmp. macOS: confstr(_CS_DARWIN_USER_TEMP_DIR), a folder
// of mode 0700 under /var/folders.
std::string userTemporaryFolder();

}  // namespace platform::os
