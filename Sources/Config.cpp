#include "Config.h"

#include <exception>

#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"

namespace Paths {

// Computed at each call from the platform's home directory, so a test can point it elsewhere.
std::string profilesDir() { return profilesDir(platform::FileSystem::shared().homeDirectory()); }

std::string profilesDir(const std::string& home) { return home + "/.harbend"; }

std::string configPath() { return profilesDir() + "/_config.json"; }

}  // namespace Paths

const JSON& Config::defaults() {
  static const JSON table = [] {
    JSON values = JSON::object();
    for (const auto& entry : Settings::all())
      if (entry.stored == Settings::Stored::withDefaults) values[std::string(entry.key)] = entry.defaultValue;
    return values;
  }();
  return table;
}

Config::Config() : values_(defaults()) {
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
  for (auto& [key, value] : parsed->items()) values_[key] = std::move(value);
}

std::string Config::unreadableCopyPath() { return Paths::configPath() + ".unreadable"; }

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
        platform::Log::shared().write(
            Localization::text("Kivora: Unlesbare Konfiguration konnte nicht aufbewahrt werden: ",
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
      nlohmann::json sorted = values_;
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
