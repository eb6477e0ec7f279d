#include "Platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Platform/OS.h"

namespace platform {

namespace fs = std::filesystem;

std::string FileSystem::describeErrno(int error, const std::string& path) { return path + ": " + std::strerror(error); }

namespace {

// A failed write names the file it meant to write; its folder is the user's own.
std::string describeWrite(int error, const std::string& path) {
  return FileSystem::describeErrno(error, fs::path(path).filename().string());
}

FileInfo fileInfoOf(const struct stat& st) {
  FileInfo result;
  result.isDirectory = S_ISDIR(st.st_mode);
  result.isRegularFile = S_ISREG(st.st_mode);
  result.size = static_cast<std::int64_t>(st.st_size);
  result.modifiedNanoseconds = os::modifiedNanoseconds(st);
  result.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return result;
}

}  // namespace

std::string FileSystem::homeDirectory() const {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::optional<FileInfo> FileSystem::info(const std::string& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return fileInfoOf(st);
}

bool FileSystem::fileExists(const std::string& path) const { return info(path).has_value(); }

bool FileSystem::isDirectory(const std::string& path) const {
  auto i = info(path);
  return i && i->isDirectory;
}

std::optional<FileIdentity> FileSystem::identity(const std::string& path) const {
  auto i = info(path);
  if (!i) return std::nullopt;
  return i->identity;
}

DirectoryScan::DirectoryScan(const std::string& directory) : dir_(::opendir(directory.c_str())) {}

DirectoryScan::~DirectoryScan() {
  if (dir_) ::closedir(static_cast<DIR*>(dir_));
}

const char* DirectoryScan::next() {
  current_ = nullptr;
  if (!dir_ || failed_) return nullptr;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(dir_));
    if (!entry) {
      failed_ = errno != 0;
      return nullptr;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    current_ = entry->d_name;
    return current_;
  }
}

std::optional<FileInfo> DirectoryScan::info() const {
  if (!dir_ || !current_) return std::nullopt;
  // Relative to the open folder: no path to build, no walk from the root.
  struct stat st {};
  if (::fstatat(::dirfd(static_cast<DIR*>(dir_)), current_, &st, 0) != 0) return std::nullopt;
  return fileInfoOf(st);
}

std::optional<std::vector<std::string>> FileSystem::list(const std::string& directory) const {
  int error = 0;
  auto names = list(directory, error);
  if (!names) errno = error;
  return names;
}

// Files are the user's own on Linux; a Mac backend asks the system.
int FileSystem::protectedAccessError(const std::string&) const { return 0; }

int FileSystem::protectedWriteError(const std::string&) const { return 0; }

std::optional<std::vector<std::string>> FileSystem::list(const std::string& directory, int& error) const {
  error = protectedAccessError(directory);
  if (error != 0) return std::nullopt;
  // readdir directly: the menu lists the profile folder on every rebuild.
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) {
    error = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  bool failed = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      failed = errno != 0;
      break;
    }
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (failed) error = errno;
  ::closedir(dir);
  if (failed) return std::nullopt;
  return names;
}

FileReader::FileReader(const std::string& path, std::int64_t maxBytes) : maxBytes_(maxBytes) {
  // As in FileSystem::read: never open what is no regular file, check again after opening.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) return;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileReader::read(char* buffer, std::size_t size) {
  if (fd_ < 0 || failed_) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return 0;
    }
    done_ += n;
    // The file grew while it was read.
    if (done_ > maxBytes_) {
      failed_ = true;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
}

std::optional<std::string> FileSystem::read(const std::string& path, std::int64_t maxBytes) const {
  // A FIFO or a device (or a link to one) is never opened: reading it may
  // block for ever or never end. The check after opening covers a swap.
  if (int refused = protectedAccessError(path); refused != 0) {
    errno = refused;
    return std::nullopt;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    errno = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
    return std::nullopt;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
  if (ok) {
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      data.append(buffer, static_cast<std::size_t>(n));
      // The file grew while it was read.
      if (static_cast<std::int64_t>(data.size()) > maxBytes) {
        errno = EFBIG;
        ok = false;
        break;
      }
    }
  }
  int e = errno;
  ::close(fd);
  errno = e;
  if (!ok) return std::nullopt;
  return data;
}

namespace {

// The umask can only be read by setting it, which would briefly change the mode
// of files other threads create; so it is read once, before main and any thread.
const mode_t processUmask = [] {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

constexpr std::string_view temporaryPrefix = ".kivora-";
constexpr std::size_t temporarySuffixLength = 6;  // mkstemp's XXXXXX

// Temporary names the writes leave behind when killed before the rename:
// ".kivora-XXXXXX", and ".<name>.json.XXXXXX" of earlier versions.
bool isTemporaryName(std::string_view name) {
  auto suffixIsRandom = [&](std::string_view rest) {
    return rest.size() == temporarySuffixLength && std::all_of(rest.begin(), rest.end(), [](char c) {
             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
  };
  if (name.starts_with(temporaryPrefix)) return suffixIsRandom(name.substr(temporaryPrefix.size()));
  constexpr std::string_view oldInfix = ".json.";
  const std::size_t tail = oldInfix.size() + temporarySuffixLength;
  return name.starts_with(".") && name.size() > 1 + tail &&
         name.substr(name.size() - tail, oldInfix.size()) == oldInfix &&
         suffixIsRandom(name.substr(name.size() - temporarySuffixLength));
}

}  // namespace

// Writes `data` to a fresh temporary file beside `path`; returns its name,
// which is short whatever the length of the target's name.
std::optional<std::string> FileSystem::writeTemporary(const std::string& path, const std::string& data,
                                                      std::string& error, bool durable) const {
  fs::path target(path);
  std::string pattern =
      (target.parent_path() / (std::string(temporaryPrefix) + std::string(temporarySuffixLength, 'X'))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = -1;
  if (int injected = failure(Call::open)) errno = injected;
  else fd = mkstemp(name.data());
  if (fd < 0) {
    error = describeWrite(errno, path);
    return std::nullopt;
  }
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = -1;
    if (int injected = failure(Call::write)) errno = injected;
    else n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describeWrite(errno, path);
      ::close(fd);
      ::unlink(name.data());
      return std::nullopt;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Files are created 0600 by mkstemp; give them the usual mode.
  fchmod(fd, 0666 & ~processUmask);
  int synced = -1;
  if (int injected = failure(Call::fsync)) errno = injected;
  else synced = durable ? ::fsync(fd) : 0;
  if (synced != 0) {
    error = describeWrite(errno, path);
    ::close(fd);
    ::unlink(name.data());
    return std::nullopt;
  }
  if (::close(fd) != 0) {
    error = describeWrite(errno, path);
    ::unlink(name.data());
    return std::nullopt;
  }
  return std::string(name.data());
}

FileError FileSystem::atomicWrite(const std::string& path, const std::string& data, bool durable) const {
  std::string error;
  auto temporary = writeTemporary(path, data, error, durable);
  if (!temporary) return error;
  int renamed = -1;
  if (int injected = failure(Call::rename)) errno = injected;
  else renamed = ::rename(temporary->c_str(), path.c_str());
  if (renamed != 0) {
    int e = errno;
    ::unlink(temporary->c_str());
    return describeWrite(e, path);
  }
  return std::nullopt;
}

FileError FileSystem::atomicWriteNoReplace(const std::string& path, const std::string& data) const {
  std::string error;
  auto temporary = writeTemporary(path, data, error);
  if (!temporary) return error;
  FileError moved = moveNoReplace(*temporary, path);
  if (moved) ::unlink(temporary->c_str());
  return moved;
}

int FileSystem::removeStaleTemporaries(const std::string& directory, double olderThanSeconds) const {
  auto names = list(directory);
  if (!names) return 0;
  // File times are the wall clock's, whatever clock the platform runs on.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double cutoff = std::chrono::duration<double>(now).count() - olderThanSeconds;
  int removed = 0;
  for (const auto& name : *names) {
    if (!isTemporaryName(name)) continue;
    const std::string path = directory + "/" + name;
    struct stat st {};
    // Only a regular file of our own; never what a link points to.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    const double modified = static_cast<double>(os::modifiedNanoseconds(st)) / 1e9;
    if (modified < cutoff && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

FileError FileSystem::append(const std::string& path, const std::string& data) const {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return describeErrno(errno, path);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return describeErrno(e, path);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return describeErrno(errno, path);
  return std::nullopt;
}

FileError FileSystem::createDirectories(const std::string& path) const {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec && !isDirectory(path)) return describeErrno(ec.value(), path);
  return std::nullopt;
}

FileError FileSystem::move(const std::string& from, const std::string& to) const {
  if (int injected = failure(Call::rename)) return describeErrno(injected, from);
  if (::rename(from.c_str(), to.c_str()) != 0) return describeErrno(errno, from);
  return std::nullopt;
}

FileError FileSystem::moveNoReplace(const std::string& from, const std::string& to) const {
  if (int injected = failure(Call::rename)) return describeErrno(injected, to);
  int e = os::renameNoReplace(from.c_str(), to.c_str());
  if (e == 0) return std::nullopt;
  if (e == EINVAL || e == ENOSYS) {
    // No atomic no-replace rename on this file system: a hard link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return std::nullopt;
    }
    e = errno;
  }
  return describeWrite(e, to);
}

FileError FileSystem::copy(const std::string& from, const std::string& to) const {
  auto data = read(from);
  if (!data) return describeErrno(errno ? errno : EIO, from);
  return atomicWrite(to, *data);
}

FileError FileSystem::remove(const std::string& path) const {
  std::error_code ec;
  if (!fs::remove(path, ec) || ec) return describeErrno(ec ? ec.value() : ENOENT, path);
  // The flag went with the file; a file that later gets its inode must not find it.
  std::lock_guard lock(hiddenLock_);
  hidden_.erase(path);
  return std::nullopt;
}

std::optional<bool> FileSystem::isHidden(const std::string& path) const {
  const std::optional<FileIdentity> file = identity(path);
  if (!file) return std::nullopt;
  std::lock_guard lock(hiddenLock_);
  if (auto at = hidden_.find(path); at != hidden_.end() && at->second == *file) return true;
  for (auto it = hidden_.begin(); it != hidden_.end(); ++it) {
    if (it->second != *file) continue;
    // Renamed or moved since: the flag went with it.
    hidden_.erase(it);
    hidden_[path] = *file;
    return true;
  }
  return false;
}

std::vector<std::optional<bool>> FileSystem::hiddenFlags(const std::string& folder,
                                                         const std::vector<std::string>& names) const {
  std::vector<std::optional<bool>> flags;
  flags.reserve(names.size());
  for (const auto& name : names) flags.push_back(isHidden(folder + "/" + name));
  return flags;
}

FileError FileSystem::setHidden(const std::string& path, bool hidden) {
  const std::optional<FileIdentity> file = identity(path);
  if (!file) return describeErrno(ENOENT, path);
  std::lock_guard lock(hiddenLock_);
  std::erase_if(hidden_, [&](const auto& entry) { return entry.first == path || entry.second == *file; });
  if (hidden) hidden_[path] = *file;
  return std::nullopt;
}

}  // namespace platform
