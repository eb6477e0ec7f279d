// Shell::run of a program that exits at once, against a bare posix_spawn and
// waitpid of the same program: the runner's own cost (pipes, pidfd, readers).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Shell.h"

namespace {

const char* const program = "/bin/true";

void BM_BareSpawn(benchmark::State& state) {
  char* argv[] = {const_cast<char*>(program), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn failed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    benchmark::DoNotOptimize(status);
  }
}

void BM_ShellRun(benchmark::State& state) {
  for (auto _ : state) {
    Shell::Result result = Shell::run(program, {}, 10);
    if (result.code != 0) {
      state.SkipWithError("run failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void BM_ShellRunOnDispatchPool(benchmark::State& state) {
  headless::HeadlessPlatform mac;
  BM_ShellRun(state);
}

constexpr int repetitions = 15;
BENCHMARK(BM_BareSpawn)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ShellRun)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ShellRunOnDispatchPool)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the medians (in microseconds of real time) as the console shows them.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto bare = reporter.medians.find("BM_BareSpawn");
  if (bare == reporter.medians.end() || bare->second <= 0) return 0;
  std::printf("\nmedian real time of %s (goal: ratio at most 1.5)\n", program);
  std::printf("  %-28s %9.1f us\n", "bare posix_spawn + waitpid", bare->second);
  for (const char* name : {"BM_ShellRun", "BM_ShellRunOnDispatchPool"}) {
    const auto median = reporter.medians.find(name);
    if (median == reporter.medians.end()) continue;
    std::printf("  %-28s %9.1f us   ratio %.2f\n", name, median->second, median->second / bare->second);
  }
  return 0;
}
