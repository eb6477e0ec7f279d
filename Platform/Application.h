#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Service.h"
#include "Platform/Workspace.h"

namespace platform {

class Window;

// The application object: activation policy, activation, termination, the
// character palette, and the list of windows on screen. Main thread only.
class Application : public Service<Application> {
 public:
  virtual ~Application() = default;

  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual void activate(bool ignoringOtherApps) = 0;

  // Called once, on the main thread, right before the process ends.
  virtual void setWillTerminateHandler(std::function<void()> handler) = 0;
  // Runs the will-terminate handler, then ends the event loop.
  virtual void terminate() = 0;

  // Opens the system's emoji and symbol picker for the key window's first responder.
  virtual void orderFrontCharacterPalette() = 0;

  // The language of the app's own texts ("de", "en"); the backend writes what
  // it adds itself (the names of shortcut keys) in it.
  virtual void setInterfaceLanguage(const std::string& code) = 0;

  // Windows tell the application when they appear, change and close, so the
  // backend can mirror them.
  virtual void windowDidShow(Window& window) = 0;
  virtual void windowDidChange(Window& window) = 0;
  virtual void windowDidClose(Window& window) = 0;
};

}  // namespace platform
