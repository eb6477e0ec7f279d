#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Sim/AppleScript/ObjectModel.h"
#include "Platform/Sim/MacState.h"

namespace sim {

// A script's event to an application whose consent the user has not given yet:
// the whole script waits for the answer (osascript runs it again once given).
// Not a script error, so no `try` in the script catches it.
struct ConsentNeeded : std::runtime_error {
  explicit ConsentNeeded(const std::string& app) : std::runtime_error(app), application(app) {}
  std::string application;
};

// What the simulated Mac's scriptable applications answer to: the Finder's
// desktop and windows, System Events' processes, desktops and appearance,
// the browsers' windows and tabs, and the standard additions. It works on a
// Mac value the caller holds (under MacState's lock for the whole script)
// and applies the fault switches: Finder drift and refused moves, browsers
// that ignore quit, applications that refuse Apple events, and the latency
// of each Apple event a script waits for.
class ScriptModel final : public applescript::ObjectModel {
 public:
  // A reference to one of the simulated applications' objects.
  struct Ref;

  // Waits that many seconds of real time.
  using Pause = std::function<void(double seconds)>;

  // `pause` is where the event latency is spent; a real sleep when empty.
  ScriptModel(Mac& mac, std::string desktopFolder, Pause pause = {});

  void addTerminology(applescript::Terminology& terms) const override;
  applescript::ObjectPtr application(const std::string& name) override;
  applescript::Value property(const applescript::ObjectPtr& object, const std::string& name) override;
  void setProperty(const applescript::ObjectPtr& object, const std::string& name,
                   const applescript::Value& value) override;
  std::vector<applescript::ObjectPtr> elements(const applescript::ObjectPtr& container,
                                               const std::string& elementClass) override;
  applescript::ObjectPtr elementNamed(const applescript::ObjectPtr& container, const std::string& elementClass,
                                      const std::string& name, bool considerCase) override;
  applescript::Value command(const applescript::CommandCall& call) override;
  std::optional<bool> fileIsFolder(const std::string& posixPath) const override;
  void eventSent(const std::string& application, bool awaitsReply) override;
  void setEventTimeout(std::optional<double> seconds) override { eventTimeout_ = seconds; }

 private:
  const Ref& checked(const applescript::ObjectPtr& object);
  const std::vector<DesktopItem>& desktopItems();
  const DesktopItem& desktopItem(const Ref& ref);
  RunningApp& process(const Ref& ref);
  Window& window(const Ref& ref);
  static std::vector<Window*> listedWindows(RunningApp& app);
  Tab& tab(const Ref& ref);
  RunningApp& browserProcess(const std::string& application);

  applescript::Value finderProperty(const applescript::ObjectPtr& object, const Ref& ref, const std::string& name);
  applescript::Value systemEventsProperty(const applescript::ObjectPtr& object, const Ref& ref,
                                          const std::string& name);
  applescript::Value browserProperty(const applescript::ObjectPtr& object, const Ref& ref, const std::string& name);
  bool setFinderProperty(const Ref& ref, const std::string& name, const applescript::Value& value);
  bool setSystemEventsProperty(const Ref& ref, const std::string& name, const applescript::Value& value);
  bool setBrowserProperty(const Ref& ref, const std::string& name, const applescript::Value& value);
  std::optional<applescript::Value> standardAddition(const applescript::CommandCall& call);
  applescript::Value browserCommand(const Ref& app, const applescript::CommandCall& call);
  applescript::Value makeInBrowser(const Ref& app, const applescript::CommandCall& call);

  Mac& mac_;
  std::string desktopFolder_;
  // The desktop folder is listed once per script: the Finder does not
  // rename or create files while a script runs.
  std::optional<std::vector<DesktopItem>> desktopItems_;
  std::unordered_map<std::string, std::size_t> desktopIndex_;  // name -> position in desktopItems_
  std::unordered_map<std::string, std::size_t> foldedIndex_;   // case-folded name -> first such item
  Pause pause_;
  std::optional<double> eventTimeout_;       // the script's `with timeout`
  std::uint64_t events_ = 0;                 // sent so far
  std::uint64_t accessibilityWaitedAt_ = 0;  // the event that last waited on a hung app's windows

  // How long an event waits for its reply before it times out.
  double replyTimeout() const;
  // Waits `seconds` for `application`'s reply, as the statistics count it.
  void waitFor(const std::string& application, double seconds);
  // A hung app's windows through System Events: the accessibility call waits, then fails.
  void awaitAccessibility(const RunningApp& app);
  // The first event to a launching app waits until it has launched.
  void awaitLaunch(RunningApp& app);
};

}  // namespace sim
