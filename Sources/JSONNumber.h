#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "OrderedObject.h"

// Loosely typed JSON as read from profile documents and the configuration.
// Objects keep their members in the order they were written; lookups and
// inserts are hashed, so parsing is linear in the number of members.
using JSON = nlohmann::basic_json<OrderedObject>;

// A frame or position: string keys to integers.
using IntDict = std::map<std::string, std::int64_t>;

// Readers of loosely typed JSON values. A null pointer stands for an absent value.
namespace JSONNumber {

// Real documents nest five levels; anything far deeper is refused.
constexpr int maxDepth = 512;

// JSON that comes from outside the app (files, replies): absent when it does
// not parse or nests deeper than maxDepth, so that no later copy or write of
// the value can exhaust the stack.
std::optional<JSON> parseFromOutside(std::string_view text);

// The integer rule: integral numbers as they are, other finite numbers below
// 2^63 in magnitude rounded half away from zero; booleans, strings and the rest absent.
std::optional<std::int64_t> int_(const JSON* value);
inline std::optional<std::int64_t> int_(const JSON& value) { return int_(&value); }

// Exactly `keys`, each passing the integer rule; absent unless `value` is an object holding all of them.
std::optional<IntDict> intDict(const JSON* value, const std::vector<std::string>& keys);
// `value` must be an array; elements that fail intDict are skipped.
std::vector<IntDict> intDicts(const JSON* value, const std::vector<std::string>& keys);

// Only a JSON boolean counts.
std::optional<bool> bool_(const JSON* value);

// Only a JSON string counts.
const std::string* string_(const JSON* value);

// "x", "y", "w", "h".
const std::vector<std::string>& frameKeys();

// The member `key` of `object`, or null when `object` is not an object or lacks it.
const JSON* member(const JSON& object, const std::string& key);

// The string member `key` of `object`; "" when it is absent or not a string.
std::string stringMember(const JSON& object, const std::string& key);

}  // namespace JSONNumber
