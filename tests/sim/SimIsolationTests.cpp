// The simulated Mac and the app's real files keep apart: nothing reaches the
// home folder of the person running the tests, and what the app writes for
// real (profiles, configuration) lands in the test's home, never in the sim root.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "Config.h"
#include "sim/EndToEnd.h"

namespace fs = std::filesystem;

namespace {

// Each entry under `folder` by its relative path, with its size and
// modification time for files; empty when the folder is not there.
std::map<std::string, std::string> contents(const std::string& folder, bool withTimes = true) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
    std::string description = "folder";
    if (!it->is_directory(ec)) {
      description = "file";
      if (withTimes)
        description += " " + std::to_string(it->file_size(ec)) + " " +
                       std::to_string(it->last_write_time(ec).time_since_epoch().count());
    }
    entries[fs::relative(it->path(), folder, ec).string()] = description;
  }
  return entries;
}

// While it lives, HOME is an empty folder of its own and KIVORA_SIM_ROOT is
// unset: it plays the home of whoever runs the tests, where a stray default
// (~/.kivora-sim, ~/.harbend, ~/Desktop) would end up.
class StandInHome {
 public:
  StandInHome() {
    std::string pattern = (fs::temp_directory_path() / "kivora-stand-in-home.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    for (const char* name : {"HOME", "KIVORA_SIM_ROOT"})
      if (const char* value = std::getenv(name)) saved_[name] = value;
    ::setenv("HOME", path.c_str(), 1);
    ::unsetenv("KIVORA_SIM_ROOT");
  }
  ~StandInHome() {
    for (const char* name : {"HOME", "KIVORA_SIM_ROOT"}) {
      auto it = saved_.find(name);
      if (it != saved_.end()) ::setenv(name, it->second.c_str(), 1);
      else ::unsetenv(name);
    }
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  StandInHome(const StandInHome&) = delete;
  StandInHome& operator=(const StandInHome&) = delete;

  std::string path;

 private:
  std::map<std::string, std::string> saved_;
};

TEST(SimIsolation, TheRealHomeStaysUntouchedAndTheSimRootHoldsOnlyTheSim) {
  const char* realHome = std::getenv("HOME");
  std::map<std::string, std::map<std::string, std::string>> realBefore;
  const char* watched[] = {"/.harbend", "/.kivora-sim", "/Desktop", "/Library/LaunchAgents"};
  if (realHome)
    for (const char* folder : watched) realBefore[folder] = contents(realHome + std::string(folder));

  StandInHome standIn;
  {
    simtest::SimulatedMac world;
    EXPECT_EQ(sim::MacState::defaultRoot(), world.box.root);
    EXPECT_EQ(Paths::profilesDir(), world.box.home + "/.harbend");
    const auto simBefore = contents(world.box.root, false);

    const auto options = simtest::captureEverything({"appearance", "volume", "brightness", "dock", "desktop_view"});
    const auto saved = world.save("Isolated", options);
    ASSERT_EQ(saved.error, std::nullopt);
    EXPECT_EQ(saved.url, world.box.home + "/.harbend/Isolated.json");
    EXPECT_EQ(world.edit("Isolated", "Moved", options), std::nullopt);
    Config config;
    config.set(Settings::language, "en");
    EXPECT_TRUE(config.save());
    const auto restored = world.restore("Moved", true, false);
    EXPECT_EQ(restored.error, std::nullopt);

    EXPECT_EQ(contents(world.box.home + "/.harbend", false),
              (std::map<std::string, std::string>{{"Moved.json", "file"}, {"_config.json", "file"}}));
    // The sim root has what the sim put there, and nothing else.
    EXPECT_EQ(contents(world.box.root, false), simBefore);
  }

  EXPECT_EQ(contents(standIn.path), (std::map<std::string, std::string>{}));
  if (realHome) {
    for (const char* folder : watched)
      EXPECT_EQ(contents(realHome + std::string(folder)), realBefore[folder]) << realHome << folder;
  }
}

}  // namespace
