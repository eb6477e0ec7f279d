#pragma once

#include <memory>

#include "Platform/Service.h"

namespace platform {

enum class LocationAuthorization {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorizedAlways = 3,
  authorizedWhenInUse = 4,
};

// One location manager. The platform shows its permission dialog only while a
// manager that asked for it is alive, so the asker keeps it.
class LocationManager {
 public:
  virtual ~LocationManager() = default;
  virtual LocationAuthorization authorizationStatus() const = 0;
  // Asks the user once; the answer arrives later, nothing waits for it.
  virtual void requestWhenInUseAuthorization() = 0;
};

// Creates location managers. Main thread only: a manager answers on the run
// loop of the thread that made it.
class Location : public Service<Location> {
 public:
  virtual ~Location() = default;
  virtual std::shared_ptr<LocationManager> makeManager() = 0;
};

}  // namespace platform
