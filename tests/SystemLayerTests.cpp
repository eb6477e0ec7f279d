// The calls of the system layer (Platform/OS.h, Platform/LocalSocket.h,
// Platform/ProcessWatch.h) against what the system itself says. These run on
// every layer: Platform/Linux here, Platform/Posix and Platform/Mac in the
// KIVORA_OS=posix build and on a Mac.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/LocalSocket.h"
#include "Platform/OS.h"
#include "Platform/ProcessWatch.h"

namespace fs = std::filesystem;

namespace {

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    char templ[] = "/tmp/kivora-os-XXXXXX";
    path = ::mkdtemp(templ);
  }
  ~ScratchFolder() { fs::remove_all(path); }
};

bool readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

TEST(SystemLayer, RenameNoReplaceMovesOnlyOntoNothing) {
  ScratchFolder dir;
  const std::string a = dir.path + "/a", b = dir.path + "/b", c = dir.path + "/c";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  EXPECT_EQ(platform::os::renameNoReplace(a.c_str(), b.c_str()), EEXIST);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(platform::os::renameNoReplace(a.c_str(), c.c_str()), 0);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(c));
  EXPECT_EQ(platform::os::renameNoReplace(a.c_str(), dir.path.c_str()), ENOENT);
}

TEST(SystemLayer, ModificationTimeKeepsTheNanosecondsTheSystemSet) {
  ScratchFolder dir;
  const std::string file = dir.path + "/f";
  std::ofstream(file) << "x";
  const timespec times[2] = {{1700000000, 123456789}, {1700000001, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(platform::os::modifiedNanoseconds(status), 1700000001987654321);
}

TEST(SystemLayer, ExecutablePathIsThisProgramResolved) {
  const std::string path = platform::os::executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(fs::canonical(path).string(), path) << "no symbolic link or relative part is left";
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_NE(fs::path(path).filename().string().find("tests"), std::string::npos) << path;
}

TEST(SystemLayer, UptimeCountsOnAndTheTemporaryFolderIsAbsolute) {
  const double first = platform::os::awakeUptime();
  const double second = platform::os::awakeUptime();
  EXPECT_GT(first, 0);
  EXPECT_GE(second, first);
  const std::string folder = platform::os::userTemporaryFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(SystemLayer, PeerOfALocalSocketIsThisUserAndProcess) {
  const int listener = platform::local::streamSocket();
  ASSERT_GE(listener, 0);
  EXPECT_EQ(::fcntl(listener, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const auto peer = platform::local::peerIdentity(pair[0]);
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->user, ::geteuid());
  EXPECT_EQ(peer->process, ::getpid());
  // A vanished peer is a failed send, not a SIGPIPE that ends the process.
  ::close(pair[1]);
  const std::string data(1 << 16, 'x');
  EXPECT_FALSE(platform::local::sendAll(pair[0], data.data(), data.size()));
  ::close(pair[0]);
  ::close(listener);
}

TEST(SystemLayer, PipesCloseOnExecAndTheStopSignalStaysRaised) {
  platform::Pipe pipe;
  ASSERT_TRUE(platform::makePipe(pipe));
  EXPECT_EQ(::fcntl(pipe.read.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(::fcntl(pipe.write.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  platform::StopSignal stop;
  ASSERT_TRUE(stop.open());
  EXPECT_EQ(::fcntl(stop.descriptor(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_FALSE(readable(stop.descriptor()));
  stop.raise();
  stop.raise();
  EXPECT_TRUE(readable(stop.descriptor()));
  EXPECT_TRUE(readable(stop.descriptor())) << "polling does not consume the signal";
}

TEST(SystemLayer, ChildEndIsSeenAtOnceAndItsStatusReaped) {
  struct Case {
    std::string script;
    std::int32_t status;
  };
  for (const Case& c : {Case{"exit 3", 3}, Case{"exit 0", 0}, Case{"kill -9 $$", 9}}) {
    auto child = platform::ChildProcess::spawn("/bin/sh", {"-c", c.script}, STDOUT_FILENO, STDERR_FILENO);
    ASSERT_TRUE(child) << c.script;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(child->waitForEnd(5)) << c.script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(child->reap(), c.status) << c.script;
  }
  // A child that never ends by itself: it is stopped, not waited out.
  auto sleeper =
      platform::ChildProcess::spawn("/bin/sh", {"-c", "exec tail -f /dev/null"}, STDOUT_FILENO, STDERR_FILENO);
  ASSERT_TRUE(sleeper);
  EXPECT_FALSE(sleeper->waitForEnd(0.05));
  sleeper->signal(SIGTERM);
  EXPECT_TRUE(sleeper->waitForEnd(5));
  EXPECT_EQ(sleeper->reap(), SIGTERM);
}
