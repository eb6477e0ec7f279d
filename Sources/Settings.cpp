#include "Settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Settings {

namespace {

constexpr double settingsTwoTo63 = 9223372036854775808.0;

// A float stands for an integer only when it is one and fits.
std::optional<std::int64_t> settingExactInteger(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned: return JSONNumber::int_(value);
    case JSON::value_t::number_float: {
      double d = value.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d || d < -settingsTwoTo63 || d >= settingsTwoTo63) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    default: return std::nullopt;
  }
}

// Integers beyond 2^53 that a double would round are not taken as doubles.
std::optional<double> settingExactDouble(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_float: return value.get<double>();
    case JSON::value_t::number_integer: {
      auto i = value.get<std::int64_t>();
      double d = static_cast<double>(i);
      if (d >= settingsTwoTo63 || static_cast<std::int64_t>(d) != i) return std::nullopt;
      return d;
    }
    case JSON::value_t::number_unsigned: {
      auto u = value.get<std::uint64_t>();
      double d = static_cast<double>(u);
      if (d >= 2 * settingsTwoTo63 || static_cast<std::uint64_t>(d) != u) return std::nullopt;
      return d;
    }
    default: return std::nullopt;
  }
}

template <class T>
const JSON* storedSetting(const JSON& values, const Setting<T>& setting) {
  return JSONNumber::member(values, std::string(setting.key));
}

template <class T>
Entry settingEntry(const Setting<T>& setting) {
  JSON fallback = setting.fallback();
  return {setting.key, Traits<T>::type, setting.defaultJSON(), setting.stored, std::move(fallback)};
}

template <class T>
const Setting<bool>* booleanSettingNamed(const Setting<T>& setting, std::string_view key) {
  if constexpr (std::is_same_v<T, bool>) return key == setting.key ? &setting : nullptr;
  else return nullptr;
}

}  // namespace

const std::vector<Entry>& all() {
#define KIVORA_SETTING_ENTRY(name, T, ...) settingEntry(name),
  static const std::vector<Entry> table{KIVORA_SETTINGS(KIVORA_SETTING_ENTRY)};
#undef KIVORA_SETTING_ENTRY
  return table;
}

const Setting<bool>* boolean(std::string_view key) {
#define KIVORA_SETTING_BOOLEAN(name, T, ...) \
  if (const Setting<bool>* found = booleanSettingNamed(name, key)) return found;
  KIVORA_SETTINGS(KIVORA_SETTING_BOOLEAN)
#undef KIVORA_SETTING_BOOLEAN
  return nullptr;
}

bool read(const JSON& values, const Setting<bool>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value) return setting.fallback();
  if (value->is_boolean()) return value->get<bool>();
  if (auto number = settingExactDouble(*value); number && (*number == 0 || *number == 1)) return *number == 1;
  return setting.fallback();
}

std::int64_t read(const JSON& values, const Setting<std::int64_t>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value) return setting.fallback();
  return settingExactInteger(*value).value_or(setting.fallback());
}

double read(const JSON& values, const Setting<double>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value) return setting.fallback();
  return settingExactDouble(*value).value_or(setting.fallback());
}

std::string read(const JSON& values, const Setting<std::string>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value || !value->is_string()) return setting.fallback();
  return value->get<std::string>();
}

std::vector<std::string> read(const JSON& values, const Setting<std::vector<std::string>>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value || !value->is_array()) return setting.fallback();
  std::vector<std::string> strings;
  for (const auto& element : *value)
    if (element.is_string()) strings.push_back(element.get<std::string>());
  return strings;
}

std::vector<JSON> read(const JSON& values, const Setting<std::vector<JSON>>& setting) {
  const JSON* value = storedSetting(values, setting);
  if (!value || !value->is_array()) return setting.fallback();
  std::vector<JSON> objects;
  std::copy_if(value->begin(), value->end(), std::back_inserter(objects), [](const JSON& e) { return e.is_object(); });
  return objects;
}

JSON read(const JSON& values, const Setting<JSON>& setting) {
  const JSON* value = storedSetting(values, setting);
  return value ? *value : setting.fallback();
}

}  // namespace Settings
