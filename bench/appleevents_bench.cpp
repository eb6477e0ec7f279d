// A profile saved and restored on the simulated Mac with 50, 200 and 1,000
// desktop icons, ten applications with three windows each and a browser with
// twenty tabs: the Apple events each save and restore sends, and the time they
// take when every event costs what a round trip costs on a Mac.
//
// Arguments: icons, event latency in milliseconds. The app's own pauses
// (launch stagger, settle and retry waits) run on the headless virtual clock,
// so the time measured is that of the tools and their events. Counters per
// iteration: "events" in all and by application, and the icons a restore
// reports "placed" and "failed" (a script killed at its time limit places none).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Platform/Dispatch.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/MacState.h"
#include "Platform/Sim/SimServices.h"
#include "Profiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int appCount = 10;
constexpr int windowsPerApp = 3;
constexpr int tabCount = 20;
constexpr const char* profileName = "Bench";

std::string base;

struct Sandbox {
  std::string root, home, desktop;
};

sim::Window window(int index) {
  sim::Window result;
  result.title = "Window " + std::to_string(index);
  result.x = 40 * index;
  result.y = 30 + 20 * index;
  result.w = 800 + 10 * index;
  result.h = 600;
  return result;
}

// The demo Mac with `icons` desktop files, each at a place of its own, ten
// more applications and Safari's one window with twenty tabs.
Sandbox makeMac(int icons) {
  Sandbox box;
  const std::string folder = base + "/mac-" + std::to_string(icons);
  box.root = folder + "/root";
  box.home = folder + "/home";
  box.desktop = box.home + "/Desktop";
  fs::create_directories(box.desktop);

  sim::Mac mac = sim::demoMac(box.root);
  sim::grantEverything(mac);  // the events of the scripts, not of a prompt
  mac.running.erase(std::remove_if(mac.running.begin(), mac.running.end(),
                                   [](const sim::RunningApp& app) { return app.bundleID == "com.apple.TextEdit"; }),
                    mac.running.end());
  for (int i = 0; i < icons; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Item %04d.txt", i);
    std::ofstream(box.desktop + "/" + name) << i;
    mac.finder.icons[name] = sim::IconPosition{40 + i % 30 * 45, 60 + i / 30 * 25};
  }
  for (int a = 0; a < appCount; ++a) {
    sim::InstalledApp app;
    app.name = "App " + std::to_string(a);
    app.bundleID = "com.example.app" + std::to_string(a);
    app.path = "/Applications/" + app.name + ".app";
    for (int w = 0; w < windowsPerApp; ++w) app.windows.push_back(window(a * windowsPerApp + w));
    mac.installed.push_back(app);
    mac.launch(mac.installed.back());
  }
  sim::RunningApp& safari = *mac.runningByBundleID("com.apple.Safari");
  safari.windows.resize(1);
  safari.windows.front().tabs.clear();
  for (int t = 0; t < tabCount; ++t)
    safari.windows.front().tabs.push_back(sim::Tab{"https://site" + std::to_string(t) + ".example/page", "Page"});
  safari.windows.front().activeTab = 1;

  sim::MacState(box.root).write(mac);
  if (auto error = sim::createDemoFiles(box.root, box.home + "/Unused")) throw std::runtime_error(*error);
  if (auto error = sim::linkPrograms(box.root, KIVORA_SIM_TOOLS)) throw std::runtime_error(*error);
  return box;
}

const Sandbox& sandbox(int icons) {
  static std::map<int, Sandbox> made;
  auto found = made.find(icons);
  if (found == made.end()) found = made.emplace(icons, makeMac(icons)).first;
  return found->second;
}

// Points HOME and the sim root at the sandbox for the app and the tools it starts.
void enter(const Sandbox& box) {
  setenv("HOME", box.home.c_str(), 1);
  setenv("KIVORA_SIM_ROOT", box.root.c_str(), 1);
}

void setLatency(const sim::MacState& state, double milliseconds) {
  state.change([&](sim::Mac& mac) { mac.faults.eventLatency = milliseconds; });
}

std::map<std::string, std::int64_t> eventTotals(const sim::MacState& state) {
  return state.read().statistics.appleEvents;
}

// The events sent since `before`, per iteration, as counters.
void reportEvents(benchmark::State& state, const std::map<std::string, std::int64_t>& before,
                  const std::map<std::string, std::int64_t>& after) {
  double all = 0;
  for (const auto& [application, count] : after) {
    const auto earlier = before.find(application);
    const double sent = static_cast<double>(count - (earlier == before.end() ? 0 : earlier->second));
    all += sent;
    state.counters[application] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
  }
  state.counters["events"] = benchmark::Counter(all, benchmark::Counter::kAvgIterations);
}

// The work on a background queue, as the app runs it, with the screens read
// first on the main thread.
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

Profiles::SaveResult save(headless::HeadlessPlatform& platform) {
  return inBackground(platform, [](const std::vector<Displays::Frame>& layout) {
    return Profiles::save(profileName, {}, everything(), true, layout);
  });
}

void BM_Save(benchmark::State& state) {
  const Sandbox& box = sandbox(static_cast<int>(state.range(0)));
  enter(box);
  headless::HeadlessPlatform platform;
  sim::SimServices services(box.root);
  setLatency(services.state, static_cast<double>(state.range(1)));
  const auto before = eventTotals(services.state);
  for (auto _ : state) {
    const auto saved = save(platform);
    if (saved.error) state.SkipWithError(saved.error->c_str());
  }
  setLatency(services.state, 0);
  reportEvents(state, before, eventTotals(services.state));
}

void BM_Restore(benchmark::State& state) {
  const Sandbox& box = sandbox(static_cast<int>(state.range(0)));
  enter(box);
  headless::HeadlessPlatform platform;
  sim::SimServices services(box.root);
  if (!Profiles::load(profileName)) {
    const auto saved = save(platform);
    if (saved.error) state.SkipWithError(saved.error->c_str());
  }
  setLatency(services.state, static_cast<double>(state.range(1)));
  const auto before = eventTotals(services.state);
  double placed = 0, failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The user moved every icon since the save.
    services.state.change([](sim::Mac& mac) {
      for (auto& [name, position] : mac.finder.icons) position.y += 7;
    });
    state.ResumeTiming();
    const auto restored = inBackground(platform, [](const std::vector<Displays::Frame>& layout) {
      return Profiles::restore(
          profileName, true, true, false, false, 0.1, false, [] { return false; }, layout);
    });
    placed += restored.success;
    failed += restored.failed;
  }
  setLatency(services.state, 0);
  reportEvents(state, before, eventTotals(services.state));
  state.counters["placed"] = benchmark::Counter(placed, benchmark::Counter::kAvgIterations);
  state.counters["failed"] = benchmark::Counter(failed, benchmark::Counter::kAvgIterations);
}

void sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"icons", "latency_ms"});
  for (int icons : {50, 200, 1000}) {
    bench->Args({icons, 0});
    bench->Args({icons, 1});
  }
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}

BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_Restore)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (fs::temp_directory_path() / "kivora-appleevents-bench-XXXXXX").string();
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
