#pragma once

#include <string>

#include "Platform/Clock.h"
#include "Platform/Sim/MacState.h"

namespace sim {

// The app's clock, followed by the simulated Mac: it tells the time of the
// clock it wraps and, after every sleep, writes that time into the sim
// root's clock file. Over the headless virtual clock the Mac's timed
// behaviour (an app that takes seconds to draw its windows) then costs no
// real time, and the app's waits and the Mac's delays stay in step.
class SimClock final : public platform::Clock {
 public:
  SimClock(platform::Clock& inner, const std::string& root);
  double now() const override { return inner_.now(); }
  void sleep(double seconds) override;
  // Writes the current time into the clock file.
  void publish() const;

 private:
  platform::Clock& inner_;
  MacState state_;
};

}  // namespace sim
