// The macOS calls Linux has no form of, for the KIVORA_OS=posix test build
// only: each does on Linux what its macOS namesake does, so Platform/Mac/'s
// code runs and is tested here. A Mac has the real ones.
#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <mach-o/dyld.h>

extern "C" int renamex_np(const char* from, const char* to, unsigned int flags) {
  if (flags & ~static_cast<unsigned>(RENAME_EXCL)) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to,
                     (flags & RENAME_EXCL) ? static_cast<unsigned>(RENAME_NOREPLACE) : 0u);
}

extern "C" int _NSGetExecutablePath(char* buf, std::uint32_t* bufsize) {
  std::error_code ec;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const std::uint32_t needed = static_cast<std::uint32_t>(path.size() + 1);
  if (ec || buf == nullptr || *bufsize < needed) {
    *bufsize = ec ? 0 : needed;
    return -1;
  }
  std::memcpy(buf, path.c_str(), needed);
  return 0;
}

extern "C" int getpeereid(int socket, uid_t* euid, gid_t* egid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  *euid = credentials.uid;
  *egid = credentials.gid;
  return 0;
}
