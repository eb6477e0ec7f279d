// The profile list as the menu sees it: a thousand profiles, listed from the
// cache and rebuilt, against a bare scan of the same folder; and one large
// profile loaded and written.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "BenchRatios.h"
#include "Config.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Profiles.h"

namespace {

namespace fs = std::filesystem;

std::string homeA, homeB;

JSON profileDocument(const std::string& name, int icons, int apps) {
  JSON positions = JSON::object();
  for (int i = 0; i < icons; ++i)
    positions["Item " + std::to_string(i) + ".pdf"] = {{"x", 40 + i % 20 * 90}, {"y", 60 + i / 20 * 90}};
  JSON records = JSON::array();
  for (int i = 0; i < apps; ++i) {
    Apps::AppInfo app{"App " + std::to_string(i),
                      "com.example.app" + std::to_string(i),
                      "/Applications/App " + std::to_string(i) + ".app",
                      {{{"x", 10}, {"y", 20}, {"w", 800}, {"h", 600}}, {{"x", 30}, {"y", 40}, {"w", 640}, {"h", 480}}},
                      std::nullopt};
    records.push_back(Profiles::appObject(app));
  }
  Profiles::SaveOptions options{
      true, true, true, true, true, std::nullopt, {"volume"}, "🏠", "Office", NetworkMode::wifi, true};
  JSON document = JSON::object();
  document["profile"] = name;
  document["saved_at"] = "2025-03-14T09:26:53.589Z";
  document["icon_count"] = icons;
  document["positions"] = std::move(positions);
  document["hidden"] = JSON::array({"Secret.txt"});
  document["wallpaper"] = JSON::array({"/Library/Desktop Pictures/Sonoma.heic"});
  document["apps"] = std::move(records);
  document["browser_tabs"] = {{"com.apple.Safari", {"https://example.com/"}}};
  document["browser_windows"] = {{"com.apple.Safari", JSON::array({{{"x", 0}, {"y", 25}, {"w", 1200}, {"h", 800}}})}};
  document["system_state"] = {{"volume", 40}};
  document["display_layout"] = JSON::array({{{"x", 0}, {"y", 0}, {"w", 1440}, {"h", 900}}});
  document["settings"] = Profiles::settingsObject(options, std::nullopt);
  return document;
}

void fillFolder(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  for (int i = 0; i < 1000; ++i) {
    std::string name = "Profile " + std::to_string(i);
    Profiles::atomicWrite(profileDocument(name, 12, 4), Paths::profilesDir() + "/" + name + ".json");
  }
}

// What any listing has to do at least: read the folder and stat every entry.
void BM_BareScanAndStat(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  const std::string folder = Paths::profilesDir();
  for (auto _ : state) {
    DIR* directory = opendir(folder.c_str());
    std::int64_t bytes = 0;
    while (dirent* entry = readdir(directory)) {
      struct stat st {};
      if (::stat((folder + "/" + entry->d_name).c_str(), &st) == 0) bytes += st.st_size;
    }
    closedir(directory);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BareScanAndStat)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The same with each entry stat'ed relative to the open folder, the cheapest way there is.
void BM_BareScanAndStatAt(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  const std::string folder = Paths::profilesDir();
  for (auto _ : state) {
    DIR* directory = opendir(folder.c_str());
    std::int64_t bytes = 0;
    while (dirent* entry = readdir(directory)) {
      struct stat st {};
      if (::fstatat(dirfd(directory), entry->d_name, &st, 0) == 0) bytes += st.st_size;
    }
    closedir(directory);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BareScanAndStatAt)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The listing the menu path runs after each build: the shared list, no copy.
void BM_ListCached(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  Profiles::list();
  bool complete = true;
  for (auto _ : state) benchmark::DoNotOptimize(Profiles::sharedList(1 << 20, complete));
}
BENCHMARK(BM_ListCached)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The same handing out a copy, as list() does for its other callers.
void BM_ListCachedCopy(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  Profiles::list();
  for (auto _ : state) benchmark::DoNotOptimize(Profiles::list());
}
BENCHMARK(BM_ListCachedCopy)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Two folders listed in turn: every listing finds the cache belonging to the other.
void BM_ListUncached(benchmark::State& state) {
  bool first = true;
  for (auto _ : state) {
    setenv("HOME", (first ? homeA : homeB).c_str(), 1);
    first = !first;
    benchmark::DoNotOptimize(Profiles::list());
  }
}
BENCHMARK(BM_ListUncached)->Unit(benchmark::kMicrosecond);

void BM_LoadLargeProfile(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  Profiles::atomicWrite(profileDocument("Large", 500, 50), Paths::profilesDir() + "/Large.json");
  for (auto _ : state) benchmark::DoNotOptimize(Profiles::load("Large"));
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMicrosecond);

void BM_AtomicWriteLargeProfile(benchmark::State& state) {
  setenv("HOME", homeA.c_str(), 1);
  JSON document = profileDocument("Large", 500, 50);
  const std::string target = Paths::profilesDir() + "/Large.json";
  for (auto _ : state) Profiles::atomicWrite(document, target);
}
BENCHMARK(BM_AtomicWriteLargeProfile)->Unit(benchmark::kMicrosecond);

// A profile of 100,000 icons read as the app reads it (parse, then the
// positions), against nlohmann's plain parser of the same text in the same
// binary. The goal is at most three times the plain parse.
const std::string& hundredThousandIcons() {
  static const std::string text = profileDocument("Big", 100000, 0).dump(2);
  return text;
}

void BM_ParseAndLoad100000Positions(benchmark::State& state) {
  const std::string& text = hundredThousandIcons();
  for (auto _ : state) {
    auto parsed = Profiles::parseDocumentAndPositions(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndLoad100000Positions)->Unit(benchmark::kMillisecond);

void BM_PlainParse100000Positions(benchmark::State& state) {
  const std::string& text = hundredThousandIcons();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainParse100000Positions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  headless::HeadlessPlatform platform;
  std::string root = (fs::temp_directory_path() / "kivora-profiles-bench-XXXXXX").string();
  root = mkdtemp(root.data());
  homeA = root + "/a";
  homeB = root + "/b";
  fillFolder(homeA);
  fillFolder(homeB);

  benchmarkratios::runAndPrint(argc, argv,
                               {{"BM_ListCached", "BM_BareScanAndStat", 1.2, "cached list of 1,000 vs a bare scan"},
                                {"BM_ListCached", "BM_BareScanAndStatAt", 1.2, "the same vs the cheapest bare scan"},
                                {"BM_ListCachedCopy", "BM_BareScanAndStat", 1.2, "list() with its copy vs a bare scan"},
                                {"BM_ParseAndLoad100000Positions", "BM_PlainParse100000Positions", 3.0,
                                 "profile read vs nlohmann's plain parse"}});
  fs::remove_all(root);
  return 0;
}
