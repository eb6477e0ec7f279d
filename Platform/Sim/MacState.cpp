#include "Platform/Sim/MacState.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "Platform/FileSystem.h"
#include "Platform/UUID.h"

namespace sim {

using nlohmann::json;

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Frame, x, y, w, h)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Screen, frame, visibleFrame, displayID, uuid, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Desktop, picture, otherSpaces, currentSpace)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Tab, url, title)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Window, title, x, y, w, h, visible, mode, tabs, activeTab, target,
                                                otherSpace, minW, minH, fixedSize)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Kinder, anyWindowFrame, liveRunningList, writableDownloads)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(InstalledApp, name, bundleID, path, policy, windows, launchTime,
                                                startWindows, reopensWindows, savedWindows, restoresSession, quitTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunningApp, name, bundleID, path, pid, policy, hidden, windows, readyAt,
                                                pendingWindows, quitsAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IconPosition, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DesktopView, iconSize, arrangement)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Finder, icons, showsAllFiles, desktopView)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Files, hidden, identities)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Volume, output, input, alert, muted)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(System, dark, volume, brightness, doNotDisturb)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Dock, orientation, tilesize, autohide, magnification)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Shortcut, name, action)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WiFiInterface, name, power, ssid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WiFi, interfaces, knownNetworks, location, locationRequests,
                                                locationAsking)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NetworkService, name, hardwarePort, device, type, address, enabled,
                                                link)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Network, services)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LaunchdService, domain, label, plist, program, enabled, runAtLoad, pid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Restart, process, at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Launchd, services, backgroundItems, restartDelay, restarting)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AppleEventConsent, consent, asking, timeout, unlisted)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FolderConsent, consent, asking, timeout, unlisted)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Accessibility, trusted, prompts, asking)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Notification, title, subtitle, body, banner, silenced)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FinderDrift, points, items, remaining)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Faults, finderDrift, finderRefusesMoves, ignoresQuit, scriptingDenied,
                                                wifiPowerFails, slowTools, eventLatency, hung, accessibilityWait,
                                                waitScale)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ScriptEvents, script, appleEvents)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Statistics, appleEvents, scripts, recentScripts, waited)

// The formatter takes the rows of this list for ever deeper continuations.
// clang-format off
#define KIVORA_SIM_MAC_MEMBERS(X)                                                                             \
  X(macOS) X(screens) X(desktops) X(installed) X(running) X(frontmost) X(nextPid) X(finder) X(files) X(system) \
  X(dock) X(shortcuts) X(defaults) X(wifi) X(network) X(launchd) X(accessibility) X(automation)              \
  X(folders) X(notificationAuthorization) X(notificationAsking) X(notifications) X(scriptNotificationsAllowed)  \
  X(opened) X(urlSchemes) X(faults) X(kinder) X(statistics) X(unpluggedScreens)
// clang-format on

void to_json(json& out, const Mac& mac) {
  out = json::object();
#define KIVORA_SIM_PUT(member) out[#member] = mac.member;
  KIVORA_SIM_MAC_MEMBERS(KIVORA_SIM_PUT)
#undef KIVORA_SIM_PUT
}

void from_json(const json& in, Mac& mac) {
  if (!in.is_object()) throw MacStateError("mac.json does not hold an object");
  const Mac fallback;
#define KIVORA_SIM_GET(member) mac.member = in.value(#member, fallback.member);
  KIVORA_SIM_MAC_MEMBERS(KIVORA_SIM_GET)
#undef KIVORA_SIM_GET
  for (auto& [domain, values] : mac.defaults)
    if (!values.is_object()) throw MacStateError("preference domain " + domain + " is not an object");
}

#undef KIVORA_SIM_MAC_MEMBERS

namespace {

constexpr const char* dockBundleID = "com.apple.dock";

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool truthy(const json* value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    std::string text = lowercase(value->get<std::string>());
    return text == "1" || text == "true" || text == "yes";
  }
  return false;
}

std::string basename(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string withoutAppSuffix(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0) return name.substr(0, name.size() - 4);
  return name;
}

template <class Apps, class Pred>
auto findIn(Apps& apps, Pred pred) -> decltype(&apps.front()) {
  auto it = std::find_if(apps.begin(), apps.end(), pred);
  return it == apps.end() ? nullptr : &*it;
}

Window defaultWindow(const std::string& title) {
  Window window;
  window.title = title;
  window.x = 120;
  window.y = 80;
  window.w = 1000;
  window.h = 700;
  return window;
}

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

// --- Applications ---

bool Mac::isBrowser(const std::string& bundleID) {
  return bundleID == "com.apple.Safari" || bundleID == "com.google.Chrome" || bundleID == "com.microsoft.edgemac";
}

RunningApp* Mac::runningByPid(std::int32_t pid) {
  return findIn(running, [&](const RunningApp& a) { return a.pid == pid; });
}
const RunningApp* Mac::runningByPid(std::int32_t pid) const {
  return findIn(running, [&](const RunningApp& a) { return a.pid == pid; });
}
RunningApp* Mac::runningByName(const std::string& name) {
  return findIn(running, [&](const RunningApp& a) { return a.name == name; });
}
const RunningApp* Mac::runningByName(const std::string& name) const {
  return findIn(running, [&](const RunningApp& a) { return a.name == name; });
}
RunningApp* Mac::runningByBundleID(const std::string& bundleID) {
  if (bundleID.empty()) return nullptr;
  return findIn(running, [&](const RunningApp& a) { return a.bundleID == bundleID; });
}
const RunningApp* Mac::runningByBundleID(const std::string& bundleID) const {
  if (bundleID.empty()) return nullptr;
  return findIn(running, [&](const RunningApp& a) { return a.bundleID == bundleID; });
}

const InstalledApp* Mac::installedByBundleID(const std::string& bundleID) const {
  if (bundleID.empty()) return nullptr;
  return findIn(installed, [&](const InstalledApp& a) { return a.bundleID == bundleID; });
}

const InstalledApp* Mac::installedByNameOrPath(const std::string& nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') {
    std::string path = nameOrPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return findIn(installed, [&](const InstalledApp& a) { return a.path == path; });
  }
  std::string name = withoutAppSuffix(nameOrPath);
  if (auto* byName = findIn(installed, [&](const InstalledApp& a) { return a.name == name; })) return byName;
  // open -a matches the bundle's file name without regard to case.
  return findIn(installed, [&](const InstalledApp& a) {
    return lowercase(withoutAppSuffix(basename(a.path))) == lowercase(name);
  });
}

RunningApp& Mac::launch(const InstalledApp& app, const std::vector<std::string>& urls) {
  RunningApp* process = app.bundleID.empty() ? runningByName(app.name) : runningByBundleID(app.bundleID);
  const bool browserWithURLs = isBrowser(app.bundleID) && !urls.empty();
  if (!process) {
    RunningApp fresh;
    fresh.name = app.name;
    fresh.bundleID = app.bundleID;
    fresh.path = app.path;
    fresh.pid = nextPid++;
    fresh.policy = app.policy;
    const bool restoring = restoresSession(app) && !app.savedWindows.empty();
    std::vector<Window> windows =
        (app.reopensWindows || restoring) && !app.savedWindows.empty() ? app.savedWindows : app.windows;
    if (windows.empty() && app.policy == "regular" && !browserWithURLs) windows.push_back(defaultWindow(app.name));
    if (browserWithURLs) {
      // A browser started with addresses shows them in a window of their own,
      // in front of the session it restores.
      Window window = windows.empty() ? defaultWindow(urls.front()) : windows.front();
      window.tabs.clear();
      window.mode = app.bundleID == "com.apple.Safari" ? "" : "normal";
      for (const auto& url : urls) window.tabs.push_back(Tab{url, url});
      window.activeTab = 1;
      window.title = urls.front();
      if (!restoring) windows.clear();
      windows.insert(windows.begin(), window);
    }
    windows.insert(windows.begin(), app.startWindows.begin(), app.startWindows.end());
    if (app.launchTime > 0) {
      fresh.readyAt = now.seconds + app.launchTime;
      fresh.pendingWindows = std::move(windows);
    } else {
      fresh.windows = std::move(windows);
    }
    running.push_back(std::move(fresh));
    process = &running.back();
  } else if (browserWithURLs) {
    std::vector<Window>& windows = process->eventualWindows();
    if (windows.empty()) {
      Window window = defaultWindow(urls.front());
      window.mode = app.bundleID == "com.apple.Safari" ? "" : "normal";
      windows.push_back(window);
    }
    Window& front = windows.front();
    for (const auto& url : urls) front.tabs.push_back(Tab{url, url});
    front.activeTab = static_cast<int>(front.tabs.size());
  }
  process->hidden = false;
  frontmost = process->pid;
  return *process;
}

void Mac::catchUp() {
  for (RunningApp& app : running)
    if (app.launching() && app.readyAt <= now.seconds) finishLaunch(app);
  std::vector<std::int32_t> ended;
  for (const RunningApp& app : running)
    if (app.quitsAt > 0 && app.quitsAt <= now.seconds) ended.push_back(app.pid);
  for (std::int32_t pid : ended) removeProcess(pid);
  auto& pending = launchd.restarting;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->at > now.seconds) {
      ++it;
      continue;
    }
    RunningApp process = std::move(it->process);
    it = pending.erase(it);
    process.pid = nextPid++;
    process.hidden = false;
    running.push_back(process);
    if (process.bundleID == finderBundleID) reloadFinderPreferences();
    else reloadDockPreferences();
  }
}

bool Mac::restarting(const std::string& appName) const {
  return std::any_of(launchd.restarting.begin(), launchd.restarting.end(),
                     [&](const Restart& r) { return r.process.name == appName; });
}

std::string Mac::appleEventConsent(const std::string& appName) const {
  auto found = automation.consent.find(appName);
  return found == automation.consent.end() ? automation.unlisted : found->second;
}

std::string Mac::folderConsent(const std::string& folder) const {
  auto found = folders.consent.find(folder);
  return found == folders.consent.end() ? folders.unlisted : found->second;
}

bool Mac::backgroundItemAllowed(const std::string& label) const {
  auto found = launchd.backgroundItems.find(label);
  return found == launchd.backgroundItems.end() || found->second;
}

void Mac::startJob(LaunchdService& job) {
  if (job.program.empty() || (job.pid && runningByPid(job.pid))) return;
  const std::string& executable = job.program.front();
  RunningApp process;
  process.name = executable.substr(executable.rfind('/') + 1);
  process.pid = nextPid++;
  process.policy = "prohibited";
  running.push_back(process);
  job.pid = process.pid;
}

void Mac::stopJob(LaunchdService& job) {
  if (job.pid) removeProcess(job.pid);
  job.pid = 0;
}

bool Mac::restoresSession(const InstalledApp& app) { return isBrowser(app.bundleID) && app.restoresSession; }

void Mac::finishLaunch(RunningApp& app) {
  if (!app.launching()) return;
  // What it draws comes in front of anything made while it started.
  app.windows.insert(app.windows.begin(), app.pendingWindows.begin(), app.pendingWindows.end());
  app.pendingWindows.clear();
  app.readyAt = 0;
}

void Mac::removeProcess(std::int32_t pid) {
  RunningApp* process = runningByPid(pid);
  if (!process) return;
  auto installedApp = std::find_if(installed.begin(), installed.end(), [&](const InstalledApp& a) {
    return process->bundleID.empty() ? a.name == process->name : a.bundleID == process->bundleID;
  });
  if (installedApp != installed.end() && (installedApp->reopensWindows || restoresSession(*installedApp))) {
    // Start windows and panels are not part of what it reopens.
    std::vector<Window> kept;
    for (const Window& window : process->eventualWindows())
      if (std::none_of(installedApp->startWindows.begin(), installedApp->startWindows.end(),
                       [&](const Window& start) { return start.title == window.title; }))
        kept.push_back(window);
    installedApp->savedWindows = std::move(kept);
  }
  running.erase(running.begin() + (process - running.data()));
  if (frontmost == pid) frontmost = 0;
}

bool Mac::quit(std::int32_t pid) {
  RunningApp* process = runningByPid(pid);
  if (!process || ignoresQuit(process->bundleID)) return false;
  const InstalledApp* app = process->bundleID.empty() ? nullptr : installedByBundleID(process->bundleID);
  const double quitTime = app ? app->quitTime : 0;
  if (quitTime <= 0) {
    removeProcess(pid);
  } else if (process->quitsAt == 0) {
    process->quitsAt = now.seconds + quitTime;
  }
  return true;
}

void Mac::kill(std::int32_t pid) {
  RunningApp* process = runningByPid(pid);
  if (!process) return;
  if (process->bundleID == finderBundleID || process->bundleID == dockBundleID) {
    // launchd brings them back a moment later; they read their preferences anew.
    Restart restart{*process, now.seconds + launchd.restartDelay};
    restart.process.readyAt = 0;
    restart.process.pendingWindows.clear();
    // Its windows close with it, and launchd does not reopen them.
    restart.process.windows.clear();
    running.erase(running.begin() + (process - running.data()));
    if (frontmost == pid) frontmost = 0;
    launchd.restarting.push_back(std::move(restart));
    catchUp();
    return;
  }
  removeProcess(pid);
}

void Mac::openURL(const std::string& url) {
  opened.push_back(url);
  std::string scheme = lowercase(url.substr(0, url.find(':')));
  if (scheme == "http" || scheme == "https")
    if (const InstalledApp* browser = installedByBundleID("com.apple.Safari")) launch(*browser, {url});
}

std::optional<std::string> Mac::urlSchemeHandler(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto found = urlSchemes.find(lowercase(url.substr(0, colon)));
  if (found == urlSchemes.end()) return std::nullopt;
  return found->second;
}

bool Mac::hasURLHandler(const std::string& url) const {
  static const std::set<std::string> systemSchemes{"http", "https", "file", "mailto", "x-apple.systempreferences"};
  auto colon = url.find(':');
  return colon != std::string::npos &&
         (systemSchemes.count(lowercase(url.substr(0, colon))) > 0 || urlSchemeHandler(url).has_value());
}

bool Mac::ignoresQuit(const std::string& bundleID) const {
  return !bundleID.empty() && contains(faults.ignoresQuit, bundleID);
}

bool Mac::scriptingDenied(const std::string& appName) const { return contains(faults.scriptingDenied, appName); }

// --- Finder and desktop ---

std::string Mac::defaultDesktopFolder() { return homeDirectory() + "/Desktop"; }

std::vector<DesktopItem> Mac::desktopItems(const std::string& desktopFolder) const {
  namespace fs = std::filesystem;
  std::vector<DesktopItem> items;
  std::error_code ec;
  for (fs::directory_iterator it(desktopFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    DesktopItem item;
    item.name = name;
    item.path = desktopFolder + "/" + name;
    item.isFolder = it->is_directory(ec);
    item.hidden = isHidden(item.path);
    items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(), [](const DesktopItem& a, const DesktopItem& b) { return a.name < b.name; });
  // An item's default slot follows its rank among all entries, so placing or
  // hiding one item leaves the others where they are, as on a real desktop.
  for (size_t rank = 0; rank < items.size(); ++rank) {
    auto stored = finder.icons.find(items[rank].name);
    items[rank].position =
        stored != finder.icons.end() ? onScreen(stored->second) : defaultIconPosition(static_cast<int>(rank));
  }
  if (!finder.showsAllFiles) std::erase_if(items, [](const DesktopItem& item) { return item.hidden; });
  if (sortsIcons()) {
    // Sorted: the shown icons fill the grid in order, whatever was stored.
    const int spacing = gridSpacing();
    for (size_t rank = 0; rank < items.size(); ++rank)
      items[rank].position = sortedSlot(static_cast<int>(rank), spacing);
  }
  return items;
}

void Mac::addScreen(const Frame& frame) {
  constexpr double menuBar = 25;
  Screen plugged{frame, Frame{frame.x, frame.y, frame.w, std::max(0.0, frame.h - menuBar)}};
  // The monitor unplugged last of this size comes back with its identity;
  // any other is a new one with an id and a UUID of its own.
  auto same = std::find_if(unpluggedScreens.rbegin(), unpluggedScreens.rend(), [&](const Screen& screen) {
    return screen.frame.w == frame.w && screen.frame.h == frame.h;
  });
  if (same != unpluggedScreens.rend()) {
    plugged.displayID = same->displayID;
    plugged.uuid = same->uuid;
    plugged.name = same->name;
    unpluggedScreens.erase(std::next(same).base());
  } else {
    plugged.displayID = 2;
    for (const auto& screen : screens) plugged.displayID = std::max(plugged.displayID, screen.displayID + 1);
    for (const auto& screen : unpluggedScreens) plugged.displayID = std::max(plugged.displayID, screen.displayID + 1);
    plugged.uuid = platform::randomUUID();
    plugged.name = "External Display";
  }
  screens.push_back(std::move(plugged));
  // A new display starts with one Space.
  if (desktops.size() < screens.size()) desktops.push_back(Desktop{desktops.empty() ? "" : desktops.front().picture});
}

// --- Spaces ---

std::vector<std::string> Desktop::spacePictures() const {
  std::vector<std::string> all = otherSpaces;
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(std::min(currentSpace, all.size())), picture);
  return all;
}

void Desktop::addSpace(const std::string& spacePicture) {
  std::vector<std::string> all = spacePictures();
  currentSpace = std::min(currentSpace, otherSpaces.size());
  all.push_back(spacePicture);
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(currentSpace));
  otherSpaces = std::move(all);
}

bool Desktop::switchToSpace(std::size_t index) {
  std::vector<std::string> all = spacePictures();
  if (index >= all.size()) return false;
  picture = all[index];
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
  otherSpaces = std::move(all);
  currentSpace = index;
  return true;
}

namespace {

// A Space's record as the Dock writes it; the original desktop has no uuid.
json simSpaceRecord(std::int64_t id, bool original) {
  char uuid[48] = "";
  if (!original)
    std::snprintf(uuid, sizeof uuid, "5A1D0000-0000-4000-8000-%012llX", static_cast<unsigned long long>(id));
  return json{{"ManagedSpaceID", id}, {"id64", id}, {"type", 0}, {"uuid", uuid}};
}

}  // namespace

void Mac::publishSpaces() {
  json monitors = json::array();
  std::int64_t id = 1;
  for (std::size_t i = 0; i < screens.size() && i < desktops.size(); ++i) {
    const Desktop& desktop = desktops[i];
    json spaces = json::array();
    json current;
    for (std::size_t k = 0; k < desktop.spaceCount(); ++k, ++id) {
      spaces.push_back(simSpaceRecord(id, i == 0 && k == 0));
      if (k == std::min(desktop.currentSpace, desktop.otherSpaces.size())) current = spaces.back();
    }
    monitors.push_back(json{{"Current Space", current},
                            {"Display Identifier", i == 0 ? std::string("Main") : screens[i].uuid},
                            {"Spaces", spaces}});
  }
  setPreference("com.apple.spaces", "SpacesDisplayConfiguration",
                json{{"Management Data", json{{"Monitors", monitors}}}});
}

bool Mac::removeScreen(std::size_t index) {
  if (screens.size() < 2 || index >= screens.size()) return false;
  if (!screens[index].uuid.empty()) unpluggedScreens.push_back(screens[index]);
  screens.erase(screens.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < desktops.size()) desktops.erase(desktops.begin() + static_cast<std::ptrdiff_t>(index));
  const double dx = screens.front().frame.x, dy = screens.front().frame.y;
  for (auto& screen : screens)
    for (Frame* f : {&screen.frame, &screen.visibleFrame}) {
      f->x -= dx;
      f->y -= dy;
    }
  return true;
}

bool Mac::moveScreen(std::size_t index, double x, double y) {
  if (index == 0 || index >= screens.size()) return false;
  Screen& screen = screens[index];
  const double dx = x - screen.frame.x, dy = y - screen.frame.y;
  for (Frame* f : {&screen.frame, &screen.visibleFrame}) {
    f->x += dx;
    f->y += dy;
  }
  return true;
}

IconPosition Mac::iconPosition(const std::string& desktopFolder, const std::string& name) const {
  if (auto stored = finder.icons.find(name); stored != finder.icons.end() && !sortsIcons())
    return onScreen(stored->second);
  for (const auto& item : desktopItems(desktopFolder))
    if (item.name == name) return item.position;
  return defaultIconPosition(0);
}

IconPosition Mac::defaultIconPosition(int rank) const { return sortedSlot(rank, 100); }

IconPosition Mac::sortedSlot(int rank, int spacing) const {
  constexpr int margin = 60;
  int width = screens.empty() ? 1440 : static_cast<int>(screens.front().frame.w);
  int height = screens.empty() ? 900 : static_cast<int>(screens.front().frame.h);
  int rows = std::max(1, (height - margin) / spacing);
  return IconPosition{width - margin - (rank / rows) * spacing, margin + (rank % rows) * spacing};
}

bool Mac::usesStacks() const {
  const json* settings = preference("com.apple.finder", "DesktopViewSettings");
  if (!settings || !settings->is_object()) return false;
  const auto groupBy = settings->find("GroupBy");
  return groupBy != settings->end() && groupBy->is_string() && !groupBy->get<std::string>().empty() &&
         groupBy->get<std::string>() != "None";
}

bool Mac::moveIcon(const std::string& name, int x, int y) {
  if (faults.finderRefusesMoves) return false;
  if (usesStacks()) return true;
  FinderDrift& drift = faults.finderDrift;
  if (drift.points != 0 && drift.remaining != 0 && (drift.items.empty() || contains(drift.items, name))) {
    x += drift.points;
    y += drift.points;
    if (drift.remaining > 0) --drift.remaining;
  }
  putIcon(name, x, y);
  return true;
}

void Mac::putIcon(const std::string& name, int x, int y) {
  if (sortsIcons()) return;  // the Finder keeps its sorted places
  IconPosition at = onScreen(IconPosition{x, y});
  if (finder.desktopView.arrangement == "grda") at = onScreen(snappedToGrid(at));
  finder.icons[name] = at;
}

bool Mac::sortsIcons() const {
  const std::string& arrangement = finder.desktopView.arrangement;
  return arrangement != "narr" && arrangement != "grda";
}

int Mac::gridSpacing() const { return finder.desktopView.iconSize + 36; }

IconPosition Mac::snappedToGrid(IconPosition at) const {
  const int spacing = gridSpacing();
  auto snap = [&](int value) {
    const double cells = std::round((value - spacing / 2.0) / spacing);
    return static_cast<int>(cells) * spacing + spacing / 2;
  };
  return IconPosition{snap(at.x), snap(at.y)};
}

IconPosition Mac::onScreen(IconPosition at) const {
  if (screens.empty()) return at;
  const double mainHeight = screens.front().frame.h;
  for (const Screen& screen : screens) {
    // Finder positions count from the main screen's top left, downwards.
    const double left = screen.frame.x, top = mainHeight - (screen.frame.y + screen.frame.h);
    if (at.x >= left && at.x < left + screen.frame.w && at.y >= top && at.y < top + screen.frame.h) return at;
  }
  const Frame& main = screens.front().frame;
  return IconPosition{std::clamp(at.x, 0, std::max(0, static_cast<int>(main.w) - 1)),
                      std::clamp(at.y, 0, std::max(0, static_cast<int>(main.h) - 1))};
}

Frame Mac::visibleFrameAt(double x, double y) const {
  if (screens.empty()) return Frame{};
  const double mainHeight = screens.front().frame.h;
  const auto topDown = [&](const Frame& f) { return Frame{f.x, mainHeight - (f.y + f.h), f.w, f.h}; };
  for (const Screen& screen : screens) {
    const Frame f = topDown(screen.frame);
    if (x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h) return topDown(screen.visibleFrame);
  }
  return topDown(screens.front().visibleFrame);
}

void Mac::resizeWindow(Window& window, int w, int h) const {
  if (kinder.anyWindowFrame) {
    window.w = w;
    window.h = h;
    return;
  }
  if (window.fixedSize) return;
  const Frame visible = visibleFrameAt(window.x, window.y);
  const auto fit = [](int wanted, int minimum, double room) {
    int size = std::max(wanted, minimum);
    return room > 0 ? std::min(size, static_cast<int>(room)) : size;
  };
  window.w = fit(w, window.minW, visible.w);
  window.h = fit(h, window.minH, visible.h);
}

void Mac::moveWindow(Window& window, int x, int y) const {
  window.x = x;
  window.y = y;
  if (kinder.anyWindowFrame || screens.empty()) return;
  const Frame visible = visibleFrameAt(x, y);
  const int left = static_cast<int>(visible.x), top = static_cast<int>(visible.y);
  const int right = static_cast<int>(visible.x + visible.w), bottom = static_cast<int>(visible.y + visible.h);
  // Shrunk first, where it can shrink, then kept inside.
  if (!window.fixedSize) {
    window.w = std::max(std::min(window.w, right - left), window.minW);
    window.h = std::max(std::min(window.h, bottom - top), window.minH);
  }
  window.x = std::max(left, std::min(window.x, right - window.w));
  window.y = std::max(top, std::min(window.y, bottom - window.h));
}

void Mac::setDesktopView(const std::string& desktopFolder, const DesktopView& view) {
  // Where the icons are shown now, before the view changes.
  std::vector<DesktopItem> shown = desktopItems(desktopFolder);
  const bool wasSorted = sortsIcons();
  finder.desktopView = view;
  if (sortsIcons()) return;
  for (const DesktopItem& item : shown) {
    if (!wasSorted && view.arrangement != "grda") break;
    IconPosition at = item.position;
    if (view.arrangement == "grda") at = onScreen(snappedToGrid(at));
    finder.icons[item.name] = at;
  }
}

namespace {

// "device:inode" of the file at `path`, empty when there is none.
std::string simFileIdentityText(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(status.st_ino));
}

}  // namespace

bool Mac::isHidden(const std::string& path) const {
  const std::string file = simFileIdentityText(path);
  if (file.empty()) return contains(files.hidden, path);
  if (contains(files.hidden, path)) {
    auto recorded = files.identities.find(path);
    if (recorded == files.identities.end() || recorded->second == file) return true;
  }
  for (const auto& [flagged, identity] : files.identities)
    if (identity == file && contains(files.hidden, flagged)) return true;
  return false;
}

void Mac::setHidden(const std::string& path, bool hidden) {
  const std::string file = simFileIdentityText(path);
  auto& list = files.hidden;
  auto sameFile = [&](const std::string& flagged) {
    if (flagged == path) return true;
    auto recorded = files.identities.find(flagged);
    return !file.empty() && recorded != files.identities.end() && recorded->second == file;
  };
  std::erase_if(list, sameFile);
  std::erase_if(files.identities, [&](const auto& entry) { return sameFile(entry.first); });
  if (!hidden) return;
  list.push_back(path);
  if (!file.empty()) files.identities[path] = file;
}

std::vector<std::string> Mac::hiddenDesktopNames(const std::string& desktopFolder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(desktopFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (isHidden(desktopFolder + "/" + name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Mac::reloadFinderPreferences() {
  finder.showsAllFiles = truthy(preference("com.apple.finder", "AppleShowAllFiles"));
}

void Mac::reloadDockPreferences() {
  Dock fresh;
  if (const json* v = preference(dockBundleID, "orientation"); v && v->is_string())
    fresh.orientation = v->get<std::string>();
  if (const json* v = preference(dockBundleID, "tilesize"); v && v->is_number())
    fresh.tilesize = static_cast<int>(v->get<double>());
  if (const json* v = preference(dockBundleID, "autohide")) fresh.autohide = truthy(v);
  if (const json* v = preference(dockBundleID, "magnification")) fresh.magnification = truthy(v);
  dock = fresh;
}

// --- Preferences ---

const json* Mac::preference(const std::string& domain, const std::string& key) const {
  auto d = defaults.find(domain);
  if (d == defaults.end() || !d->second.is_object()) return nullptr;
  auto v = d->second.find(key);
  return v == d->second.end() ? nullptr : &*v;
}

void Mac::setPreference(const std::string& domain, const std::string& key, json value) {
  json& values = defaults[domain];
  if (!values.is_object()) values = json::object();
  values[key] = std::move(value);
}

bool Mac::deletePreference(const std::string& domain, const std::string& key) {
  auto d = defaults.find(domain);
  if (d == defaults.end() || !d->second.is_object()) return false;
  return d->second.erase(key) > 0;
}

namespace {

bool plainPlistWord(const std::string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '/' || c == '-';
  });
}

std::string plistQuoted(const std::string& text) {
  if (plainPlistWord(text)) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string formatNested(const json& value, int depth) {
  std::string indent(static_cast<size_t>(depth + 1) * 4, ' ');
  std::string closing(static_cast<size_t>(depth) * 4, ' ');
  if (value.is_array()) {
    if (value.empty()) return "(\n" + closing + ")";
    std::string out = "(\n";
    for (size_t i = 0; i < value.size(); ++i)
      out += indent + formatNested(value[i], depth + 1) + (i + 1 < value.size() ? ",\n" : "\n");
    return out + closing + ")";
  }
  if (value.is_object()) {
    std::string out = "{\n";
    for (auto it = value.begin(); it != value.end(); ++it)
      out += indent + plistQuoted(it.key()) + " = " + formatNested(it.value(), depth + 1) + ";\n";
    return out + closing + "}";
  }
  if (value.is_string()) return depth == 0 ? value.get<std::string>() : plistQuoted(value.get<std::string>());
  return Mac::formatPreference(value);
}

}  // namespace

std::string Mac::formatPreference(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return ec == std::errc() ? std::string(buffer, end) : value.dump();
  }
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array() || value.is_object()) return formatNested(value, 0);
  return "";
}

// --- Wi-Fi and network ---

WiFiInterface* Mac::wifiInterface(const std::string& name) {
  return findIn(wifi.interfaces, [&](const WiFiInterface& i) { return i.name == name; });
}
const WiFiInterface* Mac::wifiInterface(const std::string& name) const {
  return findIn(wifi.interfaces, [&](const WiFiInterface& i) { return i.name == name; });
}

std::string Mac::joinedSSID(const std::string& name) const {
  const WiFiInterface* interface = wifiInterface(name);
  return interface && interface->power ? interface->ssid : std::string();
}

bool Mac::setWiFiPower(const std::string& name, bool on) {
  WiFiInterface* interface = wifiInterface(name);
  if (!interface || faults.wifiPowerFails) return false;
  interface->power = on;
  return true;
}

void Mac::joinNetwork(const std::string& interfaceName, const std::string& ssid) {
  WiFiInterface* interface = wifiInterface(interfaceName);
  if (!interface) return;
  interface->power = true;
  interface->ssid = ssid;
  if (!ssid.empty() && !contains(wifi.knownNetworks, ssid)) wifi.knownNetworks.push_back(ssid);
}

NetworkService* Mac::service(const std::string& device) {
  return findIn(network.services, [&](const NetworkService& s) { return s.device == device; });
}
const NetworkService* Mac::service(const std::string& device) const {
  return findIn(network.services, [&](const NetworkService& s) { return s.device == device; });
}

bool Mac::cableConnected() const {
  return std::any_of(network.services.begin(), network.services.end(), [](const NetworkService& s) {
    std::string name = lowercase(s.name);
    return s.enabled && s.type == "Ethernet" && s.link && name.find("iphone") == std::string::npos &&
           name.find("ipad") == std::string::npos;
  });
}

bool Mac::atLeastMacOS(int major, int minor) const {
  int have[2] = {0, 0};
  std::size_t part = 0;
  for (char c : macOS) {
    if (c == '.') {
      if (++part == 2) break;
    } else if (c >= '0' && c <= '9') {
      have[part] = have[part] * 10 + (c - '0');
    } else {
      break;
    }
  }
  return have[0] != major ? have[0] > major : have[1] >= minor;
}

bool Mac::locationAllowed() const {
  return wifi.location == "authorizedAlways" || wifi.location == "authorizedWhenInUse";
}

// --- Standard additions, shortcuts, tools ---

void Mac::deliverNotification(const std::string& title, const std::string& subtitle, const std::string& body) {
  std::string banner = body;
  if (banner.size() > bannerLength) {
    std::size_t cut = bannerLength;
    while (cut > 0 && (static_cast<unsigned char>(banner[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    banner = banner.substr(0, cut) + "…";
  }
  // A Focus lets it into the list only.
  if (system.doNotDisturb) banner.clear();
  notifications.push_back(Notification{title, subtitle, body, banner, system.doNotDisturb});
}

const Shortcut* Mac::shortcut(const std::string& name) const {
  return findIn(shortcuts, [&](const Shortcut& s) { return s.name == name; });
}

bool Mac::runShortcut(const std::string& name) {
  const Shortcut* found = shortcut(name);
  if (!found) return false;
  if (found->action == "dnd-on") system.doNotDisturb = true;
  if (found->action == "dnd-off") system.doNotDisturb = false;
  return true;
}

namespace {

// The script's first two lines that are not blank, joined with "; " and cut to
// whole characters: enough to tell the app's scripts apart.
std::string scriptHeadline(const std::string& script) {
  std::string headline;
  int lines = 0;
  for (std::size_t start = 0; start < script.size() && lines < 2;) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    headline += (lines++ ? "; " : "") + line.substr(first);
  }
  constexpr std::size_t longest = 120;
  if (headline.size() <= longest) return headline;
  std::size_t cut = longest;
  while (cut > 0 && (static_cast<unsigned char>(headline[cut]) & 0xC0) == 0x80) --cut;
  return headline.substr(0, cut) + "…";
}

}  // namespace

void Mac::countScript(const std::string& script, const std::map<std::string, std::int64_t>& appleEvents) {
  ++statistics.scripts;
  for (const auto& [application, count] : appleEvents) statistics.appleEvents[application] += count;
  auto& recent = statistics.recentScripts;
  recent.push_back({scriptHeadline(script), appleEvents});
  if (recent.size() > Statistics::recentLimit)
    recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(Statistics::recentLimit));
}

double Mac::toolDelay(const std::string& tool) const {
  auto it = faults.slowTools.find(tool);
  return it == faults.slowTools.end() ? 0 : std::max(0.0, it->second);
}

// --- MacState ---

namespace {

// An flock on the root's lock file for the lifetime of the object.
class FileLock {
 public:
  FileLock(const std::string& path, int operation) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw MacStateError(platform::FileSystem::describeErrno(errno, path));
    while (::flock(fd_, operation) != 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd_);
      throw MacStateError(platform::FileSystem::describeErrno(error, path));
    }
  }
  ~FileLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

Mac parseState(const std::string& text, const std::string& path) {
  try {
    return json::parse(text).get<Mac>();
  } catch (const MacStateError&) {
    throw;
  } catch (const std::exception& error) {
    throw MacStateError(path + ": " + error.what());
  }
}

void ensureRoot(const std::string& root) {
  if (auto error = platform::FileSystem().createDirectories(root)) throw MacStateError(*error);
}

}  // namespace

std::string MacState::defaultRoot() {
  if (const char* root = std::getenv("KIVORA_SIM_ROOT"); root && *root) return root;
  return homeDirectory() + "/.kivora-sim";
}

MacState::MacState(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string MacState::statePath() const { return root_ + "/mac.json"; }
std::string MacState::lockPath() const { return root_ + "/mac.lock"; }
std::string MacState::inboxPath() const { return root_ + "/inbox.jsonl"; }

bool MacState::exists() const { return platform::FileSystem().fileExists(statePath()); }

std::string MacState::clockPath() const { return root_ + "/clock"; }

double MacState::now() const {
  if (auto text = platform::FileSystem().read(clockPath())) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (ec == std::errc() && end != text->data()) return seconds;
  }
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void MacState::setClock(double seconds) const {
  ensureRoot(root_);
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);  // exact round trip
  if (auto error = platform::FileSystem().atomicWrite(clockPath(), std::string(buffer, end) + "\n", false))
    throw MacStateError(*error);
}

namespace {

Mac caughtUp(Mac mac, double now) {
  mac.now.seconds = now;
  mac.catchUp();
  return mac;
}

}  // namespace

Mac MacState::read() const {
  platform::FileSystem files;
  if (!files.isDirectory(root_)) return Mac{};
  FileLock lock(lockPath(), LOCK_SH);
  auto text = files.read(statePath());
  return caughtUp(text ? parseState(*text, statePath()) : Mac{}, now());
}

void MacState::write(const Mac& mac) const {
  ensureRoot(root_);
  platform::FileSystem files;
  FileLock lock(lockPath(), LOCK_EX);
  std::optional<std::vector<Screen>> before;
  if (auto text = files.read(statePath())) {
    try {
      before = parseState(*text, statePath()).screens;
    } catch (const MacStateError&) {
      // a broken state is replaced whole; nobody can have seen its screens
    }
  }
  // Scratch state of the simulation: replaced atomically for the other
  // processes, not waited onto the disk (every tool run and sleep writes it).
  if (auto error = files.atomicWrite(statePath(), json(mac).dump(2) + "\n", false)) throw MacStateError(*error);
  if (before && *before != mac.screens) append({{"event", "screens"}});
}

void MacState::changeWith(const std::function<void(Mac&)>& fn) const {
  ensureRoot(root_);
  platform::FileSystem files;
  FileLock lock(lockPath(), LOCK_EX);
  auto text = files.read(statePath());
  Mac mac = caughtUp(text ? parseState(*text, statePath()) : Mac{}, now());
  const std::vector<Screen> before = mac.screens;
  fn(mac);
  if (auto error = files.atomicWrite(statePath(), json(mac).dump(2) + "\n", false)) throw MacStateError(*error);
  if (before != mac.screens) append({{"event", "screens"}});
}

void MacState::post(const json& event) const {
  ensureRoot(root_);
  FileLock lock(lockPath(), LOCK_EX);
  append(event);
}

void MacState::append(const json& event) const {
  std::ofstream out(inboxPath(), std::ios::app | std::ios::binary);
  out << event.dump() << '\n';
  out.flush();
  if (!out) throw MacStateError(inboxPath() + ": " + std::strerror(errno ? errno : EIO));
}

std::vector<json> MacState::eventsSince(std::uint64_t& offset) const {
  std::vector<json> events;
  std::ifstream in(inboxPath(), std::ios::binary);
  if (!in) return events;
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return events;
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a line still being written: read it next time
    offset += line.size() + 1;
    auto event = json::parse(line, nullptr, false);
    if (!event.is_discarded() && event.is_object()) events.push_back(std::move(event));
  }
  return events;
}

}  // namespace sim
