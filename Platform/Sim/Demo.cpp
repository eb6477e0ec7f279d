#include "Platform/Sim/Demo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/Sim/Png.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimPrograms.h"

namespace sim {

namespace {

constexpr const char* picturesFolder = "/System/Library/Desktop Pictures";

InstalledApp app(const std::string& name, const std::string& bundleID, const std::string& path,
                 const std::string& policy = "regular") {
  InstalledApp result;
  result.name = name;
  result.bundleID = bundleID;
  result.path = path;
  result.policy = policy;
  return result;
}

Window window(const std::string& title, int x, int y, int w, int h) {
  Window result;
  result.title = title;
  result.x = x;
  result.y = y;
  result.w = w;
  result.h = h;
  return result;
}

NetworkService service(const std::string& name, const std::string& device, const std::string& type,
                       const std::string& address) {
  NetworkService result;
  result.name = name;
  result.device = device;
  result.type = type;
  result.address = address;
  return result;
}

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A ridge of hills: its height (a fraction of the picture, from the top) at x.
struct Ridge {
  double base, amplitude, frequency, phase;
  Colour colour;
  double height(double x) const {
    return base + amplitude * std::sin(x * frequency + phase) + amplitude * 0.4 * std::sin(x * frequency * 2.7 + phase);
  }
};

struct Landscape {
  Colour skyTop, skyHorizon;
  std::vector<Ridge> ridges;  // back to front
};

// A small landscape, so each desktop's picture is told apart at a glance.
std::string landscapePNG(const Landscape& scene, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::size_t at = 0;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const double x = static_cast<double>(px) / width, y = static_cast<double>(py) / height;
      Colour c = mix(scene.skyTop, scene.skyHorizon, y / 0.7);
      for (const Ridge& ridge : scene.ridges) {
        const double top = ridge.height(x);
        const Colour ground =
            mix(ridge.colour, Colour{ridge.colour.r * 0.7, ridge.colour.g * 0.7, ridge.colour.b * 0.7}, (y - top) * 3);
        // The ridge's edge is blended over a pixel, so it stays smooth when scaled up.
        c = mix(c, ground, (y - top) * height + 0.5);
      }
      rgb[at++] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
      rgb[at++] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
      rgb[at++] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
    }
  }
  return encodePNG(width, height, rgb);
}

const std::pair<const char*, Landscape> demoPictures[] = {
    {"Sonoma.heic",
     {{38, 92, 150},
      {246, 190, 130},
      {{0.52, 0.05, 5.0, 0.3, {92, 140, 120}},
       {0.62, 0.06, 3.5, 2.0, {52, 112, 86}},
       {0.78, 0.05, 2.2, 4.0, {30, 80, 60}}}}},
    {"Ventura.heic",
     {{20, 30, 90},
      {250, 120, 60},
      {{0.45, 0.10, 2.5, 1.0, {200, 70, 60}},
       {0.60, 0.08, 4.0, 0.5, {150, 40, 70}},
       {0.80, 0.06, 3.0, 3.0, {70, 20, 60}}}}},
    {"Monterey.heic",
     {{60, 20, 110},
      {240, 140, 200},
      {{0.50, 0.07, 3.0, 2.5, {120, 80, 170}},
       {0.66, 0.06, 4.5, 1.2, {80, 50, 140}},
       {0.82, 0.04, 2.0, 0.2, {40, 25, 90}}}}},
};

}  // namespace

Mac demoMac(const std::string& root) {
  Mac mac;
  mac.screens = {
      Screen{
          {0, 0, 1440, 900}, {0, 70, 1440, 805}, 1, "37D8832A-2D66-02CA-B9F7-8F30A301B230", "Built-in Retina Display"},
      Screen{{1440, 0, 1920, 1080},
             {1440, 0, 1920, 1055},
             722475563,
             "9A4E3F21-6B0C-4D7E-8C15-2F1B7A93D604",
             "DELL U2720Q"}};
  std::string pictures = root + picturesFolder;
  mac.desktops = {Desktop{pictures + "/Sonoma.heic"}, Desktop{pictures + "/Ventura.heic"}};

  mac.installed = {
      app("Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app"),
      app("Dock", "com.apple.dock", "/System/Library/CoreServices/Dock.app", "prohibited"),
      app("SystemUIServer", "com.apple.systemuiserver", "/System/Library/CoreServices/SystemUIServer.app", "accessory"),
      app("Safari", "com.apple.Safari", "/Applications/Safari.app"),
      app("Google Chrome", "com.google.Chrome", "/Applications/Google Chrome.app"),
      app("Microsoft Edge", "com.microsoft.edgemac", "/Applications/Microsoft Edge.app"),
      app("TextEdit", "com.apple.TextEdit", "/System/Applications/TextEdit.app"),
      app("Notes", "com.apple.Notes", "/System/Applications/Notes.app"),
      app("Calendar", "com.apple.iCal", "/System/Applications/Calendar.app"),
      app("Terminal", "com.apple.Terminal", "/System/Applications/Utilities/Terminal.app"),
  };

  // The app's bundle declares its URL scheme; the system knows it from then on.
  mac.urlSchemes = {{"kivora", "com.kivora.app"}};

  mac.nextPid = 301;
  for (const char* bundleID : {"com.apple.finder", "com.apple.dock", "com.apple.systemuiserver"}) {
    RunningApp& process = mac.launch(*mac.installedByBundleID(bundleID));
    process.windows.clear();
  }
  mac.launch(*mac.installedByBundleID("com.apple.Safari"), {"https://www.example.com/", "https://en.wikipedia.org/"});
  Window& safari = mac.runningByBundleID("com.apple.Safari")->windows.front();
  safari.x = 0;
  safari.y = 25;
  safari.w = 1200;
  safari.h = 800;
  RunningApp& textEdit = mac.launch(*mac.installedByBundleID("com.apple.TextEdit"));
  textEdit.windows = {window("Notes.txt", 220, 140, 700, 500)};

  // Apps take a moment to draw their first window, as on a real Mac; set after
  // the launches above so the demo starts with its windows drawn.
  const std::pair<const char*, double> launchTimes[] = {
      {"com.apple.Safari", 1.5}, {"com.google.Chrome", 2}, {"com.microsoft.edgemac", 2}, {"com.apple.TextEdit", 1},
      {"com.apple.Notes", 1.5},  {"com.apple.iCal", 2},    {"com.apple.Terminal", 1}};
  for (auto& installedApp : mac.installed)
    for (const auto& [bundleID, seconds] : launchTimes)
      if (installedApp.bundleID == bundleID) installedApp.launchTime = seconds;

  mac.finder.desktopView = DesktopView{64, "narr"};
  mac.system = System{};
  mac.dock = Dock{};
  mac.defaults["com.apple.dock"] = {
      {"orientation", "bottom"}, {"tilesize", 48}, {"autohide", false}, {"magnification", false}};
  mac.defaults["com.apple.finder"] = nlohmann::json::object();
  mac.shortcuts = {Shortcut{"Focus On", "dnd-on"}, Shortcut{"Focus Off", "dnd-off"}};

  mac.wifi.interfaces = {WiFiInterface{"en0", true, "Home"}};
  mac.wifi.knownNetworks = {"Home", "Office", "Café Lumen"};
  mac.network.services = {
      service("Wi-Fi", "en0", "IEEE80211", "a4:83:e7:12:34:56"),
      service("USB 10/100/1000 LAN", "en5", "Ethernet", "00:e0:4c:68:01:02"),
      service("iPhone USB", "en6", "Ethernet", "92:8c:43:aa:bb:cc"),
  };
  // A new user's Mac: the app has been granted nothing yet.
  grantNothing(mac);
  return mac;
}

std::optional<std::string> createDemoFiles(const std::string& root, const std::string& desktopFolder) {
  platform::FileSystem files;
  std::string pictures = root + picturesFolder;
  for (const auto& folder : {pictures, desktopFolder, desktopFolder + "/Projects"})
    if (auto error = files.createDirectories(folder)) return error;
  for (const auto& [name, landscape] : demoPictures) {
    std::string path = pictures + "/" + name;
    if (!files.fileExists(path))
      if (auto error = files.atomicWrite(path, landscapePNG(landscape, 640, 400))) return error;
  }
  const std::pair<const char*, std::string> entries[] = {
      {"Notes.txt", "Things to do\n"},
      {"Report 2025.pdf", "%PDF-1.4\n"},
      {"Screenshot.png", landscapePNG(demoPictures[2].second, 160, 100)},
  };
  for (const auto& [name, text] : entries) {
    std::string path = desktopFolder + "/" + name;
    if (!files.fileExists(path))
      if (auto error = files.atomicWrite(path, text)) return error;
  }
  return std::nullopt;
}

std::optional<std::string> linkPrograms(const std::string& root, const std::string& tools) {
  platform::FileSystem files;
  for (const auto& link : programLinks()) {
    std::string path = root + link.macPath;
    if (auto error = files.createDirectories(std::filesystem::path(path).parent_path().string())) return error;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return platform::FileSystem::describeErrno(errno, path);
    if (::symlink(tools.c_str(), path.c_str()) != 0) return platform::FileSystem::describeErrno(errno, path);
  }
  return std::nullopt;
}

}  // namespace sim
