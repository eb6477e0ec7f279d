// How long a person waits for a switch on the simulated Mac, on the real
// clock with the app's own time limits and launch stagger: the demo profile
// "Home" restored after the README's changes (an icon moved, TextEdit quit,
// Safari's window moved), the same with apps slow to start, and a restore
// right after a restore (nothing to change).
//
// Counters per iteration: "seconds", "waiting" (the share spent sleeping on
// the app's clock, in its waits), "floor" (what the Mac itself needs: the
// launch time of the app the switch has to start) and "vs_floor" (seconds
// over floor, the baseline of the same run); the no-op restore also reports
// "vs_readme", its time over the README restore's of this run. An iteration
// whose restore misses an item fails the benchmark.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"
#include "Profiles.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* profileName = "Home";
// The app's default stagger between launches.
constexpr double launchDelay = 1.5;

std::string base;

// The wall clock, summing what the app sleeps.
class WaitCountingClock final : public platform::Clock {
 public:
  double now() const override { return real_.now(); }
  void sleep(double seconds) override {
    const double start = real_.now();
    real_.sleep(seconds);
    std::lock_guard lock(mutex_);
    slept_ += real_.now() - start;
  }
  double takeSlept() {
    std::lock_guard lock(mutex_);
    return std::exchange(slept_, 0.0);
  }

 private:
  platform::SystemClock real_;
  std::mutex mutex_;
  double slept_ = 0;
};

struct Sandbox {
  std::string root, home, desktop;
};

Sandbox makeSandbox(const std::string& name) {
  Sandbox box;
  box.root = base + "/" + name + "/root";
  box.home = base + "/" + name + "/home";
  box.desktop = box.home + "/Desktop";
  fs::create_directories(box.desktop);
  sim::MacState(box.root).write(sim::demoMac(box.root));
  if (auto error = sim::createDemoFiles(box.root, box.desktop)) throw std::runtime_error(*error);
  if (auto error = sim::linkPrograms(box.root, KIVORA_SIM_TOOLS)) throw std::runtime_error(*error);
  setenv("HOME", box.home.c_str(), 1);
  setenv("KIVORA_SIM_ROOT", box.root.c_str(), 1);
  return box;
}

template <class Work>
auto inBackground(headless::HeadlessPlatform& platform, Work work) {
  const auto layout = Displays::getLayout();
  decltype(work(layout)) result{};
  platform::Semaphore done;
  platform.dispatch.global(platform::QoS::defaultQoS).async([&] {
    result = work(layout);
    done.signal();
  });
  done.wait();
  return result;
}

Profiles::SaveOptions everything() {
  return {true, true, true, true, true, std::nullopt, {}, "", "", NetworkMode::none, false};
}

Profiles::RestoreResult restore(headless::HeadlessPlatform& platform) {
  return inBackground(platform, [](const std::vector<Displays::Frame>& layout) {
    return Profiles::restore(
        profileName, true, true, false, false, launchDelay, false, [] { return false; }, layout);
  });
}

// What the README has the person change after saving.
void readmeChanges(sim::Mac& mac) {
  mac.finder.icons["Notes.txt"] = sim::IconPosition{400, 300};
  if (const sim::RunningApp* textEdit = mac.runningByBundleID("com.apple.TextEdit")) mac.removeProcess(textEdit->pid);
  sim::Window& safari = mac.runningByBundleID("com.apple.Safari")->windows.front();
  safari.x = 100;
  safari.y = 100;
  safari.w = 800;
  safari.h = 600;
}

// Whether the Mac is back as saved: icons, TextEdit's and Safari's windows.
bool restoredAsSaved(const sim::Mac& saved, const sim::Mac& now, const std::string& desktop) {
  auto icons = [&](const sim::Mac& mac) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> result;
    for (const auto& item : mac.desktopItems(desktop)) result[item.name] = {item.position.x, item.position.y};
    return result;
  };
  auto frames = [](const sim::Mac& mac, const char* bundleID) {
    std::vector<std::vector<int>> result;
    if (const sim::RunningApp* app = mac.runningByBundleID(bundleID))
      for (const auto& window : app->windows) result.push_back({window.x, window.y, window.w, window.h});
    return result;
  };
  return icons(now) == icons(saved) && frames(now, "com.apple.TextEdit") == frames(saved, "com.apple.TextEdit") &&
         frames(now, "com.apple.Safari") == frames(saved, "com.apple.Safari");
}

double readmeSeconds = 0;

// `slowLaunch`: TextEdit takes that long to draw its first window (0: the demo's).
void runReadmeRestore(benchmark::State& state, const std::string& name, double slowLaunch) {
  const Sandbox box = makeSandbox(name);
  headless::HeadlessPlatform platform;
  WaitCountingClock clock;
  platform::ScopedService<platform::Clock> clockService(&clock);
  sim::SimServices services(box.root);
  if (slowLaunch > 0)
    services.state.change([&](sim::Mac& mac) {
      for (auto& app : mac.installed)
        if (app.bundleID == "com.apple.TextEdit") app.launchTime = slowLaunch;
    });
  const auto saved = inBackground(platform, [](const std::vector<Displays::Frame>& layout) {
    return Profiles::save(profileName, {}, everything(), true, layout);
  });
  if (saved.error) return state.SkipWithError(saved.error->c_str());
  const sim::Mac savedMac = services.state.read();
  double floor = 0;
  for (const auto& app : savedMac.installed)
    if (app.bundleID == "com.apple.TextEdit") floor = app.launchTime;

  double seconds = 0, waited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    services.state.change(readmeChanges);
    clock.takeSlept();
    const double start = clock.now();
    state.ResumeTiming();
    const auto result = restore(platform);
    state.PauseTiming();
    seconds += clock.now() - start;
    waited += clock.takeSlept();
    if (result.error || result.failed != 0 || !restoredAsSaved(savedMac, services.state.read(), box.desktop)) {
      state.SkipWithError("the restore did not put every item back");
      break;
    }
    state.ResumeTiming();
  }
  if (state.error_occurred()) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["seconds"] = seconds / n;
  state.counters["waiting"] = seconds > 0 ? waited / seconds : 0;
  state.counters["floor"] = floor;
  state.counters["vs_floor"] = floor > 0 ? seconds / n / floor : 0;
  if (slowLaunch == 0) readmeSeconds = seconds / n;
}

void BM_ReadmeRestore(benchmark::State& state) { runReadmeRestore(state, "readme", 0); }

void BM_ReadmeRestoreSlowLaunch(benchmark::State& state) {
  runReadmeRestore(state, "slow-" + std::to_string(state.range(0)), static_cast<double>(state.range(0)));
}

void BM_RestoreRightAfterRestore(benchmark::State& state) {
  const Sandbox box = makeSandbox("noop");
  headless::HeadlessPlatform platform;
  WaitCountingClock clock;
  platform::ScopedService<platform::Clock> clockService(&clock);
  sim::SimServices services(box.root);
  const auto saved = inBackground(platform, [](const std::vector<Displays::Frame>& layout) {
    return Profiles::save(profileName, {}, everything(), true, layout);
  });
  if (saved.error) return state.SkipWithError(saved.error->c_str());
  const sim::Mac savedMac = services.state.read();

  double seconds = 0, waited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    services.state.change(readmeChanges);
    restore(platform);  // the switch before
    clock.takeSlept();
    const double start = clock.now();
    state.ResumeTiming();
    const auto result = restore(platform);
    state.PauseTiming();
    seconds += clock.now() - start;
    waited += clock.takeSlept();
    if (result.error || result.failed != 0 || !restoredAsSaved(savedMac, services.state.read(), box.desktop)) {
      state.SkipWithError("the restore did not keep every item in place");
      break;
    }
    state.ResumeTiming();
  }
  if (state.error_occurred()) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["seconds"] = seconds / n;
  state.counters["waiting"] = seconds > 0 ? waited / seconds : 0;
  state.counters["vs_readme"] = readmeSeconds > 0 ? seconds / n / readmeSeconds : 0;
}

BENCHMARK(BM_ReadmeRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadmeRestoreSlowLaunch)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RestoreRightAfterRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (fs::temp_directory_path() / "kivora-restore-wait-bench-XXXXXX").string();
  base = mkdtemp(folder.data());
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (home) setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(base);
  return 0;
}
