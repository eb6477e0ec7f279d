#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DesktopIcons.h"
#include "JSONNumber.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/RecordingRunner.h"

// A Mac whose outside programs answer as a test arranges it. Each setter
// scripts what one adapter reads; what is not arranged fails as a program
// would, so that adapter reads nothing. steps() names the adapter steps in
// the order their programs ran.
class ScriptedMac {
 public:
  explicit ScriptedMac(headless::HeadlessPlatform& platform);

  // The Finder reports these icons and places every icon it is asked to.
  void desktopIcons(const DesktopIcons::PositionMap& positions);
  // A real entry of ~/Desktop with its hidden flag.
  void desktopItem(const std::string& name, bool hidden);
  // One picture per desktop.
  void wallpapers(const std::vector<std::string>& pictures);
  // A regular running application, with the windows System Events lists for it.
  void runningApp(const std::string& name, const std::string& bundleID, std::int32_t pid,
                  const std::vector<IntDict>& windows = {});
  // The supported browser `name` answers its tab script with these addresses.
  void browserTabs(const std::string& name, const std::vector<std::string>& urls);
  // The browser's tab script runs into its time limit.
  void browserTimesOut(const std::string& name);
  void installed(const std::string& bundleID);
  // open -b `bundleID` … fails; every other open succeeds.
  void openFails(const std::string& bundleID);
  void darkMode(bool dark);
  void volume(int volume);

  // Adapter steps in run order, repeats of one step folded into one:
  // "positions", "visibility", "wallpaper", "tabs", "windowList", "systemRead",
  // "browser" (quit, open with addresses, close a restored session), "launch", "windows", "hide", "system".
  std::vector<std::string> steps() const;
  // The arguments of every open run.
  std::vector<std::vector<std::string>> opens() const;
  // Scripts that contain `text`.
  std::vector<std::string> scriptsContaining(const std::string& text) const;

  static IntDict frame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);

  RecordingRunner runner;

 private:
  headless::HeadlessPlatform& platform_;
  mutable std::mutex mutex_;
  std::map<std::int32_t, std::vector<IntDict>> windows_;
  std::set<std::string> failingOpens_;
  std::map<std::string, std::vector<std::string>> tabs_;  // by browser name; a later call replaces them
};
