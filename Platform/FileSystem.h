#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Service.h"

namespace platform {

// Identifies a file independently of the name it was reached by (device and inode).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  bool isDirectory = false;
  bool isRegularFile = false;
  std::int64_t size = 0;
  // Modification time in nanoseconds since 1970.
  std::int64_t modifiedNanoseconds = 0;
  FileIdentity identity;
};

// The entries of one folder read one at a time, in the folder's own order,
// with the status of an entry on request: a listing that only checks what
// changed allocates nothing per entry. Any thread; one scan per thread.
class DirectoryScan {
 public:
  explicit DirectoryScan(const std::string& directory);
  ~DirectoryScan();
  DirectoryScan(const DirectoryScan&) = delete;
  DirectoryScan& operator=(const DirectoryScan&) = delete;

  // False when the folder could not be opened.
  bool isOpen() const { return dir_ != nullptr; }
  // The next name without "." and "..", or nullptr at the end; valid until the next call.
  const char* next();
  // A read error ended the scan early.
  bool failed() const { return failed_; }
  // The status of the entry next() returned last, following a link as stat does.
  std::optional<FileInfo> info() const;

 private:
  void* dir_ = nullptr;
  const char* current_ = nullptr;
  bool failed_ = false;
};

// A regular file of at most `maxBytes` read in pieces, with the checks of
// FileSystem::read (no FIFO or device is opened; a file that grows past the
// limit fails), so a large file need not be held whole. Any thread.
class FileReader {
 public:
  FileReader(const std::string& path, std::int64_t maxBytes);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Up to `size` bytes; 0 at the end or after a failure.
  std::size_t read(char* buffer, std::size_t size);
  bool failed() const { return failed_; }

 private:
  int fd_ = -1;
  std::int64_t maxBytes_ = 0;
  std::int64_t done_ = 0;
  bool failed_ = false;
};

// Failures are returned as a ready-to-show description; absent means success.
using FileError = std::optional<std::string>;

// Files are real on every backend. What macOS keeps beside a file and Linux
// has not (the hidden flag) is a virtual seam the backends fill in; file
// identity is one too, so tests can stand in for a case-insensitive volume.
// Any thread.
class FileSystem : public Service<FileSystem> {
 public:
  virtual ~FileSystem() = default;

  // $HOME, else the password database's home of the user.
  virtual std::string homeDirectory() const;
  virtual std::string downloadsDirectory() const { return homeDirectory() + "/Downloads"; }

  bool fileExists(const std::string& path) const;
  bool isDirectory(const std::string& path) const;
  std::optional<FileInfo> info(const std::string& path) const;
  virtual std::optional<FileIdentity> identity(const std::string& path) const;

  // Names in a folder, without "." and "..", in no particular order; absent when unreadable.
  std::optional<std::vector<std::string>> list(const std::string& directory) const;
  // The same, with the reason of a failure in `error` (an errno value; 0 on success).
  std::optional<std::vector<std::string>> list(const std::string& directory, int& error) const;

  // The system's privacy protection of the home's Desktop and Downloads: the
  // errno a listing or read of `path` fails with before it reaches the disk
  // (EPERM, "Operation not permitted", where the user refused the app the
  // folder), 0 where it may go on. The first access may wait while the
  // system's prompt is up, so never on the main thread.
  virtual int protectedAccessError(const std::string& path) const;
  // The same for creating or changing a file at `path`. On a Mac the kernel
  // refuses the write itself; the seam is for a simulated one.
  virtual int protectedWriteError(const std::string& path) const;

  // The contents of a regular file of at most `maxBytes`; absent for anything
  // else (a FIFO, a device, a link to one, a larger file), which is never read.
  std::optional<std::string> read(const std::string& path,
                                  std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max()) const;
  // Writes to a temporary file in the same folder, then renames it over `path`.
  // Not `durable`: without waiting for the data to reach the disk first (for
  // scratch state that a crash of the machine may lose).
  FileError atomicWrite(const std::string& path, const std::string& data, bool durable = true) const;
  // As atomicWrite, but fails when `path` exists by the time of the rename.
  FileError atomicWriteNoReplace(const std::string& path, const std::string& data) const;

  // Removes the temporary files the writes above left in `directory` when the
  // process died before its rename, once they are older than `olderThanSeconds`.
  // Other names are never touched. Returns how many were removed.
  int removeStaleTemporaries(const std::string& directory, double olderThanSeconds) const;

  // Adds `data` at the end of `path`, creating it; one write, so lines from
  // several writers never interleave.
  FileError append(const std::string& path, const std::string& data) const;

  FileError createDirectories(const std::string& path) const;
  // Virtual so that tests can make a chosen move fail.
  virtual FileError move(const std::string& from, const std::string& to) const;
  FileError moveNoReplace(const std::string& from, const std::string& to) const;
  FileError copy(const std::string& from, const std::string& to) const;
  FileError remove(const std::string& path) const;

  // The hidden attribute of a desktop item. On a Mac it is a flag of the file
  // (UF_HIDDEN): a renamed or moved file keeps it, a new file at the old path
  // has not got it. The stand-ins keep it by file identity to match.
  virtual std::optional<bool> isHidden(const std::string& path) const;
  // The hidden attributes of the entries `names` of `folder`, in their order
  // (absent where it cannot be read), in one look where the backend can.
  virtual std::vector<std::optional<bool>> hiddenFlags(const std::string& folder,
                                                       const std::vector<std::string>& names) const;
  virtual FileError setHidden(const std::string& path, bool hidden);

  static std::string describeErrno(int error, const std::string& path);

  // The system calls of the writes above (atomic and no-replace writes, moves, copies).
  enum class Call { open, write, fsync, rename };
  // For tests of the failure paths: from now on every `call` of those writes
  // fails with the errno value `error`; 0 lets them succeed again.
  void failCalls(Call call, int error) { failures_[static_cast<int>(call)] = error; }

 private:
  // The errno a test chose for `call`, or 0.
  int failure(Call call) const { return failures_[static_cast<int>(call)]; }
  std::optional<std::string> writeTemporary(const std::string& path, const std::string& data, std::string& error,
                                            bool durable = true) const;

  std::atomic<int> failures_[4] = {};
  mutable std::mutex hiddenLock_;
  // The hidden files by the path they were last seen at; an entry counts for
  // the file that still has its identity, wherever it went since.
  mutable std::map<std::string, FileIdentity> hidden_;
};

}  // namespace platform
