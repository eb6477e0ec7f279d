// The release service's reply, and the version rule: the input's first line
// and the rest are compared both ways.
#include <cstdlib>

#include "UpdateManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  if (auto found = UpdateManager::release(input)) {
    if (found->version.empty()) abort();
    if (found->sha256 && found->sha256->size() != 64) abort();
    if (found->size && *found->size < 0) abort();
  }
  const auto line = input.find('\n');
  const std::string a(input.substr(0, line));
  const std::string b(line == std::string_view::npos ? std::string_view() : input.substr(line + 1));
  const bool ab = UpdateManager::versionGreater(a, b), ba = UpdateManager::versionGreater(b, a);
  if (ab && ba) abort();                             // never both greater
  if (UpdateManager::versionGreater(a, a)) abort();  // never greater than itself
  if (auto digest = UpdateManager::sha256(JSON(std::string(input))); digest && digest->size() != 64) abort();
  return 0;
}
