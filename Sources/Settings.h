#pragma once

// Every configuration key with its type and its one default. Config reads and
// writes only through these handles, so a key and its default are written
// once, here; the defaults the file is merged over are built from this table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "JSONNumber.h"

namespace Settings {

// Whether the key is among the defaults the file is merged over (and so is
// written from the first save on), or is written only once something sets it.
enum class Stored { withDefaults, onceSet };

enum class Type { boolean, integer, decimal, string, strings, objects, json };

// A list setting's default: always the empty list.
struct NoElements {};

template <class T>
struct Traits;
template <>
struct Traits<bool> {
  using Default = bool;
  static constexpr Type type = Type::boolean;
};
template <>
struct Traits<std::int64_t> {
  using Default = std::int64_t;
  static constexpr Type type = Type::integer;
};
template <>
struct Traits<double> {
  using Default = double;
  static constexpr Type type = Type::decimal;
};
template <>
struct Traits<std::string> {
  using Default = std::string_view;
  static constexpr Type type = Type::string;
};
template <>
struct Traits<std::vector<std::string>> {
  using Default = NoElements;
  static constexpr Type type = Type::strings;
};
template <>
struct Traits<std::vector<JSON>> {
  using Default = NoElements;
  static constexpr Type type = Type::objects;
};
// A value read as it is stored.
template <>
struct Traits<JSON> {
  using Default = std::nullptr_t;
  static constexpr Type type = Type::json;
};

template <class T>
struct Setting {
  using Value = T;
  std::string_view key;
  typename Traits<T>::Default defaultValue{};
  Stored stored = Stored::withDefaults;
  // What a read gives for a missing or wrong-typed value, where that is not the default.
  std::optional<typename Traits<T>::Default> readFallback{};

  T fallback() const {
    auto value = readFallback.value_or(defaultValue);
    if constexpr (std::is_same_v<typename Traits<T>::Default, NoElements>) {
      (void)value;
      return T{};
    } else if constexpr (std::is_same_v<T, JSON>) {
      return JSON(value);
    } else {
      return T(value);
    }
  }
  JSON defaultJSON() const {
    if constexpr (std::is_same_v<typename Traits<T>::Default, NoElements>) return JSON::array();
    else if constexpr (std::is_same_v<T, std::string>) return std::string(defaultValue);
    else return JSON(defaultValue);
  }
};

// The table: C++ name, value type, then the key, its default and where they
// differ from the usual, how it is stored and what a read falls back to.
// Readers of a key never give a fallback of their own.
#define KIVORA_SETTINGS(X)                                                                        \
  X(autoRestoreEnabled, bool, "auto_restore_enabled", false)                                      \
  /* The default names the profile a first launch looks for; a value of another type is none. */  \
  X(autoRestoreProfile, std::string, "auto_restore_profile", "default", Stored::withDefaults, "") \
  X(autoRestoreIntervalMinutes, std::int64_t, "auto_restore_interval_minutes", 30)                \
  X(autoRestoreIconsOnly, bool, "auto_restore_icons_only", false)                                 \
  X(restoreOnLogin, bool, "restore_on_login", true)                                               \
  /* Read as stored by the wake restore: only a boolean false turns it off. */                    \
  X(restoreOnWake, bool, "restore_on_wake", true)                                                 \
  X(restoreWallpaper, bool, "restore_wallpaper", true)                                            \
  X(restoreApps, bool, "restore_apps", true)                                                      \
  X(hideOtherApps, bool, "hide_other_apps", false)                                                \
  X(quitOtherApps, bool, "quit_other_apps", false)                                                \
  X(appExclusions, std::vector<std::string>, "app_exclusions", {})                                \
  X(language, std::string, "language", "system")                                                  \
  X(appLaunchDelay, double, "app_launch_delay", 1.5)                                              \
  X(hotkeysEnabled, bool, "hotkeys_enabled", false)                                               \
  X(hotkeyModifier, std::string, "hotkey_modifier", "cmd_ctrl")                                   \
  X(autoSwitchEnabled, bool, "auto_switch_enabled", false)                                        \
  X(autoSwitchRules, std::vector<JSON>, "auto_switch_rules", {})                                  \
  X(widgetVisible, bool, "widget_visible", false)                                                 \
  /* The panel's origin as [x, y]; null until the widget is first moved. */                       \
  X(widgetPos, JSON, "widget_pos", nullptr)                                                       \
  X(widgetCompact, bool, "widget_compact", false)                                                 \
  X(welcomeShown, bool, "welcome_shown", false)                                                   \
  X(detailedLogging, bool, "detailed_logging", false)                                             \
  X(undoSwitchEnabled, bool, "undo_switch_enabled", true)                                         \
  X(restoreIconsOnDisplayChange, bool, "restore_icons_on_display_change", false)                  \
  /* State rather than a choice: the app owes Wi-Fi back while it is true. */                     \
  X(wifiOffByApp, bool, "wifi_off_by_app", false, Stored::onceSet)

#define KIVORA_SETTING_CONSTANT(name, T, ...) inline constexpr Setting<T> name{__VA_ARGS__};
KIVORA_SETTINGS(KIVORA_SETTING_CONSTANT)
#undef KIVORA_SETTING_CONSTANT

// One row of the table, for code that walks all of them.
struct Entry {
  std::string_view key;
  Type type;
  JSON defaultValue;
  Stored stored;
  JSON readFallback;
};

// Every row, in table order.
const std::vector<Entry>& all();

// The boolean setting named `key`, for menu items that carry their key; null for any other key.
const Setting<bool>* boolean(std::string_view key);

// Typed reads of a settings object: the stored value when it has the wanted
// type, else the setting's fallback. A boolean is also read from the number 0
// or 1; an integer from any integral number that fits 64 bits (45.0 but not
// 12.5); a double from any number a double holds exactly. A JSON boolean is not
// taken for an integer or a double: no setting mixes the two, and a stray true
// read as 1 minute would be a surprise. Arrays are read element by element: the
// elements of the wanted type, the others skipped; no array gives the fallback.
bool read(const JSON& values, const Setting<bool>& setting);
std::int64_t read(const JSON& values, const Setting<std::int64_t>& setting);
double read(const JSON& values, const Setting<double>& setting);
std::string read(const JSON& values, const Setting<std::string>& setting);
std::vector<std::string> read(const JSON& values, const Setting<std::vector<std::string>>& setting);
std::vector<JSON> read(const JSON& values, const Setting<std::vector<JSON>>& setting);
JSON read(const JSON& values, const Setting<JSON>& setting);

}  // namespace Settings
