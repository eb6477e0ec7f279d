// Peak memory of reading a profile, as a multiple of its file's size: the
// read for a restore (text, document, positions) and the read for the list,
// against the whole-tree read the app did before, in the same run. Counted by
// replacing the global allocator, so the figures are bytes the reads asked
// for (malloc's own rounding included), not the process's resident set.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "Config.h"
#include "Platform/FileSystem.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Profiles.h"

namespace {

std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void counted(void* block) {
  if (!block) return;
  auto now = liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block))) +
             static_cast<std::int64_t>(malloc_usable_size(block));
  auto peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// The replacement pairs malloc with free itself; the compiler sees only half of it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  counted(block);
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (!block) return;
  liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace {

namespace fs = std::filesystem;

std::string home;

// A profile of `icons` icons written as the app writes it (pretty-printed) or
// on one line as a hand-made or generated file may be.
std::string writeProfile(const std::string& name, int icons, bool pretty) {
  std::string path = Paths::profilesDir() + "/" + name + ".json";
  std::ofstream out(path, std::ios::binary);
  const char* space = pretty ? "\n  " : "";
  const char* inner = pretty ? "\n    " : "";
  out << "{" << space << R"("profile": ")" << name << R"(", "icon_count": )" << icons << "," << space
      << R"("settings": {"emoji": "🏠", "restore_positions": true},)" << space << R"("positions": {)";
  for (int i = 0; i < icons; ++i)
    out << (i ? "," : "") << inner << "\"Scan " << i << R"(.pdf": {"x": )" << i % 1800 << R"(, "y": )" << i / 1800
        << "}";
  out << space << "}" << (pretty ? "\n" : "") << "}";
  return path;
}

std::int64_t fileSize(const std::string& path) { return static_cast<std::int64_t>(fs::file_size(path)); }

template <class Read>
void measurePeak(benchmark::State& state, const std::string& path, Read read) {
  const double size = static_cast<double>(fileSize(path));
  double peak = 0;
  for (auto _ : state) {
    const auto before = liveBytes.load();
    peakBytes = before;
    {
      auto result = read();
      benchmark::DoNotOptimize(result);
    }
    peak = static_cast<double>(peakBytes.load() - before);
  }
  state.counters["file_MB"] = size / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_file_byte"] = peak / size;
}

// What a restore held before: the text, the whole tree, then the positions beside it.
auto wholeTreeRead(const std::string& path) {
  return [path] {
    auto text = platform::FileSystem::shared().read(path, Profiles::maxDocumentBytes);
    auto document = Profiles::parseDocument(*text);
    auto positions = Profiles::parsePositions(JSONNumber::member(*document, "positions"));
    return std::make_pair(std::move(document), std::move(positions));
  };
}

void BM_RestoreRead(benchmark::State& state) {
  const bool pretty = state.range(1) != 0;
  const std::string name = std::string(pretty ? "Pretty" : "Compact") + std::to_string(state.range(0));
  const std::string path = writeProfile(name, static_cast<int>(state.range(0)), pretty);
  measurePeak(state, path, [&] { return Profiles::loadWithPositions(name); });
}

void BM_WholeTreeReadBefore(benchmark::State& state) {
  const bool pretty = state.range(1) != 0;
  const std::string name = std::string(pretty ? "Pretty" : "Compact") + std::to_string(state.range(0));
  const std::string path = writeProfile(name, static_cast<int>(state.range(0)), pretty);
  measurePeak(state, path, wholeTreeRead(path));
}

void BM_ListRead(benchmark::State& state) {
  const std::string path = writeProfile("Listed", static_cast<int>(state.range(0)), true);
  measurePeak(state, path, [&] {
    platform::FileReader reader(path, Profiles::maxDocumentBytes);
    return Profiles::parseDocumentAndPositions(reader, false);
  });
}

// 200,000 icons: about 12 MB pretty-printed, 8 MB on one line. The largest
// pretty-printed case stands for the 64 MiB limit itself.
BENCHMARK(BM_RestoreRead)
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTreeReadBefore)->Args({200000, 1})->Args({200000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRead)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A settings file at its limit, read at start.
void BM_ConfigAtItsLimit(benchmark::State& state) {
  fs::create_directories(Paths::profilesDir());
  std::string text = R"({"app_exclusions": [)";
  for (int i = 0; text.size() < static_cast<std::size_t>(Config::maxFileBytes) - 64; ++i)
    text += (i ? ", \"" : "\"") + std::string("App ") + std::to_string(i) + "\"";
  text += "]}";
  std::ofstream(Paths::configPath(), std::ios::binary) << text;
  measurePeak(state, Paths::configPath(), [] { return Config().values().size(); });
}
BENCHMARK(BM_ConfigAtItsLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 100 MB settings file (sparse: no disk) is not read at all: start costs a stat.
void BM_ConfigOf100MB(benchmark::State& state) {
  fs::create_directories(Paths::profilesDir());
  std::ofstream(Paths::configPath(), std::ios::binary) << "{}";
  fs::resize_file(Paths::configPath(), 100'000'000);
  measurePeak(state, Paths::configPath(), [] { return Config().values().size(); });
}
BENCHMARK(BM_ConfigOf100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints each peak as a multiple of the file's size, and of the read before.
class PeakReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto found = run.counters.find("peak_per_file_byte");
      auto peak = run.counters.find("peak_MB");
      if (found != run.counters.end())
        ratios_.emplace_back(run.benchmark_name(), found->second.value, peak->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    std::printf(
        "\nPeak memory of a read, as a multiple of the file's size (goal <= 3.0; the whole-tree read before is the "
        "baseline):\n");
    for (const auto& [name, ratio, peakMB] : ratios_)
      std::printf("  %-44s %6.2f x file   (%.0f MB)\n", name.c_str(), ratio, peakMB);
    for (const auto& [name, ratio, peakMB] : ratios_) {
      if (name.rfind("BM_RestoreRead/", 0) != 0) continue;
      std::string before = "BM_WholeTreeReadBefore/" + name.substr(std::string("BM_RestoreRead/").size());
      for (const auto& [other, otherRatio, otherPeak] : ratios_)
        if (other == before) std::printf("  %-44s %6.2f of the read before\n", name.c_str(), ratio / otherRatio);
    }
    // The limit: the pretty case per byte, times 64 MiB.
    for (const auto& [name, ratio, peakMB] : ratios_)
      if (name.find("BM_RestoreRead/1000000/1") == 0)
        std::printf("  a 64 MiB profile like it would peak at about %.0f MB (goal about 200 MB)\n",
                    ratio * static_cast<double>(Profiles::maxDocumentBytes) / 1e6);
  }

 private:
  std::vector<std::tuple<std::string, double, double>> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  headless::HeadlessPlatform platform;
  std::string root = (fs::temp_directory_path() / "kivora-parse-memory-XXXXXX").string();
  root = mkdtemp(root.data());
  setenv("HOME", root.c_str(), 1);
  fs::create_directories(Paths::profilesDir());

  benchmark::Initialize(&argc, argv);
  PeakReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  fs::remove_all(root);
  return 0;
}
