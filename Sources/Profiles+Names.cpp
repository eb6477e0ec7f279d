#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "Profiles.h"
#include "Text.h"

namespace Profiles {

namespace {

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isASCIINameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
}

// A user-perceived character counts by its first scalar: a letter (Unicode
// Alphabetic) or a numeric character (any Numeric_Type). "-", "_" and the
// space count only on their own, not with marks attached.
bool isNameCharacter(std::string_view cluster) {
  if (cluster == "-" || cluster == "_" || cluster == " ") return true;
  std::int64_t i = 0;
  UChar32 first = Text::nextScalar(cluster, i);
  if (first < 0) return false;
  return u_isUAlphabetic(first) || u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Calls `visit` with each grapheme cluster of valid UTF-8 `text`; stops when it answers false.
template <class Visit>
bool eachCluster(std::string_view text, Visit visit) {
  // Creating a break iterator is costly; each thread keeps its own.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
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

bool consistsOfNameCharacters(std::string_view text) {
  if (isASCII(text)) return std::all_of(text.begin(), text.end(), isASCIINameCharacter);
  if (!Text::isValidUTF8(text)) return false;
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
  std::string trimmed = Text::trimmedWhitespaceAndNewlines(name);
  if (trimmed.empty() || trimmed.front() == '_') return std::nullopt;
  // The file "<name>.json" must fit the volume's limit on a file name.
  if (trimmed.size() + std::string_view(".json").size() > maxFileNameBytes) return std::nullopt;
  if (!consistsOfNameCharacters(trimmed)) return std::nullopt;
  return trimmed;
}

std::optional<std::string> importName(const std::string& raw) {
  std::string kept = nameCharacters(raw);
  std::string trimmed = Text::trimmedWhitespaceAndNewlines(kept);
  std::string_view rest = trimmed;
  // Only spaces remain of the white space.
  while (!rest.empty() && (rest.front() == '_' || rest.front() == ' ')) rest.remove_prefix(1);
  return validatedName(std::string(rest));
}

}  // namespace Profiles
