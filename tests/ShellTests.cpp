#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Programs.h"
#include "Shell.h"
#include "TimeLimits.h"

namespace fs = std::filesystem;

namespace {

const std::string helpers = KIVORA_TEST_HELPERS_DIR;

Shell::Result sh(const std::string& script, double timeout = 10, const Shell::CancelCheck& cancel = {}) {
  return Shell::run("/bin/sh", {"-c", script}, timeout, cancel);
}

double wallClockNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Stopwatch {
 public:
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Counts the calls and answers true from the `trueFrom`-th call on (0: never).
struct CountingCancel {
  explicit CountingCancel(int from = 0) : trueFrom(from) {}
  Shell::CancelCheck check() {
    return [this] { return ++calls >= trueFrom && trueFrom > 0; };
  }
  int trueFrom;
  int calls = 0;
};

// True while this process has a child that has not been reaped.
bool hasUnreapedChild() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

std::vector<std::string> openDescriptorTargets() {
  std::vector<std::string> targets;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    targets.push_back(fs::read_symlink(entry.path(), error).string());
  }
  return targets;
}

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kivora-shell-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  fs::path path;
};

// Every behaviour that must not depend on where the readers run is checked
// with readers on their own threads and on the dispatch pool.
class ShellRun : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) mac_ = std::make_unique<headless::HeadlessPlatform>();
  }
  std::unique_ptr<headless::HeadlessPlatform> mac_;
};

INSTANTIATE_TEST_SUITE_P(Readers, ShellRun, testing::Values(false, true),
                         [](const auto& param) { return param.param ? "OnDispatchPool" : "OnOwnThreads"; });

struct OutputCase {
  const char* what;
  std::string script;
  Shell::Result expected;
};

TEST_P(ShellRun, DecodesTrimsAndReportsTheStatus) {
  const std::vector<OutputCase> cases = {
      {"leading spaces and line feed", R"(printf '  word\n')", {"word", 0}},
      {"no output", "exit 3", {"", 3}},
      {"only whitespace", R"(printf ' \t\r\n  ')", {"", 0}},
      {"inner whitespace kept", R"(printf ' two  words \n'; exit 1)", {"two  words", 1}},
      {"Unicode whitespace at both ends",
       R"(printf '\302\240\342\200\250\343\200\200\341\232\200a\302\240b\342\200\251\302\205\342\200\257\n')",
       {"a\u00A0b", 0}},
      {"not whitespace: zero width space", R"(printf '\342\200\213x')", {"\u200Bx", 0}},
      {"multibyte text", R"(printf 'Gr\303\274\303\237e \360\237\230\200\n')", {"Grüße 😀", 0}},
      {"NUL is valid UTF-8", R"(printf 'a\000b')", {std::string("a\0b", 3), 0}},
      {"invalid byte keeps the status", R"(printf 'ok\377'; exit 5)", {"", 5}},
      {"truncated sequence", R"(printf 'ok\303')", {"", 0}},
      {"overlong encoding", R"(printf '\300\257')", {"", 0}},
      {"encoded surrogate", R"(printf '\355\240\200')", {"", 0}},
      {"past U+10FFFF", R"(printf '\364\220\200\200')", {"", 0}},
      {"standard error is not output", "echo error >&2; echo out", {"out", 0, "error\n"}},
      // A child ended by a signal reports the signal number, as the platform does.
      {"ended by SIGTERM", "echo before; kill -TERM $$", {"before", SIGTERM}},
      {"ended by SIGKILL", "kill -KILL $$", {"", SIGKILL}},
  };
  const size_t descriptorsBefore = openDescriptorTargets().size();
  for (const OutputCase& c : cases) {
    EXPECT_EQ(sh(c.script), c.expected) << c.what;
  }
  EXPECT_EQ(openDescriptorTargets().size(), descriptorsBefore);
  EXPECT_FALSE(hasUnreapedChild());
}

TEST_P(ShellRun, DrainsLargeOutputOnBothStreamsAtOnce) {
  const size_t size = 1 << 20;
  const Shell::Result result = Shell::run("/bin/sh", {helpers + "/large_output.sh", std::to_string(size)}, 30);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.output.size(), size);
  EXPECT_TRUE(result.output == std::string(size, 'o')) << "standard error mixed into the output";
}

// The runner's graces, set for the tests that sit in them.
TimeLimits shortGraces() {
  TimeLimits limits;
  limits.terminationGrace = 0.3;
  limits.outputGrace = 0.3;
  return limits;
}

TEST_P(ShellRun, GrandchildHoldingThePipesDoesNotHoldTheCall) {
  ScopedTimeLimits graces(shortGraces());
  TempDir dir;
  const std::string notes = (dir.path / "grandchild").string();
  const size_t descriptorsBefore = openDescriptorTargets().size();
  const Shell::Result result = Shell::run("/bin/sh", {helpers + "/leave_grandchild.sh", notes}, 20);
  const double returned = wallClockNow();

  pid_t grandchild = 0;
  double childExiting = 0;
  std::ifstream(notes) >> grandchild >> childExiting;
  ASSERT_GT(grandchild, 0);
  const bool grandchildWasAlive = kill(grandchild, SIGKILL) == 0;

  // The child's own status although the output never reached end of file:
  // its end was seen at once, the readers were given their grace, then stopped.
  EXPECT_EQ(result, (Shell::Result{"", 7}));
  EXPECT_TRUE(grandchildWasAlive);
  EXPECT_GE(returned - childExiting, 0.3 - 0.1);
  EXPECT_LT(returned - childExiting, 0.3 + 0.9);
  // The read ends were closed, not leaked.
  EXPECT_EQ(openDescriptorTargets().size(), descriptorsBefore);
  EXPECT_FALSE(hasUnreapedChild());
}

TEST(Shell, PassesArgumentsVerbatimWithoutAShell) {
  const Shell::Result result =
      Shell::run("/bin/sh", {"-c", R"(printf '[%s]' "$@")", "sh", "a b", "\"q\"", "", "$HOME", "*", "x;y|z"}, 10);
  EXPECT_EQ(result, (Shell::Result{R"([a b]["q"][][$HOME][*][x;y|z])", 0}));
}

TEST(Shell, ChildInheritsWorkingDirectoryAndEnvironment) {
  ASSERT_EQ(setenv("KIVORA_SHELL_PROBE", "probe value", 1), 0);
  EXPECT_EQ(Shell::run("/bin/pwd", {}, 10), (Shell::Result{fs::current_path().string(), 0}));
  EXPECT_EQ(sh(R"(printf '%s' "$KIVORA_SHELL_PROBE")"), (Shell::Result{"probe value", 0}));
  unsetenv("KIVORA_SHELL_PROBE");
}

TEST(Shell, ProgramThatCannotStartFailsAtOnce) {
  TempDir dir;
  const fs::path notExecutable = dir.path / "plain-file";
  std::ofstream(notExecutable) << "#!/bin/sh\necho never\n";
  for (const std::string& program :
       {std::string("/nonexistent/kivora-no-such-program"), notExecutable.string(), dir.path.string()}) {
    CountingCancel cancel;
    Stopwatch watch;
    EXPECT_EQ(Shell::run(program, {}, 10, cancel.check()), (Shell::Result{"", -1})) << program;
    // Never entered the wait: no slice passed, so cancellation was never asked.
    EXPECT_EQ(cancel.calls, 0) << program;
    EXPECT_LT(watch.seconds(), 1.0) << program;
  }
}

TEST(Shell, ChildEndIsSeenWithoutWaitingForTheSlice) {
  Stopwatch watch;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Shell::run("/bin/true", {}, 10).code, 0);
  // Noticing the end only at the end of each 0.1 s slice would take at least 1 s.
  EXPECT_LT(watch.seconds(), 1.0);
}

TEST(Shell, TimeLimitStopsTheChildAndKeepsItsCompleteOutput) {
  CountingCancel cancel;
  Stopwatch watch;
  const Shell::Result result = sh("echo partial; exec tail -f /dev/null", 0.5, cancel.check());
  const double elapsed = watch.seconds();
  // The child died of SIGTERM, so its pipe closed and the output is complete.
  EXPECT_EQ(result, (Shell::Result{"partial", -1, "", true}));
  EXPECT_GE(elapsed, 0.5);
  EXPECT_LT(elapsed, 1.5);
  // At most one cancellation check per 0.1 s slice, each before the time limit's.
  EXPECT_GE(cancel.calls, 1);
  EXPECT_LE(cancel.calls, 5);
  EXPECT_FALSE(hasUnreapedChild());
}

TEST(Shell, ChildIgnoringTerminationIsKilledAfterItsGrace) {
  ScopedTimeLimits graces(shortGraces());
  TempDir dir;
  const std::string ready = (dir.path / "ready").string();
  std::optional<Stopwatch> sinceStop;
  // Cancelled as soon as the child ignores SIGTERM, however slowly it starts.
  const auto ignoringReady = [&] {
    if (!fs::exists(ready)) return false;
    sinceStop.emplace();
    return true;
  };
  const Shell::Result result =
      Shell::run("/bin/sh", {"-c", R"(trap '' TERM; : > "$0"; exec tail -f /dev/null)", ready}, 20, ignoringReady);
  ASSERT_TRUE(sinceStop);
  const double elapsed = sinceStop->seconds();
  EXPECT_EQ(result.code, -1);
  EXPECT_GE(elapsed, 0.3 - 0.1);
  // Without the SIGKILL after the grace the call would last 1 s longer.
  EXPECT_LT(elapsed, 0.3 + 0.9);
  EXPECT_FALSE(hasUnreapedChild());
}

TEST(Shell, ZeroTimeLimitStillWaitsTheFirstSlice) {
  EXPECT_EQ(Shell::run("/bin/false", {}, 0), (Shell::Result{"", 1}));

  CountingCancel cancel;
  Stopwatch watch;
  EXPECT_EQ(Shell::run("/bin/sleep", {"30"}, 0, cancel.check()), (Shell::Result{"", -1, "", true}));
  EXPECT_GE(watch.seconds(), 0.1);
  EXPECT_LT(watch.seconds(), 1.5);
  // Cancellation comes before the time limit even when the limit has passed.
  EXPECT_EQ(cancel.calls, 1);
}

TEST(Shell, CancelStopsTheChildAtTheNextCheck) {
  for (int trueFrom : {1, 3}) {
    CountingCancel cancel(trueFrom);
    Stopwatch watch;
    EXPECT_EQ(Shell::run("/bin/sleep", {"30"}, 60, cancel.check()), (Shell::Result{"", -1}));
    EXPECT_EQ(cancel.calls, trueFrom);
    EXPECT_GE(watch.seconds(), 0.1 * trueFrom);
    EXPECT_LT(watch.seconds(), 0.1 * trueFrom + 1.0);
  }
  EXPECT_FALSE(hasUnreapedChild());
}

// A child spawned while another run is in flight must not inherit that run's
// pipes, eventfd or pidfd (nor its own read ends): every descriptor above
// standard error it holds must already have been open in this process before.
TEST(Shell, ChildInheritsNoDescriptorOfAnyRun) {
  const std::vector<std::string> before = openDescriptorTargets();
  const std::set<std::string> known(before.begin(), before.end());

  std::atomic<bool> otherRunning{false}, releaseOther{false};
  Shell::Result other;
  std::thread otherRun([&] {
    other = Shell::run("/bin/sleep", {"30"}, 60, [&] {
      otherRunning = true;
      return releaseOther.load();
    });
  });
  while (!otherRunning) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const Shell::Result listing = Shell::run("/bin/ls", {"-ln", "/proc/self/fd"}, 10);
  releaseOther = true;
  otherRun.join();

  ASSERT_EQ(listing.code, 0);
  EXPECT_EQ(other.code, -1);
  std::istringstream lines(listing.output);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    const int fd = std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1));
    ++checked;
    if (fd <= 2 || target.rfind("/proc/", 0) == 0) continue;  // standard streams, ls's own listing
    EXPECT_TRUE(known.count(target)) << "child inherited descriptor " << fd << " -> " << target;
  }
  EXPECT_GE(checked, 3);
}

TEST(Shell, RunsManyAtTheSameTime) {
  std::vector<Shell::Result> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] {
      results[i] =
          Shell::run("/bin/sh", {"-c", "sleep 0.2; printf ' %s \\n' \"$0\"; exit \"$0\"", std::to_string(i)}, 10);
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], (Shell::Result{std::to_string(i), static_cast<std::int32_t>(i)}));
  }
}

class AppleScript : public testing::Test {
 protected:
  AppleScript() : programs_(root_.path.string()), service_(&programs_) {
    const fs::path bin = root_.path / "usr/bin";
    fs::create_directories(bin);
    fs::copy_file(helpers + "/fake_osascript.sh", bin / "osascript");
    fs::permissions(bin / "osascript", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  TempDir root_;
  platform::Programs programs_;
  platform::ScopedService<platform::Programs> service_;
};

TEST_F(AppleScript, ResultOnlyForSuccess) {
  EXPECT_EQ(Shell::runAppleScript("return 1", 10), std::optional<std::string>("return 1"));
  // Present and empty, not absent.
  EXPECT_EQ(Shell::runAppleScript("", 10), std::optional<std::string>(""));
  // Absent although the host wrote some output before failing.
  EXPECT_EQ(Shell::runAppleScript("error \"boom\"", 10), std::nullopt);
}

TEST_F(AppleScript, WholeScriptIsOneArgument) {
  const std::string script = "tell application \"Finder\"\n  set x to \"a \\\"b\\\" $HOME\"\nend tell";
  EXPECT_EQ(Shell::runAppleScript(script, 10), std::optional<std::string>(script));
}

TEST_F(AppleScript, MissingHostIsAbsent) {
  fs::remove(root_.path / "usr/bin/osascript");
  EXPECT_EQ(Shell::runAppleScript("return 1", 10), std::nullopt);
}

}  // namespace
