#pragma once

// Conversions between std::string and NSString, for the .mm files only.
#ifdef __OBJC__
#import <Foundation/Foundation.h>

#include <optional>
#include <string>

namespace cocoa {

inline NSString* toNS(const std::string& text) {
  NSString* result = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
  // Text that is not UTF-8 (a byte cut off) shows as nothing rather than failing.
  return result ? result : @"";
}

inline std::string fromNS(NSString* text) {
  if (!text) return {};
  const char* bytes = [text UTF8String];
  return bytes ? std::string(bytes) : std::string();
}

inline std::optional<std::string> optionalFromNS(NSString* text) {
  if (!text) return std::nullopt;
  return fromNS(text);
}

}  // namespace cocoa
#endif
