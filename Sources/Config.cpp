#include "Config.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"

namespace Paths {

// Computed at each call from the platform's home directory, so a test can point it elsewhere.
std::string profilesDir() { return profilesDir(platform::FileSystem::shared().homeDirectory()); }

std::string profilesDir(const std::string& home) { return home + "/.harbend"; }

std::string configPath() { return profilesDir() + "/_config.json"; }

}  // namespace Paths

namespace {

constexpr double twoTo63 = 9223372036854775808.0;

// A float stands for an integer only when it is one and fits.
std::optional<std::int64_t> exactInteger(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned:
      return JSONNumber::int_(value);
    case JSON::value_t::number_float: {
      double d = value.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d || d < -twoTo63 || d >= twoTo63) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    default:
      return std::nullopt;
  }
}

// Integers beyond 2^53 that a double would round are not taken as doubles.
std::optional<double> exactDouble(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_float:
      return value.get<double>();
    case JSON::value_t::number_integer: {
      auto i = value.get<std::int64_t>();
      double d = static_cast<double>(i);
      if (d >= twoTo63 || static_cast<std::int64_t>(d) != i) return std::nullopt;
      return d;
    }
    case JSON::value_t::number_unsigned: {
      auto u = value.get<std::uint64_t>();
      double d = static_cast<double>(u);
      if (d >= 2 * twoTo63 || static_cast<std::uint64_t>(d) != u) return std::nullopt;
      return d;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

const JSON& Config::defaults() {
  static const JSON table = {
      {"auto_restore_enabled", false},
      {"auto_restore_profile", "default"},
      {"auto_restore_interval_minutes", 30},
      {"auto_restore_icons_only", false},
      {"restore_on_login", true},
      {"restore_on_wake", true},
      {"restore_wallpaper", true},
      {"restore_apps", true},
      {"hide_other_apps", false},
      {"quit_other_apps", false},
      {"app_exclusions", JSON::array()},
      {"language", "system"},
      {"app_launch_delay", 1.5},
      {"hotkeys_enabled", false},
      {"hotkey_modifier", "cmd_ctrl"},
      {"auto_switch_enabled", false},
      {"auto_switch_rules", JSON::array()},
      {"widget_visible", false},
      {"widget_pos", nullptr},
      {"widget_compact", false},
  };
  return table;
}

Config::Config() : values(defaults()) {
  auto& fileSystem = platform::FileSystem::shared();
  const std::string path = Paths::configPath();
  // A folder in its place holds no settings to keep.
  auto info = fileSystem.info(path);
  if (!info || info->isDirectory) return;
  auto text = info->size <= maxFileBytes ? fileSystem.read(path, maxFileBytes) : std::nullopt;
  if (!text && info->size > maxFileBytes) {
    unreadable_ = true;
    reason_ = Unreadable::tooLarge;
    platform::Log::shared().write("Kivora: Konfiguration zu groß, nicht gelesen (" + std::to_string(info->size) +
                                  " Bytes): " + path);
    return;
  }
  auto parsed = text ? JSONNumber::parseFromOutside(*text) : std::nullopt;
  text.reset();
  if (!parsed || !parsed->is_object()) {
    unreadable_ = true;
    reason_ = Unreadable::damaged;
    return;
  }
  for (auto& [key, value] : parsed->items()) values[key] = std::move(value);
}

std::string Config::unreadableCopyPath() { return Paths::configPath() + ".unreadable"; }

bool Config::get(const std::string& key, bool fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value) return fallback;
  if (value->is_boolean()) return value->get<bool>();
  if (auto number = exactDouble(*value); number && (*number == 0 || *number == 1)) return *number == 1;
  return fallback;
}

std::int64_t Config::get(const std::string& key, std::int64_t fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value) return fallback;
  return exactInteger(*value).value_or(fallback);
}

double Config::get(const std::string& key, double fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value) return fallback;
  return exactDouble(*value).value_or(fallback);
}

std::string Config::get(const std::string& key, const std::string& fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value || !value->is_string()) return fallback;
  return value->get<std::string>();
}

std::vector<std::string> Config::get(const std::string& key, const std::vector<std::string>& fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value || !value->is_array()) return fallback;
  std::vector<std::string> strings;
  for (const auto& element : *value)
    if (element.is_string()) strings.push_back(element.get<std::string>());
  return strings;
}

std::vector<JSON> Config::get(const std::string& key, const std::vector<JSON>& fallback) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value || !value->is_array()) return fallback;
  std::vector<JSON> objects;
  std::copy_if(value->begin(), value->end(), std::back_inserter(objects), [](const JSON& e) { return e.is_object(); });
  return objects;
}

std::vector<JSON> Config::elements(const std::string& key) const {
  const JSON* value = JSONNumber::member(values, key);
  if (!value || !value->is_array()) return {};
  return {value->begin(), value->end()};
}

bool Config::keepUnreadableFile() {
  auto& fileSystem = platform::FileSystem::shared();
  const std::string path = Paths::configPath();
  if (fileSystem.fileExists(path)) {
    std::string kept = unreadableCopyPath();
    // An earlier copy is another lost state of the user's settings: it stays.
    for (int next = 2;; ++next) {
      auto error = fileSystem.moveNoReplace(path, kept);
      if (!error) break;
      if (!fileSystem.info(kept) || next > 1000) {
        platform::Log::shared().write(Localization::text("Kivora: Unlesbare Konfiguration konnte nicht aufbewahrt werden: ",
                                                         "Kivora: unreadable settings could not be kept: ") +
                                      *error);
        return false;
      }
      kept = unreadableCopyPath() + "." + std::to_string(next);
    }
    platform::Log::shared().write(
        Localization::text("Kivora: Unlesbare Konfiguration aufbewahrt als ", "Kivora: unreadable settings kept as ") +
        kept);
    if (onKeptUnreadableFile) onKeptUnreadableFile(kept.substr(kept.rfind('/') + 1));
  }
  unreadable_ = false;
  return true;
}

bool Config::save() {
  // The user's own file is never written over unread.
  if (unreadable_ && !keepUnreadableFile()) return false;
  auto& fileSystem = platform::FileSystem::shared();
  platform::FileError error = fileSystem.createDirectories(Paths::profilesDir());
  if (!error) {
    try {
      // The plain json type keeps object members in a sorted map, at every level.
      nlohmann::json sorted = values;
      // Strings the app assigned may carry bytes that are not UTF-8; they are
      // written with replacement characters rather than losing the whole file.
      std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
      error = fileSystem.atomicWrite(Paths::configPath(), text);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (!error) return true;
  platform::Log::shared().write(Localization::text("Kivora: Konfiguration konnte nicht gespeichert werden: ",
                                                   "Kivora: settings could not be saved: ") +
                                *error);
  return false;
}
