// What the snapshot taken before a switch costs on the demo Mac: every read
// runs through the sim's outside programs, as on a Mac through osascript.
// For scale, the switch it precedes (its waits on the virtual clock, so only
// the work itself counts) and the save of the same state.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Config.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimServices.h"
#include "Profiles.h"

namespace {

namespace fs = std::filesystem;

// A demo Mac in a temporary sim root, with the home beside it.
class DemoMac {
 public:
  DemoMac() {
    char folder[] = "/tmp/kivora-snapshot-bench.XXXXXX";
    base_ = mkdtemp(folder);
    root_ = base_ + "/root";
    const std::string home = base_ + "/home";
    setenv("HOME", home.c_str(), 1);
    setenv("KIVORA_SIM_ROOT", root_.c_str(), 1);
    setenv("KIVORA_SIM_DESKTOP_NOTIFICATIONS", "off", 1);
    // Measured on a Mac that granted everything: no prompt waits in the figures.
    sim::Mac mac = sim::demoMac(root_);
    sim::grantEverything(mac);
    sim::MacState(root_).write(mac);
    if (sim::createDemoFiles(root_, home + "/Desktop") || sim::linkPrograms(root_, KIVORA_SIM_TOOLS))
      throw std::runtime_error("no demo Mac");
  }
  ~DemoMac() { fs::remove_all(base_); }
  const std::string& root() const { return root_; }

 private:
  std::string base_, root_;
};

struct Fixture {
  DemoMac demo;
  headless::HeadlessPlatform platform;
  sim::SimServices services{demo.root()};
  std::vector<Displays::Frame> layout = Displays::getLayout();
  Fixture() {
    Profiles::SaveOptions everything{true, true, true, true, true, std::nullopt, {"volume"}, "", "", NetworkMode::none,
                                     false};
    if (Profiles::save("Work", {}, everything, true, layout).error) throw std::runtime_error("no profile");
  }
};

void BM_SnapshotBeforeASwitch(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    auto capture = Profiles::captureUndo({"Work", std::nullopt, fixture.layout});
    if (!capture.taken || !capture.missing.empty()) state.SkipWithError("incomplete snapshot");
  }
}
BENCHMARK(BM_SnapshotBeforeASwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// An icons-only switch changes icons only, so its snapshot reads nothing else.
void BM_SnapshotBeforeAnIconsOnlySwitch(benchmark::State& state) {
  Fixture fixture;
  Profiles::RestoreRequest iconsOnly;
  iconsOnly.iconsOnly = true;
  for (auto _ : state) {
    auto capture = Profiles::captureUndo({"Work", std::nullopt, fixture.layout, iconsOnly, false});
    if (!capture.taken || !capture.missing.empty()) state.SkipWithError("incomplete snapshot");
  }
}
BENCHMARK(BM_SnapshotBeforeAnIconsOnlySwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The undo of an icons-only switch: the icons move back, nothing else runs.
void BM_UndoOfAnIconsOnlySwitch(benchmark::State& state) {
  Fixture fixture;
  Profiles::RestoreRequest iconsOnly;
  iconsOnly.iconsOnly = true;
  for (auto _ : state) {
    state.PauseTiming();
    Profiles::captureUndo({"Work", std::nullopt, fixture.layout, iconsOnly, false});
    state.ResumeTiming();
    auto result = Profiles::undo(
        true, true, false, false, 0, [] { return false; }, fixture.layout);
    if (result.error) state.SkipWithError(result.error->c_str());
  }
}
BENCHMARK(BM_UndoOfAnIconsOnlySwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchItPrecedes(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    auto result = Profiles::restore(
        "Work", true, true, false, false, 0, false, [] { return false; }, fixture.layout);
    if (result.error) state.SkipWithError(result.error->c_str());
  }
}
BENCHMARK(BM_SwitchItPrecedes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOfTheSameState(benchmark::State& state) {
  Fixture fixture;
  Profiles::SaveOptions everything{true, true, true, true, true, std::nullopt, {"volume"}, "", "", NetworkMode::none,
                                   false};
  for (auto _ : state) benchmark::DoNotOptimize(Profiles::save("Home", {}, everything, true, fixture.layout));
}
BENCHMARK(BM_SaveOfTheSameState)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
