#include "LicenseText.h"

#include "Platform/ProcessInfo.h"

namespace Localization {

std::atomic<Lang> current{Lang::de};

std::string text(const std::string& de, const std::string& en) {
  return current.load(std::memory_order_relaxed) == Lang::en ? en : de;
}

Lang detectSystemLanguage() {
  auto languages = platform::ProcessInfo::shared().preferredLanguages();
  if (languages.empty()) return Lang::en;
  const std::string& first = languages.front();
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  bool german = first.size() >= 2 && lower(first[0]) == 'd' && lower(first[1]) == 'e';
  return german ? Lang::de : Lang::en;
}

Lang fromSetting(const std::string& setting) {
  if (setting == "en") return Lang::en;
  if (setting == "de") return Lang::de;
  return detectSystemLanguage();
}

}  // namespace Localization
