#pragma once

// The contract every backend keeps, written against the platform interfaces
// alone and instantiated once per backend (the headless one in
// tests/contract/HeadlessContract.cpp, the simulated Mac's in
// tests/sim/SimContract.cpp; on a Mac, the Cocoa backend's in
// tests/cocoa/CocoaContract.mm). What a backend
// must provide to be tested is the Backend below: the ways the system acts
// on the app from outside.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Screens.h"

namespace contract {

class Backend {
 public:
  virtual ~Backend() = default;
  // Runs the main queue until `done` holds; false after `seconds` of real time.
  virtual bool runUntil(const std::function<bool()>& done, double seconds = 10) = 0;
  // Moves the clock of the main run loop on by `seconds`, firing what falls due.
  virtual void advance(double seconds) = 0;
  // The system's screens become `screens` (the one with the menu bar first).
  virtual void changeScreens(const std::vector<platform::Screen>& screens) = 0;
  // False where the screens are the machine's own (a real Mac): the tests
  // that change them only look at what is attached.
  virtual bool canChangeScreens() const { return true; }
  // Someone opens `url`, of a scheme the app declares, while the app runs.
  virtual void openURL(const std::string& url) = 0;
  // A folder of the file system the backend serves, empty, removed afterwards.
  virtual std::string scratchFolder() const = 0;
};

struct BackendMaker {
  std::string name;
  std::function<std::unique_ptr<Backend>()> make;
};

class BackendContract : public testing::TestWithParam<BackendMaker> {
 protected:
  void SetUp() override { backend = GetParam().make(); }
  void TearDown() override { backend.reset(); }
  std::unique_ptr<Backend> backend;
};

inline void PrintTo(const BackendMaker& maker, std::ostream* out) { *out << maker.name; }
inline std::string backendName(const testing::TestParamInfo<BackendMaker>& info) { return info.param.name; }

}  // namespace contract
