// The configuration file as the app loads it at start, read through every
// typed accessor the app uses.
#include <filesystem>
#include <fstream>

#include "Config.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::platform();
  static const bool folder = std::filesystem::create_directories(Paths::profilesDir()) || true;
  (void)folder;
  {
    std::ofstream file(Paths::configPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Config config;
  for (const auto& [key, fallback] : Config::defaults().items()) {
    config.get(key, false);
    config.get(key, std::int64_t{0});
    config.get(key, 0.0);
    config.get(key, std::string());
    config.get(key, std::vector<std::string>{});
    config.get(key, std::vector<JSON>{});
  }
  for (const char* key : {"app_exclusions", "auto_switch_rules", "hotkey_modifier", "widget_position"}) {
    config.get(key, std::vector<std::string>{});
    config.get(key, std::vector<JSON>{});
    config.get(key, std::string());
  }
  return 0;
}
