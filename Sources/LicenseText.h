#pragma once

// Stand-in until the localisation lands: only what the adapters need to pick a text.
#include <atomic>
#include <string>

namespace Localization {

enum class Lang { de, en };

inline std::atomic<Lang> current{Lang::de};

inline std::string text(const std::string& de, const std::string& en) {
  return current.load() == Lang::en ? en : de;
}

}  // namespace Localization
