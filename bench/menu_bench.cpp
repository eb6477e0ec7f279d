// The status menu is rebuilt whole after every change and twice per profile
// switch: one build with 100 profiles, their list served from the cache.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppDelegate.h"
#include "Config.h"
#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"

namespace {

void BM_BuildMenu(benchmark::State& state) {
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
    app->config.values["hotkeys_enabled"] = true;
    app->config.values["auto_switch_rules"] = JSON::array({{{"type", "time"}, {"value", "09:00-17:00"}, {"profile", "Profile 1"}}});
    app->statusItem = platform::StatusBar::shared().statusItem(platform::StatusBar::variableLength);
    app->buildMenu();  // fills the list cache
    for (auto _ : state) {
      app->buildMenu();
      benchmark::DoNotOptimize(app->statusItem->menu());
    }
    state.counters["profiles"] = static_cast<double>(state.range(0));
  }
  std::filesystem::remove_all(home);
}

BENCHMARK(BM_BuildMenu)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
