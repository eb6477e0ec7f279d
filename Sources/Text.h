#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the adapters, the dialogs and the controller.
// Each states the exact rule it follows; several look alike on purpose and
// differ in which characters they accept, so pick by the rule, not the name.
namespace Text {

// '0' to '9' only, whatever the locale.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A to Z become a to z; every other byte, UTF-8 included, stays as it is.
std::string lowercased(std::string_view text);

// ---- Trimming ----

// Only the space and the tab, at both ends.
std::string trimmedSpacesAndTabs(std::string_view text);

// The ASCII white space " \t\n\r\v\f" at both ends.
std::string trimmedASCIIWhitespace(std::string_view text);

// Every Unicode White_Space character at both ends: U+0009 to U+000D, U+0085
// and the separators (Z*), such as U+00A0 and U+2028. The text is read as
// strict UTF-8; a byte that is not part of a well-formed sequence counts as
// text and is kept.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// The code point of the strict UTF-8 sequence at `index`, moving `index` past
// it; negative for an ill-formed one, whose bytes (at least one) are skipped
// the same way. `index` must be before the end.
std::int32_t nextScalar(std::string_view text, std::int64_t& index);

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUTF8(std::string_view text);

// ---- Splitting and joining ----
// Separators must not be empty.

// The pieces between occurrences of `separator`, empty ones included, so n
// separators give n + 1 pieces.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// The same without the empty pieces.
std::vector<std::string> nonEmptyPieces(std::string_view text, std::string_view separator);

// The lines between "\n", empty ones left out; a "\r" stays part of its line.
std::vector<std::string> nonEmptyLines(std::string_view text);

// `lines` with "\n" between each two, none at the end.
std::string joinedLines(const std::vector<std::string>& lines);

// ---- Numbers ----
// Nothing around the number is skipped: no white space, no thousands separators.

// Decimal digits with an optional "+" or "-", within the range of `Integer`.
template <std::signed_integral Integer>
std::optional<Integer> decimalInteger(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  Integer value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite number in plain decimal notation: an optional sign, digits with at
// most one "." among or around them ("5", "0.75", ".5", "5."), then an
// optional exponent ("1e2", "1E-3"). No hexadecimal, infinity or NaN
// spellings. A value too large for a double is not read, nor one too small
// to be told from zero ("1e-400"); subnormal values are.
std::optional<double> finiteNumber(std::string_view text);

// finiteNumber truncated toward zero; absent outside the signed 64-bit range
// (below 2^63 in magnitude).
std::optional<std::int64_t> truncatedInteger(std::string_view text);

}  // namespace Text
