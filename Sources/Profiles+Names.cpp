#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

#include "Profiles.h"

namespace Profiles {

namespace {

// ICU's UTF-8 macros cast in C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"

// The scalar at `i`, moving `i` past it; negative for an ill-formed sequence.
UChar32 nextScalar(std::string_view text, std::int32_t& i) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  UChar32 c;
  U8_NEXT(bytes, i, static_cast<std::int32_t>(text.size()), c);
  return c;
}

// The scalar before `i`, moving `i` onto it; negative for an ill-formed sequence.
UChar32 previousScalar(std::string_view text, std::int32_t start, std::int32_t& i) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  UChar32 c;
  U8_PREV(bytes, start, i, c);
  return c;
}

#pragma GCC diagnostic pop

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isASCIINameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ' ';
}

bool isValidUTF8(std::string_view text) {
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(text.size());)
    if (nextScalar(text, i) < 0) return false;
  return true;
}

// A user-perceived character counts by its first scalar: a letter (Unicode
// Alphabetic) or a numeric character (any Numeric_Type). "-", "_" and the
// space count only on their own, not with marks attached.
bool isNameCharacter(std::string_view cluster) {
  if (cluster == "-" || cluster == "_" || cluster == " ") return true;
  std::int32_t i = 0;
  UChar32 first = nextScalar(cluster, i);
  if (first < 0) return false;
  return u_isUAlphabetic(first) || u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Calls `visit` with each grapheme cluster of valid UTF-8 `text`; stops when it answers false.
template <class Visit>
bool eachCluster(std::string_view text, Visit visit) {
  // Creating a break iterator is costly; each thread keeps its own.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(created) : nullptr;
  }();
  if (!iterator) return false;
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return false;
  // The iterator keeps a shallow clone; it is only read again after the next setText.
  iterator->setText(&utext, status);
  bool completed = U_SUCCESS(status);
  for (std::int32_t start = iterator->first(), end = iterator->next(); completed && end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    if (!visit(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)))) completed = false;
  }
  utext_close(&utext);
  return completed;
}

std::string_view trimmedWhitespace(std::string_view text) {
  auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = nextScalar(text, next);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = previousScalar(text, start, previous);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool consistsOfNameCharacters(std::string_view text) {
  if (isASCII(text)) return std::all_of(text.begin(), text.end(), isASCIINameCharacter);
  if (!isValidUTF8(text)) return false;
  return eachCluster(text, isNameCharacter);
}

std::string nameCharacters(std::string_view text) {
  std::string kept;
  if (isASCII(text)) {
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), isASCIINameCharacter);
    return kept;
  }
  eachCluster(text, [&](std::string_view cluster) {
    if (isNameCharacter(cluster)) kept.append(cluster);
    return true;
  });
  return kept;
}

}  // namespace

std::string nameSortKey(const std::string& name) {
  if (isASCII(name)) return name;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return name;
  std::string composed;
  icu::StringByteSink<std::string> sink(&composed);
  nfc->normalizeUTF8(0, icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())), sink, nullptr, status);
  // UTF-8 compares bytewise in scalar-value order.
  return U_SUCCESS(status) ? composed : name;
}

std::optional<std::string> validatedName(const std::string& name) {
  std::string_view trimmed = trimmedWhitespace(name);
  if (trimmed.empty() || trimmed.front() == '_') return std::nullopt;
  if (!consistsOfNameCharacters(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> importName(const std::string& raw) {
  std::string kept = nameCharacters(raw);
  std::string_view rest = trimmedWhitespace(kept);
  // Only spaces remain of the white space.
  while (!rest.empty() && (rest.front() == '_' || rest.front() == ' ')) rest.remove_prefix(1);
  return validatedName(std::string(rest));
}

}  // namespace Profiles
