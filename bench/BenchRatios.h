#pragma once

// After a run, each measured benchmark's time as a multiple of its baseline's
// from the same run, beside the goal: machines differ, ratios hold. CPU time
// of the benchmark's thread, so that a busy machine's waits do not count, and
// of the fastest repetition where a benchmark repeats.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchmarkratios {

struct Ratio {
  std::string measured;
  std::string baseline;  // empty: `goal` is in seconds and the ratio is to it
  double goal = 0;
  const char* what = "";
};

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The fastest repetition: what the code costs, less what the machine's other work added.
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        std::string name = run.benchmark_name();
        if (auto repeats = name.find("/repeats:"); repeats != std::string::npos) name.erase(repeats);
        auto [at, added] = seconds_.emplace(std::move(name), seconds);
        if (!added) at->second = std::min(at->second, seconds);
      }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints every ratio whose benchmarks ran; false when one misses its goal.
  bool print(const std::vector<Ratio>& ratios) const {
    bool allMet = true;
    for (const auto& ratio : ratios) {
      auto measured = seconds_.find(ratio.measured);
      if (measured == seconds_.end()) continue;
      double value = 0;
      if (ratio.baseline.empty()) {
        value = measured->second / ratio.goal;
        std::printf("%-40s %10.1f us  = %.2f x the goal of %.1f us  %s  (%s)\n", ratio.measured.c_str(),
                    measured->second * 1e6, value, ratio.goal * 1e6, value <= 1 ? "met" : "MISSED", ratio.what);
        allMet = allMet && value <= 1;
        continue;
      }
      auto baseline = seconds_.find(ratio.baseline);
      if (baseline == seconds_.end() || baseline->second <= 0) continue;
      value = measured->second / baseline->second;
      std::printf("%-40s / %-28s = %.2f  goal <= %.2f  %s  (%s)\n", ratio.measured.c_str(), ratio.baseline.c_str(),
                  value, ratio.goal, value <= ratio.goal ? "met" : "MISSED", ratio.what);
      allMet = allMet && value <= ratio.goal;
    }
    return allMet;
  }

 private:
  std::map<std::string, double> seconds_;
};

// Runs the benchmarks named on the command line and prints the ratios after
// them. The exit code stays 0 either way: a missed goal is a figure, not a crash.
inline void runAndPrint(int& argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.print(ratios);
  benchmark::Shutdown();
}

}  // namespace benchmarkratios
