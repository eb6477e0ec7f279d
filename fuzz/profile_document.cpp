// A profile file as the store reads it, then every part the restore and the
// menu read from it, and the document written back; and the read that takes
// the positions while parsing, which must give the same.
#include "Profiles.h"
#include "BrowserTabs.h"
#include "Network.h"
#include "SystemState.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::platform();
  auto document = Profiles::parseDocument(fuzz::text(data, size));
  // The read that takes the positions while parsing must agree with the two-step one.
  auto parsed = Profiles::parseDocumentAndPositions(fuzz::text(data, size));
  if (document.has_value() != parsed.has_value()) abort();
  if (!document) return 0;
  if (Profiles::parsePositions(JSONNumber::member(*document, "positions")) != parsed->positions) abort();
  if (JSON* positions = document->contains("positions") ? &(*document)["positions"] : nullptr;
      positions && positions->is_object()) {
    JSON rest = *document;
    rest["positions"] = JSON::object();
    if (rest != parsed->document) abort();
  } else if (*document != parsed->document) {
    abort();
  }
  Profiles::parseApps(JSONNumber::member(*document, "apps"));
  BrowserTabs::parse(JSONNumber::member(*document, "browser_tabs"));
  BrowserTabs::parseWindowPositions(JSONNumber::member(*document, "browser_windows"));
  JSONNumber::intDicts(JSONNumber::member(*document, "display_layout"), JSONNumber::frameKeys());
  if (const JSON* state = JSONNumber::member(*document, "system_state")) SystemState::sanitize(*state);
  const JSON* found = JSONNumber::member(*document, "settings");
  const JSON settings = found && found->is_object() ? *found : JSON::object();
  NetworkMode::from(settings);
  WiFiSwitch::isEnabled(settings);
  Profiles::stringArray(JSONNumber::member(settings, "included_apps"));
  for (bool wallpaper : {false, true})
    for (bool iconsOnly : {false, true}) Profiles::restorePlan(settings, wallpaper, true, iconsOnly);
  (void)document->dump(2);
  return 0;
}
