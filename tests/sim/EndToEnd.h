#pragma once

// The app's real pipelines against the simulated Mac: every script and tool
// runs as a child process through the real sim programs, by default on the
// real clock, so the app's own waits take real time here: they end when what
// they wait for happens, and the few that nothing ends early run on short
// limits (shortTimeLimits). Profiles stay small for that reason. On
// virtual time the app's waits cost nothing and the Mac follows the app's
// clock (sim::SimClock): for the Mac's own delays, such as slow app starts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LicenseText.h"
#include "Platform/Clock.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/SimClock.h"
#include "Platform/Sim/SimServices.h"
#include "Profiles.h"
#include "sim/ShortTimeLimits.h"
#include "sim/SimTestSupport.h"

namespace simtest {

// The demo Mac with its files in a sandbox, the outside programs linked, the
// sim services installed over a headless platform whose clock is the real one
// and the app's short time limits for tests (shortTimeLimits).
// Texts are English while it lives.
enum class Time { real, virtualTime };

class SimulatedMac {
 public:
  explicit SimulatedMac(const std::string& homeName = "home", Time time = Time::real);
  ~SimulatedMac();
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  // Profiles::save on a background queue, as the controller runs it.
  Profiles::SaveResult save(const std::string& name, const Profiles::SaveOptions& options, bool overwrite = false);
  // Profiles::applyEdit on a background queue.
  std::optional<std::string> edit(const std::string& oldName, const std::string& newName,
                                  const Profiles::SaveOptions& options);
  // Profiles::restore on the serial restore queue with a short launch stagger.
  Profiles::RestoreResult restore(const std::string& name, bool hideOthers, bool quitOthers);
  // Runs kivora-sim in the sandbox; fails the test when it does not succeed.
  void cli(const std::vector<std::string>& args) const;
  sim::Mac mac() const { return box.state.read(); }

  SimSandbox box;
  headless::HeadlessPlatform platform;
  platform::SystemClock clock;
  std::optional<sim::SimClock> simClock;  // on virtual time only
  platform::ScopedService<platform::Clock> clockService;
  sim::SimServices services{box.root};
  // On real time, short limits for what no condition ends early.
  std::optional<ScopedTimeLimits> timeLimits;

 private:
  void await(platform::Queue& queue, const std::function<void()>& work);

  Localization::Lang language_;
  std::shared_ptr<platform::Queue> restoreQueue_;
};

class EndToEndTest : public testing::Test, public SimulatedMac {
 protected:
  explicit EndToEndTest(const std::string& homeName = "home", Time time = Time::real) : SimulatedMac(homeName, time) {}
};

// The same on virtual time.
class VirtualTimeEndToEndTest : public EndToEndTest {
 protected:
  VirtualTimeEndToEndTest() : EndToEndTest("home", Time::virtualTime) {}
};

// Every capture flag on, no explicit application choice, these system-state keys.
Profiles::SaveOptions captureEverything(std::vector<std::string> systemStateKeys = {});
// Only the given capture flags on.
Profiles::SaveOptions captureOnly(bool positions, bool hidden, bool wallpaper, bool apps, bool browserTabs);

// The running application of that name; fails the test when there is none.
const sim::RunningApp& running(const sim::Mac& mac, const std::string& name);
// The regular applications' names, sorted.
std::vector<std::string> regularAppNames(const sim::Mac& mac);
// Every tab address of an application's windows, window by window.
std::vector<std::string> tabURLs(const sim::RunningApp& app);
// "x,y,w,h" of each window, so a mismatch prints readably.
std::vector<std::string> frames(const sim::RunningApp& app);
// The picture of each desktop, in order.
std::vector<std::string> pictures(const sim::Mac& mac);
// "name hidden (x, y)" of each desktop item the Finder knows, shown or hidden.
std::vector<std::string> desktopSummary(const sim::Mac& mac, const std::string& desktopFolder);

}  // namespace simtest
