// The simulated Mac's osascript: any text compiled and run against a fresh
// copy of the demo Mac, with a step limit so an endless loop ends.
#include <stdlib.h>

#include <filesystem>

#include "Platform/Sim/AppleScript/Interpreter.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/Prompts.h"
#include "Platform/Sim/ScriptModel.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    char folder[] = "/tmp/kivora-fuzz-sim-XXXXXX";
    if (!mkdtemp(folder)) abort();
    std::filesystem::create_directories(std::string(folder) + "/Desktop");
    return std::string(folder);
  }();
  // Granted, so the scripts reach the object model rather than the consent prompt.
  static const sim::Mac demo = [] {
    sim::Mac granted = sim::demoMac(root);
    sim::grantEverything(granted);
    return granted;
  }();
  sim::Mac mac = demo;
  sim::ScriptModel model(mac, root + "/Desktop");
  const auto outcome = sim::applescript::runScript(std::string(fuzz::text(data, size)), model, 10'000);
  if (outcome.exitCode != 0 && outcome.errorOutput.empty()) abort();  // a failure always says why
  return 0;
}
