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
  // Every key read with every type a setting can have, not only its own.
  for (const auto& entry : Settings::all()) {
    config.get(Settings::Setting<bool>{entry.key});
    config.get(Settings::Setting<std::int64_t>{entry.key});
    config.get(Settings::Setting<double>{entry.key});
    config.get(Settings::Setting<std::string>{entry.key});
    config.get(Settings::Setting<std::vector<std::string>>{entry.key});
    config.get(Settings::Setting<std::vector<JSON>>{entry.key});
    config.get(Settings::Setting<JSON>{entry.key});
    (void)config.elements(Settings::Setting<JSON>{entry.key});
  }
  return 0;
}
