#include "Platform/Sim/SimClock.h"

namespace sim {

SimClock::SimClock(platform::Clock& inner, const std::string& root) : inner_(inner), state_(root) { publish(); }

void SimClock::sleep(double seconds) {
  inner_.sleep(seconds);
  publish();
}

void SimClock::publish() const { state_.setClock(inner_.now()); }

}  // namespace sim
