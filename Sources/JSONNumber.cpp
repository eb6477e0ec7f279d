#include "JSONNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace JSONNumber {

namespace {

// Deepest bracket nesting outside strings, counting no further than `limit` + 1.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<JSON> parseFromOutside(std::string_view text) {
  if (nestingDepth(text, maxDepth) > maxDepth) return std::nullopt;
  JSON value = JSON::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> int_(const JSON* value) {
  if (!value) return std::nullopt;
  switch (value->type()) {
    case JSON::value_t::number_integer: return value->get<std::int64_t>();
    case JSON::value_t::number_unsigned: {
      auto u = value->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    case JSON::value_t::number_float: {
      double d = value->get<double>();
      // Below 2^63 in magnitude; std::round rounds halves away from zero.
      if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0) return std::nullopt;
      return static_cast<std::int64_t>(std::round(d));
    }
    default: return std::nullopt;
  }
}

std::optional<IntDict> intDict(const JSON* value, const std::vector<std::string>& keys) {
  if (!value || !value->is_object()) return std::nullopt;
  IntDict result;
  for (const auto& key : keys) {
    auto number = int_(member(*value, key));
    if (!number) return std::nullopt;
    result[key] = *number;
  }
  return result;
}

std::vector<IntDict> intDicts(const JSON* value, const std::vector<std::string>& keys) {
  std::vector<IntDict> result;
  if (!value || !value->is_array()) return result;
  for (const auto& element : *value)
    if (auto dict = intDict(&element, keys)) result.push_back(std::move(*dict));
  return result;
}

std::optional<bool> bool_(const JSON* value) {
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

const std::string* string_(const JSON* value) {
  return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

const std::vector<std::string>& frameKeys() {
  static const std::vector<std::string> keys{"x", "y", "w", "h"};
  return keys;
}

const JSON* member(const JSON& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string stringMember(const JSON& object, const std::string& key) {
  const std::string* value = string_(member(object, key));
  return value ? *value : std::string();
}

}  // namespace JSONNumber
