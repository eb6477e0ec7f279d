// SHA-256 of a 256 MiB file: the app's sha256Hex against `openssl dgst -sha256`
// and `sha256sum` run as child processes on the same file, with the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "UpdateManager.h"

extern char** environ;

namespace {

constexpr std::size_t fileSize = 256u << 20;

const std::string& testFile() {
  static const std::string path = [] {
    char pattern[] = "/tmp/kivora-sha256-bench-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t written = 0; written < fileSize; written += block.size() * sizeof(block[0])) {
      for (auto& word : block) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        word = state;
      }
      if (::write(fd, block.data(), block.size() * sizeof(block[0])) < 0) std::abort();
    }
    ::close(fd);
    return std::string(pattern);
  }();
  return path;
}

// Runs a program found on PATH with its output discarded; false when it fails.
bool runQuietly(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_sha256Hex(benchmark::State& state) {
  const std::string& path = testFile();
  for (auto _ : state) {
    auto digest = UpdateManager::sha256Hex(path);
    if (!std::holds_alternative<std::string>(digest)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
}

void runCommand(benchmark::State& state, std::vector<std::string> command) {
  command.push_back(testFile());
  for (auto _ : state)
    if (!runQuietly(command)) state.SkipWithError((command.front() + " failed").c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
}

void BM_opensslDgst(benchmark::State& state) { runCommand(state, {"openssl", "dgst", "-sha256"}); }
void BM_sha256sum(benchmark::State& state) { runCommand(state, {"sha256sum"}); }

BENCHMARK(BM_sha256Hex)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_opensslDgst)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_sha256sum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Prints the console report, then the median times side by side.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double ours = medians_["BM_sha256Hex"], openssl = medians_["BM_opensslDgst"], coreutils = medians_["BM_sha256sum"];
    if (ours <= 0 || openssl <= 0 || coreutils <= 0) return;
    std::printf("\n256 MiB, median wall time:\n");
    std::printf("  sha256Hex            %8.1f ms\n", ours);
    std::printf("  openssl dgst -sha256 %8.1f ms\n", openssl);
    std::printf("  sha256sum            %8.1f ms\n", coreutils);
    std::printf("  sha256Hex / openssl   %.2fx (goal <= 1.20x)\n", ours / openssl);
    std::printf("  sha256sum / openssl   %.2fx\n", coreutils / openssl);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove(testFile());
  return 0;
}
