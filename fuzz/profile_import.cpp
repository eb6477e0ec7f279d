// A file the user imports: the checks, the name taken from it, and the
// sanitised document as it would be written.
#include "Profiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::platform();
  auto document = Profiles::importableDocument(std::string(fuzz::text(data, size)));
  if (!document) return 0;
  const std::string source = Profiles::importNameSource(*document, "/Users/me/Downloads/Desk.json");
  const std::string name = Profiles::importName(source).value_or("Import");
  if (Profiles::validatedName(name) != name) abort();  // an import name must be a valid profile name
  JSON sanitized = Profiles::sanitizedImport(*document, name);
  (void)sanitized.dump(2);
  Profiles::parsePositions(JSONNumber::member(sanitized, "positions"));
  Profiles::parseApps(JSONNumber::member(sanitized, "apps"));
  return 0;
}
