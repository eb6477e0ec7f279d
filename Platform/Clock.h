#pragma once

#include "Platform/Service.h"

namespace platform {

// The wall clock and sleeping. Adapters take every wait of their own (pauses
// between retries, waiting for an application to quit) from here, so the
// headless backend can make them cost no real time. Any thread.
class Clock : public Service<Clock> {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual double now() const = 0;
  virtual void sleep(double seconds) = 0;
};

// A clock that someone else moves: the headless backend's virtual clock.
class SettableClock : public Clock {
 public:
  virtual void set(double now) = 0;
};

class SystemClock final : public Clock {
 public:
  double now() const override;
  void sleep(double seconds) override;
};

}  // namespace platform
