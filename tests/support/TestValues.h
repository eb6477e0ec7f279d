#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "JSONNumber.h"

// Values that several unit tests share, kept in one place so the test files
// can be compiled together.
namespace testvalues {

inline constexpr const char* safari = "com.apple.Safari";
inline constexpr const char* chrome = "com.google.Chrome";

inline IntDict frame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Script output as the tools print it: one part a line.
inline std::string lines(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* part : parts) {
    if (!text.empty()) text += "\n";
    text += part;
  }
  return text;
}

inline std::string lines(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : "\n") + part;
  return text;
}

}  // namespace testvalues
