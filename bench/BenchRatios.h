#pragma once

// After a run, each measured benchmark's time as a multiple of its baseline's
// from the same run, beside the goal: machines differ, ratios hold.

#include <benchmark/benchmark.h>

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
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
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
