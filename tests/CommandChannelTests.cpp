// The command channel: the private folder, the instance lock, the server that
// hands requests to the main queue, and the client.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform/CommandChannel.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/TemporaryHome.h"

using platform::CommandAnswer;
using platform::CommandServer;
using platform::InstanceLock;

namespace {

class CommandChannelTest : public testing::Test {
 protected:
  CommandChannelTest() : paths(platform::channelPaths(home.path(), home.path() + "/run")) {
    std::filesystem::create_directory(home.path() + "/run");
  }

  std::unique_ptr<CommandServer> listening() {
    EXPECT_FALSE(platform::makePrivateFolder(paths.folder));
    std::string error;
    auto server = CommandServer::listen(paths.socket, error);
    EXPECT_TRUE(server) << error;
    return server;
  }

  static std::string rejected(CommandServer::Rejection why) {
    switch (why) {
      case CommandServer::Rejection::otherUser: return "other user";
      case CommandServer::Rejection::tooLong: return "too long";
      case CommandServer::Rejection::unreadable: return "unreadable";
    }
    return "";
  }

  // Sends `request` from another thread while this one plays the main thread.
  CommandAnswer ask(const std::string& request) {
    CommandAnswer answer;
    std::atomic<bool> answered{false};
    std::thread client([&] {
      answer = platform::sendCommand(paths.socket, request);
      answered = true;
      mac.dispatch.main().async([] {});  // wakes the pumping main thread
    });
    mac.runUntil([&] { return answered.load(); });
    client.join();
    return answer;
  }

  TemporaryHome home{"channel"};
  headless::HeadlessPlatform mac;
  platform::ChannelPaths paths;
  std::vector<std::string> handled;
};

TEST_F(CommandChannelTest, PathsAreKeyedToTheHomeAndTheUser) {
  auto other = platform::channelPaths(home.path() + "/elsewhere", home.path() + "/run");
  EXPECT_EQ(other.folder, paths.folder);
  EXPECT_NE(other.socket, paths.socket);
  EXPECT_NE(other.lock, paths.lock);
  EXPECT_EQ(platform::channelPaths(home.path() + "/", home.path() + "/run").socket, paths.socket);
  EXPECT_EQ(paths.folder, home.path() + "/run/kivora-" + std::to_string(::geteuid()));
  EXPECT_EQ(std::filesystem::path(paths.socket).parent_path(), paths.folder);
}

TEST_F(CommandChannelTest, ThePrivateFolderAdmitsOnlyItsOwner) {
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder));
  struct stat status {};
  ASSERT_EQ(::stat(paths.folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  ::chmod(paths.folder.c_str(), 0755);
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder)) << "a wider mode is narrowed";
  ASSERT_EQ(::stat(paths.folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  std::string link = home.path() + "/run/link";
  std::filesystem::create_directory_symlink(paths.folder, link);
  EXPECT_TRUE(platform::makePrivateFolder(link)) << "a link could point anywhere";
  std::string file = home.path() + "/run/file";
  std::ofstream(file) << "";
  EXPECT_TRUE(platform::makePrivateFolder(file));

  if (::geteuid() == 0) {
    std::string foreign = home.path() + "/run/foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    auto problem = platform::makePrivateFolder(foreign);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("another user"), std::string::npos) << *problem;
  }
}

TEST_F(CommandChannelTest, TheLockAdmitsOneHolderAndGoesWithAHolderThatDies) {
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder));
  std::unique_ptr<InstanceLock> first, second;
  std::string error;
  ASSERT_EQ(InstanceLock::tryAcquire(paths.lock, first, error), InstanceLock::Outcome::acquired) << error;
  EXPECT_EQ(InstanceLock::tryAcquire(paths.lock, second, error), InstanceLock::Outcome::heldElsewhere);
  first.reset();
  ASSERT_EQ(InstanceLock::tryAcquire(paths.lock, second, error), InstanceLock::Outcome::acquired) << error;
  second.reset();

  // A holder killed outright leaves the file behind but not the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const char* lockPath = paths.lock.c_str();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Plain calls only in the child of a threaded process; the same lock as InstanceLock's.
    int fd = ::open(lockPath, O_RDWR);
    char byte = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);  // a child that dies unheard ends the read
  char byte = 0;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_EQ(InstanceLock::tryAcquire(paths.lock, first, error), InstanceLock::Outcome::heldElsewhere);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  EXPECT_TRUE(std::filesystem::exists(paths.lock));
  EXPECT_EQ(InstanceLock::tryAcquire(paths.lock, first, error), InstanceLock::Outcome::acquired) << error;
}

TEST_F(CommandChannelTest, RequestsReachTheHandlerOnTheMainThreadAndItsReplyGoesBack) {
  auto server = listening();
  ASSERT_TRUE(server);
  std::atomic<bool> onMain{false};
  server->start(
      [&](const std::string& request, CommandServer::Reply reply) {
        onMain = mac.dispatch.isMainThread();
        handled.push_back(request);
        // Answered later, as a switch's completion would.
        mac.dispatch.main().async([reply, request] { reply("answer to " + request); });
      },
      rejected);
  CommandAnswer answer = ask("{\"command\":\"list\"}");
  ASSERT_EQ(answer.status, CommandAnswer::Status::answered) << answer.error;
  EXPECT_EQ(answer.text, "answer to {\"command\":\"list\"}");
  EXPECT_TRUE(onMain);
  EXPECT_EQ(handled, std::vector<std::string>{"{\"command\":\"list\"}"});

  struct stat status {};
  ASSERT_EQ(::stat(paths.socket.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  server.reset();
  EXPECT_FALSE(std::filesystem::exists(paths.socket)) << "the socket goes with its server";
}

TEST_F(CommandChannelTest, RefusedRequestsNeverReachTheHandler) {
  auto server = listening();
  ASSERT_TRUE(server);
  auto handler = [&](const std::string& request, CommandServer::Reply reply) {
    handled.push_back(request);
    reply("handled");
  };
  server->start(handler, rejected);
  EXPECT_EQ(ask(std::string(CommandServer::maxRequestSize + 1, 'x')).text, "too long");
  EXPECT_EQ(ask("").text, "unreadable");
  EXPECT_EQ(ask(std::string(CommandServer::maxRequestSize, 'x')).text, "handled") << "the limit itself is fine";
  EXPECT_EQ(handled.size(), 1u);
  server.reset();

  // A server for another user turns this one away.
  server = listening();
  server->start(handler, rejected, ::geteuid() + 1);
  EXPECT_EQ(ask("{\"command\":\"quit\"}").text, "other user");
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(CommandChannelTest, WithoutAServerNobodyRuns) {
  EXPECT_EQ(platform::sendCommand(paths.socket, "x").status, CommandAnswer::Status::notRunning);
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder));

  // A socket left by an app that died: nobody listens, and the next app takes its place.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, paths.socket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  EXPECT_EQ(platform::sendCommand(paths.socket, "x").status, CommandAnswer::Status::notRunning);
  auto server = listening();
  ASSERT_TRUE(server);
  server->start([](const std::string&, CommandServer::Reply reply) { reply("here"); }, rejected);
  EXPECT_EQ(ask("x").text, "here");

  // A handler that drops the request unanswered leaves the client with no answer, not hanging.
  server.reset();
  server = listening();
  server->start([](const std::string&, CommandServer::Reply) {}, rejected);
  CommandAnswer silent = ask("x");
  EXPECT_EQ(silent.status, CommandAnswer::Status::failed);
}

// A client that connects and then sends `sent` (perhaps nothing) and waits.
int connectedChannelClient(const std::string& socketPath, const std::string& sent = "") {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  if (!sent.empty() && ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What the server wrote before it closed, waiting at most `seconds`.
std::string answerOfChannelClient(int fd, double seconds) {
  std::string text;
  char chunk[256];
  pollfd readable{fd, POLLIN, 0};
  while (::poll(&readable, 1, static_cast<int>(seconds * 1000)) > 0) {
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

TEST_F(CommandChannelTest, SilentAndDrippingClientsHoldNobodyElse) {
  auto server = listening();
  ASSERT_TRUE(server);
  // Short for the test: served one after another, the silent clients alone would hold a request 20 s.
  server->setLimits(1.0, CommandServer::defaultMaxConnections);
  server->start([](const std::string& request, CommandServer::Reply reply) { reply("answer to " + request); },
                rejected);
  std::vector<int> silent;
  for (int i = 0; i < 20; ++i) silent.push_back(connectedChannelClient(paths.socket));
  int dripping = connectedChannelClient(paths.socket, "{");
  std::atomic<bool> drip{true};
  std::thread dripper([&] {
    while (drip && ::send(dripping, "x", 1, MSG_NOSIGNAL) == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });

  auto started = std::chrono::steady_clock::now();
  CommandAnswer answer = ask("list");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(answer.status, CommandAnswer::Status::answered) << answer.error;
  EXPECT_EQ(answer.text, "answer to list");
  std::printf("answer beside 20 silent clients and a dripping one: %.1f ms\n", seconds * 1000);
  RecordProperty("answer_ms", std::to_string(seconds * 1000));
  EXPECT_LT(seconds, 0.9) << "a request waited for other clients";

  // The deadline is for the whole request, not for each byte: the dripping one is refused in time.
  EXPECT_EQ(answerOfChannelClient(dripping, 3.0), "unreadable\n");
  drip = false;
  dripper.join();
  for (int fd : silent) {
    EXPECT_EQ(answerOfChannelClient(fd, 3.0), "unreadable\n");
    ::close(fd);
  }
  ::close(dripping);
}

TEST_F(CommandChannelTest, AFloodOfConnectionsTurnsTheOldestAway) {
  auto server = listening();
  ASSERT_TRUE(server);
  server->setLimits(60.0, 4);
  server->start([](const std::string& request, CommandServer::Reply reply) { reply("answer to " + request); },
                rejected);
  std::vector<int> silent;
  for (int i = 0; i < 10; ++i) silent.push_back(connectedChannelClient(paths.socket));
  CommandAnswer answer = ask("status");
  ASSERT_EQ(answer.status, CommandAnswer::Status::answered) << answer.error;
  EXPECT_EQ(answer.text, "answer to status");
  // Eight made room before the request came: at most four were ever waiting at once.
  int refused = 0;
  for (int fd : silent) {
    if (answerOfChannelClient(fd, 0.2) == "unreadable\n") ++refused;
    ::close(fd);
  }
  EXPECT_GE(refused, 7);
}

TEST_F(CommandChannelTest, ASquattedSocketFolderCostsTheCommandsButNeverTheLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  // Another user took the shared fallback folder first.
  ASSERT_EQ(::mkdir(paths.folder.c_str(), 0777), 0);
  ASSERT_EQ(::chown(paths.folder.c_str(), 65534, 65534), 0);
  platform::ChannelPaths app = paths;
  app.lock = home.path() + "/.harbend/.kivora.lock";

  platform::AppChannel first = platform::openAppChannel(app);
  ASSERT_EQ(first.outcome, InstanceLock::Outcome::acquired) << first.error;
  EXPECT_FALSE(first.server);
  EXPECT_NE(first.error.find("another user"), std::string::npos) << first.error;
  struct stat status {};
  ASSERT_EQ(::stat((home.path() + "/.harbend").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  platform::AppChannel second = platform::openAppChannel(app);
  EXPECT_EQ(second.outcome, InstanceLock::Outcome::heldElsewhere) << "a second app on the same home";
  first = {};
  EXPECT_EQ(platform::openAppChannel(app).outcome, InstanceLock::Outcome::acquired);
}

TEST_F(CommandChannelTest, AnAppChannelServesCommandsFromItsPrivateFolder) {
  platform::ChannelPaths app = paths;
  app.lock = home.path() + "/.harbend/.kivora.lock";
  platform::AppChannel opened = platform::openAppChannel(app);
  ASSERT_EQ(opened.outcome, InstanceLock::Outcome::acquired) << opened.error;
  ASSERT_TRUE(opened.server) << opened.error;
  opened.server->start([](const std::string&, CommandServer::Reply reply) { reply("here"); }, rejected);
  EXPECT_EQ(ask("x").text, "here");
}

TEST_F(CommandChannelTest, ANonSocketInThePlaceIsLeftAlone) {
  ASSERT_FALSE(platform::makePrivateFolder(paths.folder));
  std::ofstream(paths.socket) << "data";
  std::string error;
  EXPECT_FALSE(CommandServer::listen(paths.socket, error));
  EXPECT_NE(error.find("no socket"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(paths.socket));
}

}  // namespace
