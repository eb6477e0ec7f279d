#pragma once

// The windows and views of the model shown with AppKit (CocoaViews.mm). Plain
// C++: the native objects are handed out as opaque pointers to the other
// .mm files, which bridge them back.

#include <memory>

#include "Platform/Views.h"

namespace cocoa {

// Every model window on screen, mirrored by an NSWindow (an NSPanel for the
// widget) while it is visible. Main thread only.
class WindowMirrors {
 public:
  WindowMirrors();
  ~WindowMirrors();
  WindowMirrors(const WindowMirrors&) = delete;
  WindowMirrors& operator=(const WindowMirrors&) = delete;

  void show(platform::Window& window);
  void change(platform::Window& window);
  void close(platform::Window& window);
  // The NSWindow of a window on screen (bridged), or null.
  void* nativeWindow(const platform::Window& window) const;
  // Text still being typed goes to the model (before a dialog's values are read).
  void commitEdits();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A view tree outside any window (an alert's accessory view), mirrored as one
// NSView. The model gets what the user types while it lives. Main thread only.
class DetachedView {
 public:
  explicit DetachedView(std::shared_ptr<platform::View> view);
  ~DetachedView();
  DetachedView(const DetachedView&) = delete;
  DetachedView& operator=(const DetachedView&) = delete;
  // The NSView (bridged).
  void* nativeView() const;
  void sync();
  void commitEdits();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The mirrors the application keeps, for the alerts' sheets.
WindowMirrors& sharedWindowMirrors();

}  // namespace cocoa
