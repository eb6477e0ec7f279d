// Every write of the app through each failure of the file system's calls: the
// earlier file stays as it was, nothing half-written is left, and the failure
// reaches the caller with its description.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Config.h"
#include "UpdateManager.h"
#include "support/LocalServer.h"
#include "support/PipelineFixture.h"
#include "support/UpdateDownload.h"

namespace {

namespace fs = std::filesystem;
using Call = platform::FileSystem::Call;

class FileFaults : public PipelineFixture {
 protected:
  // Every name under `folder`, hidden ones too.
  static std::set<std::string> names(const std::string& folder) {
    std::set<std::string> result;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) result.insert(entry.path().filename().string());
    return result;
  }

  std::string downloadFailure(const UpdateManager::Release& release, const UpdateManager::Settings& settings) {
    auto result = downloadAndWait(release, settings, platform);
    if (const auto* error = std::get_if<UpdateManager::Error>(&result)) return UpdateManager::errorDescription(*error);
    return "";
  }
};

TEST_F(FileFaults, EveryWriteKeepsTheEarlierFileAndReportsTheFailure) {
  const int error = ENOSPC;
  const std::string described = std::strerror(error);
  const std::string downloads = home + "/Downloads";
  const std::string exported = home + "/Exported.json";
  const std::string picked = home + "/Picked/Desk.json";

  LocalServer server(LocalServer::Scheme::https);
  server.serve("/Kivora.dmg", 200, "the new image");
  UpdateManager::Settings settings;
  settings.caFile = server.certificateFile();
  const UpdateManager::Release image{"1.7.0", server.baseURL() + "/Kivora.dmg", "Kivora.dmg", std::nullopt};

  auto positions = captureNothing();
  positions.withPositions = true;
  const std::set<Call> everyCall{Call::open, Call::write, Call::fsync, Call::rename};

  struct Path {
    const char* what;
    std::function<std::string()> write;  // what the path reports
    std::vector<std::string> kept;       // files that must keep their content
    std::set<Call> calls;                // the calls it makes through the file system
  };
  const Path paths[] = {
      {"configuration",
       [&] {
         Config config;
         config.set(Settings::language, "en");
         return config.save() ? std::string() : platform.log.lines().back();
       },
       {Paths::configPath()},
       everyCall},
      {"profile save over an existing one",
       [&] { return Profiles::save("Work", {}, positions, true, {}).error.value_or(""); },
       {dir + "/Work.json"},
       everyCall},
      {"new profile",
       [&] { return Profiles::save("Home", {}, positions, false, {}).error.value_or(""); },
       {dir + "/Work.json"},
       everyCall},
      {"edit",
       [&] { return Profiles::applyEdit("Work", "Work", positions).value_or(""); },
       {dir + "/Work.json"},
       everyCall},
      {"rename",
       [&] { return Profiles::applyEdit("Work", "Desk", positions).value_or(""); },
       {dir + "/Work.json"},
       everyCall},
      {"import", [&] { return Profiles::importProfile(picked).message; }, {dir + "/Work.json"}, everyCall},
      {"export",
       [&] { return Profiles::exportProfile(dir + "/Work.json", exported, "Work").message; },
       {dir + "/Work.json", exported},
       everyCall},
      // The download streams into its own file; only its final move goes through the seam.
      {"download's move",
       [&] { return downloadFailure(image, settings); },
       {downloads + "/Kivora.dmg"},
       {Call::rename}},
  };

  for (const Call call : everyCall) {
    for (const Path& path : paths) {
      if (!path.calls.contains(call)) continue;
      const std::string label = std::string(path.what) + ", call " + std::to_string(static_cast<int>(call));
      fs::remove_all(dir);
      fs::remove_all(downloads);
      writeProfile("Work", {{"profile", "Work"}, {"positions", {{"Old", {{"x", 1}, {"y", 2}}}}}});
      writeFile(Paths::configPath(), "{\"language\": \"de\"}\n");
      writeFile(exported, "an earlier export");
      fs::create_directories(downloads);
      writeFile(downloads + "/Kivora.dmg", "the earlier image");
      fs::create_directories(home + "/Picked");
      writeFile(picked, R"({"profile": "Desk", "positions": {}})");
      mac.desktopIcons({{"New", {5, 6}}});
      std::map<std::string, std::string> before;
      for (const auto& file : path.kept) before[file] = readFile(file);
      const auto profileNames = names(dir), downloadNames = names(downloads);

      platform.fileSystem.failCalls(call, error);
      const std::string reported = path.write();
      platform.fileSystem.failCalls(call, 0);

      EXPECT_NE(reported.find(described), std::string::npos) << label << ": " << reported;
      for (const auto& [file, text] : before) EXPECT_EQ(readFile(file), text) << label << ": " << file;
      EXPECT_EQ(names(dir), profileNames) << label;
      EXPECT_EQ(names(downloads), downloadNames) << label;
      for (const auto& name : names(home)) EXPECT_FALSE(name.starts_with(".Exported.json")) << label << ": " << name;
    }
  }
  // Without a fault the same writes succeed, so the table tests the faults and not the fixture.
  EXPECT_EQ(Profiles::save("Work", {}, positions, true, {}).error, std::nullopt);
}

}  // namespace
