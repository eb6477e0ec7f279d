#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/SimClock.h"
#include "Platform/Sim/SimServices.h"
#include "sim/ShortTimeLimits.h"
#include "sim/SimTestSupport.h"

namespace simtest {

// The app's code on the simulated Mac: the demo Mac in a temporary sim root
// and home, its user having granted the app every permission long ago, with its desktop files and the outside programs
// linked; the headless run loop, dispatch and virtual clock; every sim service over them. The process runner is the
// real one, so the adapters start the sim's tools.
class SimAppTest : public testing::Test {
 protected:
  SimAppTest() : services(demoRoot(box)) {}

  sim::Mac mac() const { return box.state.read(); }
  void change(const std::function<void(sim::Mac&)>& fn) const { box.state.change(fn); }
  // kivora-sim, as the person at the simulated Mac runs it.
  void sim(const std::vector<std::string>& args) const {
    Outcome outcome = box.cli(args);
    ASSERT_EQ(outcome.code, 0) << testing::PrintToString(args) << ": " << outcome.err;
  }

  SimSandbox box;
  headless::HeadlessPlatform platform;
  sim::SimServices services;

 private:
  static std::string demoRoot(SimSandbox& box) {
    sim::Mac demo = sim::demoMac(box.root);
    sim::grantEverything(demo);       // a Mac whose user granted the app everything long ago
    demo.launchd.restartDelay = 0.3;  // launchd's real 1 to 3 s; the tests about the restart set their own
    demo.faults.waitScale = 0.01;     // waits for hung and launching apps, counted in full, pass quickly
    // The kivora program started on this Mac lives on real time.
    quickLaunches(demo);
    box.state.write(demo);
    if (auto error = sim::createDemoFiles(box.root, box.desktop)) throw std::runtime_error(*error);
    box.linkTools();
    // For the kivora program started on this Mac.
    writeShortTimeLimits(box.root);
    return box.root;
  }
};

// The same, with the Mac following the virtual clock: its own delays (an app's
// start, the Finder's restart after killall) pass as the app waits. Not for
// tests that start the app as a process of its own, which lives on real time.
class SimAppOnVirtualTime : public SimAppTest {
 protected:
  sim::SimClock simClock{platform.clock, box.root};
  platform::ScopedService<platform::Clock> clockService{&simClock};
};

}  // namespace simtest
