#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Platform/Clock.h"
#include "Profiles.h"

namespace Profiles {

JSON settingsObject(const SaveOptions& options, const std::optional<std::vector<std::string>>& includedApps) {
  JSON settings = JSON::object();
  settings["capture_positions"] = options.withPositions;
  settings["capture_hidden"] = options.withHidden;
  settings["capture_wallpaper"] = options.withWallpaper;
  settings["capture_apps"] = options.withApps;
  settings["capture_browser_tabs"] = options.withBrowserTabs;
  settings["restore_positions"] = options.withPositions;
  settings["restore_wallpaper"] = options.withWallpaper;
  settings["restore_apps"] = options.withApps;
  settings["restore_browser_tabs"] = options.withBrowserTabs;
  settings["included_apps"] = includedApps ? JSON(*includedApps) : JSON(nullptr);
  settings["system_state_keys"] = options.systemStateKeys;
  settings["emoji"] = options.emoji;
  settings["wifi_ssid"] = options.networkMode.usesWiFi() ? options.wifiSSID : std::string();
  settings["network_mode"] = options.networkMode.rawValue();
  settings["network_switch_wifi"] = options.networkMode != NetworkMode::none && options.switchWiFi;
  return settings;
}

JSON frameObject(const IntDict& frame) {
  JSON object = JSON::object();
  for (const auto& key : JSONNumber::frameKeys())
    if (auto it = frame.find(key); it != frame.end()) object[key] = it->second;
  for (const auto& [key, value] : frame)
    if (!object.contains(key)) object[key] = value;
  return object;
}

JSON appObject(const Apps::AppInfo& app) {
  JSON record = JSON::object();
  record["name"] = app.name;
  record["bundle_id"] = app.bundleID ? JSON(*app.bundleID) : JSON(nullptr);
  record["path"] = app.path;
  JSON windows = JSON::array();
  for (const auto& window : app.windows) windows.push_back(frameObject(window));
  record["windows"] = std::move(windows);
  if (!app.windowTitles.empty()) record["window_titles"] = app.windowTitles;
  return record;
}

std::vector<Apps::AppInfo> parseApps(const JSON* value) {
  std::vector<Apps::AppInfo> apps;
  if (!value || !value->is_array()) return apps;
  for (const auto& element : *value)
    if (!element.is_object()) return {};
  auto string = [](const JSON* member) -> std::optional<std::string> {
    if (member && member->is_string()) return member->get<std::string>();
    return std::nullopt;
  };
  for (const auto& element : *value) {
    Apps::AppInfo app;
    app.name = string(JSONNumber::member(element, "name")).value_or("");
    app.bundleID = string(JSONNumber::member(element, "bundle_id"));
    app.path = string(JSONNumber::member(element, "path")).value_or("");
    app.windows = JSONNumber::intDicts(JSONNumber::member(element, "windows"), JSONNumber::frameKeys());
    // Titles that no longer line up with the readable windows are of no use.
    if (auto titles = stringArray(JSONNumber::member(element, "window_titles"));
        titles && titles->size() == app.windows.size())
      app.windowTitles = *titles;
    apps.push_back(std::move(app));
  }
  return apps;
}

PositionMap parsePositions(const JSON* value) {
  PositionMap positions;
  if (!value || !value->is_object()) return positions;
  static const std::vector<std::string> keys{"x", "y"};
  for (const auto& [name, position] : value->items())
    if (auto point = JSONNumber::intDict(&position, keys)) positions[name] = {point->at("x"), point->at("y")};
  return positions;
}

std::optional<bool> plainBool(const JSON* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) {
    double number = value->get<double>();
    if (number == 0) return false;
    if (number == 1) return true;
  }
  return std::nullopt;
}

bool flag(const JSON& settings, const std::string& key, bool fallback) {
  return plainBool(JSONNumber::member(settings, key)).value_or(fallback);
}

std::optional<std::vector<std::string>> stringArray(const JSON* value) {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> strings;
  strings.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) return std::nullopt;
    strings.push_back(element.get<std::string>());
  }
  return strings;
}

std::string timestamp(double secondsSince1970) {
  auto milliseconds = static_cast<std::int64_t>(std::llround(secondsSince1970 * 1000.0));
  std::int64_t seconds = milliseconds / 1000, fraction = milliseconds % 1000;
  if (fraction < 0) {
    fraction += 1000;
    --seconds;
  }
  auto time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(fraction));
  return text;
}

std::string currentTimestamp() { return timestamp(platform::Clock::shared().now()); }

std::optional<JSON> parseDocument(std::string_view text) {
  auto value = JSONNumber::parseFromOutside(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace Profiles
