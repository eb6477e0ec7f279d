#pragma once

// The system's named colours, for the .mm files only.
#ifdef __OBJC__
#import <AppKit/AppKit.h>

#include "Platform/Views.h"

namespace cocoa {

// Nil for none: the control's own colour.
inline NSColor* nativeColor(platform::SystemColor color, double alpha) {
  NSColor* base = nil;
  switch (color) {
    case platform::SystemColor::none: return nil;
    case platform::SystemColor::accent: base = NSColor.controlAccentColor; break;
    case platform::SystemColor::separator: base = NSColor.separatorColor; break;
    case platform::SystemColor::tertiaryLabel: base = NSColor.tertiaryLabelColor; break;
    case platform::SystemColor::clear: return NSColor.clearColor;
  }
  return alpha < 1 ? [base colorWithAlphaComponent:alpha] : base;
}

}  // namespace cocoa
#endif
