#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Profiles.h"
#include "SystemState.h"
#include "Text.h"

namespace Profiles {

namespace {

Notice failure(const std::string& message) { return {Localization::text("Fehler", "Error"), message, true}; }

bool isImportableSystemStateKey(const std::string& key) {
  const auto& options = SystemState::optionOrder();
  return key == "dnd" ||
         std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.key == key; });
}

void sanitizeSettings(JSON& settings) {
  if (auto keys = stringArray(JSONNumber::member(settings, "system_state_keys"))) {
    JSON importable = JSON::array();
    for (const auto& key : *keys)
      if (isImportableSystemStateKey(key)) importable.push_back(key);
    settings["system_state_keys"] = std::move(importable);
  } else {
    settings.erase("system_state_keys");
  }
  if (const JSON* mode = JSONNumber::member(settings, "network_mode"))
    if (!mode->is_string() || !NetworkMode::fromRawValue(mode->get<std::string>())) settings.erase("network_mode");
  if (const JSON* switchWiFi = JSONNumber::member(settings, "network_switch_wifi"))
    if (!plainBool(switchWiFi)) settings.erase("network_switch_wifi");
}

}  // namespace

std::string freeName(const std::string& name) {
  if (!exists(name)) return name;
  for (unsigned k = 2;; ++k) {
    std::string candidate = name + " " + std::to_string(k);
    if (!exists(candidate)) return candidate;
  }
}

JSON sanitizedImport(JSON document, const std::string& name) {
  // A document is an object; anything else has nothing worth keeping.
  if (!document.is_object()) document = JSON::object();
  document["profile"] = name;

  if (document.contains("system_state")) {
    JSON& state = document["system_state"];
    if (state.is_object()) state = SystemState::sanitize(state);
    else document.erase("system_state");
  }

  if (document.contains("settings")) {
    JSON& settings = document["settings"];
    if (settings.is_object()) sanitizeSettings(settings);
    else document.erase("settings");
  }

  if (document.contains("hidden")) {
    JSON& hidden = document["hidden"];
    JSON names = JSON::array();
    if (hidden.is_array())
      std::copy_if(hidden.begin(), hidden.end(), std::back_inserter(names),
                   [](const JSON& v) { return v.is_string(); });
    hidden = std::move(names);
  }
  return document;
}

bool writeImported(JSON document, const std::string& as) {
  auto valid = validatedName(as);
  if (!valid) throw WriteError(platform::FileSystem::describeErrno(EINVAL, as));
  return atomicWriteNoReplace(sanitizedImport(std::move(document), as), Paths::profilesDir() + "/" + *valid + ".json");
}

std::optional<JSON> importableDocument(const std::optional<std::string>& contents) {
  if (!contents) return std::nullopt;
  auto document = parseDocument(*contents);
  if (!document) return std::nullopt;
  const JSON* positions = JSONNumber::member(*document, "positions");
  if (!positions || !positions->is_object()) return std::nullopt;
  return document;
}

std::string importNameSource(const JSON& document, const std::string& path) {
  const JSON* profile = JSONNumber::member(document, "profile");
  if (profile && profile->is_string()) return profile->get<std::string>();
  return std::filesystem::path(path).stem().string();
}

namespace {

// The app's own files in the profiles folder (the settings, the undo snapshot, the log), named
// without their leading "_" they would become a profile: "_undo.json" imported as "undo".
bool namesOwnFile(const std::string& raw) {
  std::string name = Text::trimmedWhitespaceAndNewlines(raw);
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* own : {"_config", "_undo", "_log", "_log.1"})
    if (name == own) return true;
  return false;
}

}  // namespace

Notice importProfile(const std::string& path) {
  auto document = importableDocument(platform::FileSystem::shared().read(path, maxDocumentBytes));
  if (!document) return failure(Localization::text("Datei ist kein gültiges Profil.", "File is not a valid profile."));
  const std::string source = importNameSource(*document, path);
  if (namesOwnFile(source) || namesOwnFile(std::filesystem::path(path).stem().string()))
    return failure(Localization::text("Die Datei ist eine von Kivoras eigenen Dateien, kein Profil.",
                                      "The file is one of Kivora's own files, not a profile."));
  auto name = importName(source);
  if (!name)
    return failure(Localization::text("Die Datei enthält keinen gültigen Profilnamen.",
                                      "The file does not contain a valid profile name."));
  std::string free = freeName(*name);
  try {
    // A profile saved under the free name meanwhile is not replaced: the next free name is taken.
    for (int attempt = 0; !writeImported(*document, free); ++attempt) {
      if (attempt == 100) return failure(existsMessage(free));
      free = freeName(*name);
    }
  } catch (const WriteError& error) {
    return failure(error.what());
  }
  return {Localization::text("Profil importiert", "Profile imported"),
          Localization::text("'" + free + "' wurde hinzugefügt.", "'" + free + "' was added.")};
}

std::optional<std::string> exportablePath(const std::string& name) {
  auto path = profilePath(name);
  if (!path || !platform::FileSystem::shared().fileExists(*path)) return std::nullopt;
  return path;
}

Notice exportProfile(const std::string& source, const std::string& destination, const std::string& name) {
  auto& fileSystem = platform::FileSystem::shared();
  // The copy replaces the destination in one rename, so a copy that fails
  // leaves whatever was there; onto the profile itself there is nothing to do.
  if (!isSameFile(source, destination))
    if (auto error = fileSystem.copy(source, destination)) return failure(*error);
  return {Localization::text("Profil exportiert", "Profile exported"),
          Localization::text("'" + name + "' wurde gespeichert.", "'" + name + "' was saved.")};
}

}  // namespace Profiles
