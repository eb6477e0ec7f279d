#include "sim/EndToEnd.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Dispatch.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"

namespace simtest {

namespace {

// Launches one after the other, a little apart; the app's own default is longer.
constexpr double launchDelay = 0.1;
// Far above what one pipeline takes here; only a hang gets near it.
constexpr double pipelineLimit = 120;
constexpr double restartDelay = 0.3;

}  // namespace

namespace {

platform::Clock* chosenClock(Time time, platform::SystemClock& real, std::optional<sim::SimClock>& simClock,
                             headless::HeadlessPlatform& platform, const std::string& root) {
  if (time == Time::real) return &real;
  simClock.emplace(platform.clock, root);
  return &*simClock;
}

}  // namespace

SimulatedMac::SimulatedMac(const std::string& homeName, Time time)
    : box(homeName),
      clockService(chosenClock(time, clock, simClock, platform, box.root)),
      language_(Localization::current.load()),
      restoreQueue_(platform.dispatch.makeSerialQueue("com.kivora.restore")) {
  if (auto error = sim::createDemoFiles(box.root, box.desktop)) throw std::runtime_error(*error);
  // These tests need a Mac whose user granted the app everything long ago.
  sim::Mac demo = sim::demoMac(box.root);
  sim::grantEverything(demo);
  // launchd's real 1 to 3 s would only slow the tests down; the ones about the restart set their own.
  demo.launchd.restartDelay = restartDelay;
  // The waits for hung and launching apps are counted in full but pass a hundred times faster.
  demo.faults.waitScale = 0.01;
  if (time == Time::real) quickLaunches(demo);
  box.state.write(demo);
  box.linkTools();
  if (time == Time::real) timeLimits.emplace(shortTimeLimits());
  Localization::current = Localization::Lang::en;
}

SimulatedMac::~SimulatedMac() { Localization::current = language_; }

void SimulatedMac::await(platform::Queue& queue, const std::function<void()>& work) {
  // The main loop turned before the pipeline; while it runs, this thread is held.
  services.workspace.turn();
  platform::Semaphore done;
  queue.async([&] {
    work();
    done.signal();
  });
  if (!done.wait(pipelineLimit)) {
    ADD_FAILURE() << "the pipeline did not finish within " << pipelineLimit << " s";
    done.wait();  // the work refers to this frame
  }
}

Profiles::SaveResult SimulatedMac::save(const std::string& name, const Profiles::SaveOptions& options, bool overwrite) {
  Profiles::SaveResult result;
  const auto layout = Displays::getLayout();
  await(platform.dispatch.global(platform::QoS::defaultQoS),
        [&] { result = Profiles::save(name, {}, options, overwrite, layout); });
  return result;
}

std::optional<std::string> SimulatedMac::edit(const std::string& oldName, const std::string& newName,
                                              const Profiles::SaveOptions& options) {
  std::optional<std::string> message;
  await(platform.dispatch.global(platform::QoS::defaultQoS),
        [&] { message = Profiles::applyEdit(oldName, newName, options); });
  return message;
}

Profiles::RestoreResult SimulatedMac::restore(const std::string& name, bool hideOthers, bool quitOthers) {
  Profiles::RestoreResult result;
  const auto layout = Displays::getLayout();
  await(*restoreQueue_, [&] {
    result = Profiles::restore(
        name, true, true, hideOthers, quitOthers, launchDelay, false, [] { return false; }, layout);
  });
  return result;
}

void SimulatedMac::cli(const std::vector<std::string>& args) const {
  const Outcome outcome = box.cli(args);
  std::string command;
  for (const auto& arg : args) command += " " + arg;
  EXPECT_EQ(outcome.code, 0) << "kivora-sim" << command << "\n" << outcome.err;
}

Profiles::SaveOptions captureEverything(std::vector<std::string> systemStateKeys) {
  return {true, true, true, true, true, std::nullopt, std::move(systemStateKeys), "", "", NetworkMode::none, false};
}

Profiles::SaveOptions captureOnly(bool positions, bool hidden, bool wallpaper, bool apps, bool browserTabs) {
  return {positions, hidden, wallpaper, apps, browserTabs, std::nullopt, {}, "", "", NetworkMode::none, false};
}

const sim::RunningApp& running(const sim::Mac& mac, const std::string& name) {
  const sim::RunningApp* app = mac.runningByName(name);
  if (!app) {
    ADD_FAILURE() << name << " is not running";
    static const sim::RunningApp none;
    return none;
  }
  return *app;
}

std::vector<std::string> regularAppNames(const sim::Mac& mac) {
  std::vector<std::string> names;
  for (const auto& app : mac.running)
    if (app.policy == "regular") names.push_back(app.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> tabURLs(const sim::RunningApp& app) {
  std::vector<std::string> urls;
  for (const auto& window : app.windows)
    for (const auto& tab : window.tabs) urls.push_back(tab.url);
  return urls;
}

std::vector<std::string> frames(const sim::RunningApp& app) {
  std::vector<std::string> result;
  for (const auto& w : app.windows)
    result.push_back(std::to_string(w.x) + "," + std::to_string(w.y) + "," + std::to_string(w.w) + "," +
                     std::to_string(w.h));
  return result;
}

std::vector<std::string> pictures(const sim::Mac& mac) {
  std::vector<std::string> result;
  for (const auto& desktop : mac.desktops) result.push_back(desktop.picture);
  return result;
}

std::vector<std::string> desktopSummary(const sim::Mac& mac, const std::string& desktopFolder) {
  sim::Mac everything = mac;
  everything.finder.showsAllFiles = true;
  std::vector<std::string> lines;
  for (const auto& item : everything.desktopItems(desktopFolder))
    lines.push_back(item.name + (item.hidden ? " hidden" : " shown") + " (" + std::to_string(item.position.x) + ", " +
                    std::to_string(item.position.y) + ")");
  return lines;
}

}  // namespace simtest
