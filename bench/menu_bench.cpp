// The status menu is rebuilt whole after every change and twice per profile
// switch: one build with 100 and with 1,000 profiles, their list served from
// the cache, against the goals and against the build without profiles; and
// the menu model's share of it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppDelegate.h"
#include "BenchRatios.h"
#include "Config.h"
#include "LicenseText.h"
#include "MenuModel.h"
#include "Platform/Headless/HeadlessPlatform.h"

namespace {

// A controller with `count` profiles in a temporary home, their list cached,
// handed to `measure`.
template <class Measure>
void withListedProfiles(benchmark::State& state, Measure measure) {
  char pattern[] = "/tmp/kivora-menu-bench-XXXXXX";
  std::string home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);
  {
    headless::HeadlessPlatform mac;
    Localization::current = Localization::Lang::en;
    std::filesystem::create_directories(Paths::profilesDir());
    for (int i = 0; i < state.range(0); ++i) {
      JSON settings = {{"emoji", i % 3 ? "" : "🏠"}, {"network_mode", i % 4 ? "none" : "wifi"}, {"wifi_ssid", "Office"}};
      std::ofstream(Paths::profilesDir() + "/Profile " + std::to_string(i) + ".json")
          << JSON{{"positions", JSON::object()}, {"icon_count", 12}, {"settings", settings}}.dump();
    }
    auto app = std::make_shared<AppDelegate>();
    app->config.set(Settings::hotkeysEnabled, true);
    app->config.set(Settings::autoSwitchRules,
                    JSON::array({{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Profile 1"}}}));
    app->statusItem = platform::StatusBar::shared().statusItem(platform::StatusBar::variableLength);
    app->buildMenu();  // fills the list cache
    mac.runUntil([&] { return !app->isListingProfiles; });
    measure(*app);
    state.counters["profiles"] = static_cast<double>(state.range(0));
  }
  std::filesystem::remove_all(home);
}

void BM_BuildMenu(benchmark::State& state) {
  withListedProfiles(state, [&](AppDelegate& app) {
    for (auto _ : state) {
      app.buildMenu();
      benchmark::DoNotOptimize(app.statusItem->menu());
    }
  });
}

// The model alone, from the inputs as a build reads them: the rest of a build
// is reading them and binding the actions.
void BM_MenuModel(benchmark::State& state) {
  withListedProfiles(state, [&](AppDelegate& app) {
    const MenuModel::Input input = app.menuInput();
    for (auto _ : state) benchmark::DoNotOptimize(MenuModel::build(input));
  });
}

// No profiles: the settings alone, the part that does not grow with the list.
BENCHMARK(BM_BuildMenu)->Arg(0)->Arg(100)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuModel)->Arg(100)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Launch to a built menu with 1,000 profiles and one of 50 MB (1.1 million
// icons) in the folder, as a fresh process finds it: no listing cached. The
// goal is under 150 ms to the first menu, whatever the big file costs; the
// counters show when the background listing has put every profile in it.
double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_LaunchWithAThousandProfilesAndA50MBOne(benchmark::State& state) {
  char pattern[] = "/tmp/kivora-launch-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  for (const char* home : {"/a", "/b"}) {
    std::string folder = root + home + "/.harbend";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 1000; ++i)
      std::ofstream(folder + "/Profile " + std::to_string(i) + ".json") << JSON{
          {"positions", {{"Read me.txt", {{"x", 40}, {"y", 60}}}}},
          {"icon_count", 1},
          {"settings", {{"emoji", "🏠"}}}}.dump();
  }
  {
    // Only in the first folder: the second shows the same launch without it.
    std::ofstream big(root + "/a/.harbend/Everything.json");
    big << R"({"profile": "Everything", "icon_count": 1100000, "positions": {)";
    for (int i = 0; i < 1100000; ++i)
      big << (i ? ", " : "") << "\"Scan " << i << R"(.pdf": {"x": )" << i % 1800 << R"(, "y": )" << i / 1800 << "}";
    big << "}}";
  }
  const bool withBig = state.range(0) != 0;
  setenv("HOME", (root + (withBig ? "/a" : "/b")).c_str(), 1);
  double listed = 0;
  for (auto _ : state) {
    headless::HeadlessPlatform mac;
    Localization::current = Localization::Lang::en;
    // Another folder's listing is never answered from, so every launch starts uncached.
    setenv("HOME", (root + "/empty").c_str(), 1);
    Profiles::list();
    setenv("HOME", (root + (withBig ? "/a" : "/b")).c_str(), 1);
    const double start = seconds();
    auto app = std::make_shared<AppDelegate>();
    app->applicationDidFinishLaunching();
    benchmark::DoNotOptimize(app->statusItem->menu());
    state.PauseTiming();
    mac.runUntil([&] { return !app->isListingProfiles; }, 120);
    listed += seconds() - start;
    app->applicationWillTerminate();
    mac.settle();
    state.ResumeTiming();
  }
  state.counters["all_listed_ms"] = benchmark::Counter(listed * 1000, benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(root);
}

BENCHMARK(BM_LaunchWithAThousandProfilesAndA50MBOne)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmarkratios::runAndPrint(argc, argv,
                               {{"BM_BuildMenu/100", "", 100e-6, "menu with 100 profiles"},
                                {"BM_BuildMenu/1000", "", 1e-3, "menu with 1,000 profiles"},
                                {"BM_BuildMenu/1000", "BM_BuildMenu/100", 10.0, "1,000 vs 100: linear at most"},
                                {"BM_BuildMenu/100", "BM_BuildMenu/0", 5.0, "100 profiles vs the settings alone"}});
  return 0;
}
