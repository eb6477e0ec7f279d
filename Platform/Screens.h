#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/HandlerRegistry.h"
#include "Platform/Service.h"

namespace platform {

struct Screen {
  Rect frame;
  Rect visibleFrame;            // without the menu bar and the Dock
  std::uint32_t displayID = 0;  // the system's display id; 0 when unknown
  std::string uuid{};           // stable across restarts and reconnections; empty when unknown
  std::string name{};           // the localized name, e.g. "Built-in Retina Display"
  bool operator==(const Screen&) const = default;
};

// Main thread only.
class Screens : public Service<Screens> {
 public:
  using ObserverToken = std::uint64_t;

  virtual ~Screens() = default;
  // The screen with the menu bar first.
  virtual std::vector<Screen> screens() const = 0;

  // The observer is called on the main thread after screens were added,
  // removed, moved or resized; as on a Mac, also now and then when nothing
  // that screens() shows has changed.
  ObserverToken addDidChangeObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(ObserverToken token) { observers_.remove(token); }

 protected:
  // A backend calls this on the main thread once its screens have changed.
  void screensDidChange() {
    for (auto& observer : didChangeObservers()) observer();
  }
  // For a backend that learns of the change on another thread and hands each
  // observer to the main queue itself.
  std::vector<std::function<void()>> didChangeObservers() const { return observers_.handlers(); }

 private:
  HandlerRegistry<std::function<void()>> observers_;
};

}  // namespace platform
