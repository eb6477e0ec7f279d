#include "Platform/ProcessInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "Platform/OS.h"

namespace platform {

std::string ProcessInfo::operatingSystemVersion() const {
  utsname name{};
  if (::uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.release;
}

double LinuxProcessInfo::systemUptime() const { return os::awakeUptime(); }

int LinuxProcessInfo::processIdentifier() const { return static_cast<int>(getpid()); }

unsigned LinuxProcessInfo::userID() const { return static_cast<unsigned>(getuid()); }

namespace {
// "de_CH.UTF-8@euro" → "de-CH"; "" for the C locale.
std::string localeToTag(std::string locale) {
  if (auto cut = locale.find_first_of(".@"); cut != std::string::npos) locale.resize(cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  for (char& c : locale)
    if (c == '_') c = '-';
  return locale;
}
}  // namespace

std::vector<std::string> LinuxProcessInfo::languagesFromEnvironment(const char* language, const char* lcAll,
                                                                    const char* lcMessages, const char* lang) {
  std::vector<std::string> result;
  auto add = [&](const std::string& locale) {
    std::string tag = localeToTag(locale);
    if (!tag.empty()) result.push_back(tag);
  };
  // LANGUAGE only counts when a real locale is selected, as gettext does it.
  const char* selected = lcAll && *lcAll ? lcAll : lcMessages && *lcMessages ? lcMessages : lang;
  bool realLocale = selected && *selected && !localeToTag(selected).empty();
  if (language && *language && realLocale) {
    std::string list = language;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      add(list.substr(start, end - start));
      start = end + 1;
    }
  }
  if (result.empty() && selected) add(selected);
  return result;
}

std::vector<std::string> LinuxProcessInfo::preferredLanguages() const {
  return languagesFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"));
}

}  // namespace platform
