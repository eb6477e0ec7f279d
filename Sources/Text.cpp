#include "Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>

namespace Text {

namespace {

std::string trimmedOf(std::string_view text, std::string_view characters) {
  auto first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

}  // namespace

// ICU's UTF-8 macros cast in C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"

std::int32_t nextScalar(std::string_view text, std::int64_t& index) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  UChar32 c;
  U8_NEXT(bytes, index, length, c);
  return c;
}

#pragma GCC diagnostic pop

std::string lowercased(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string trimmedSpacesAndTabs(std::string_view text) { return trimmedOf(text, " \t"); }

std::string trimmedASCIIWhitespace(std::string_view text) { return trimmedOf(text, " \t\n\r\v\f"); }

std::string trimmedWhitespaceAndNewlines(std::string_view text) {
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t begin = -1, end = 0;
  for (std::int64_t index = 0; index < length;) {
    const std::int64_t at = index;
    const UChar32 c = nextScalar(text, index);
    if (c >= 0 && u_isUWhiteSpace(c)) continue;
    if (begin < 0) begin = at;
    end = index;
  }
  if (begin < 0) return {};
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

bool isValidUTF8(std::string_view text) {
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t index = 0; index < length;)
    if (nextScalar(text, index) < 0) return false;
  return true;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::vector<std::string> nonEmptyPieces(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces = split(text, separator);
  std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
  return pieces;
}

std::vector<std::string> nonEmptyLines(std::string_view text) { return nonEmptyPieces(text, "\n"); }

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::optional<double> finiteNumber(std::string_view text) {
  // from_chars takes no plus sign, and would read a sign after it as the number's own.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> truncatedInteger(std::string_view text) {
  auto value = finiteNumber(text);
  if (!value || std::fabs(*value) >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(*value));
}

}  // namespace Text
