#pragma once

// STAND-IN until localisation lands: the language switch and the text pick.

#include <string>

namespace Localization {

enum class Lang { de, en };

inline Lang current = Lang::de;

inline std::string text(const std::string& de, const std::string& en) {
  return current == Lang::en ? en : de;
}

}  // namespace Localization
