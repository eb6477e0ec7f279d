// Every adapter that reads a tool's or a script's output, each given the
// input as the output of whatever it runs.
#include "Apps.h"
#include "DesktopIcons.h"
#include "Network.h"
#include "Shell.h"
#include "SystemState.h"
#include "Text.h"
#include "Wallpaper.h"
#include "WiFi.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::platform();
  const std::string raw(fuzz::text(data, size));
  // As the process runner hands output over: valid UTF-8, trimmed.
  const std::string output = Text::isValidUTF8(raw) ? Text::trimmedWhitespaceAndNewlines(raw) : std::string();
  Shell::setRunnerForTesting(
      [&](const std::string&, const std::vector<std::string>&, double, const Shell::CancelCheck&) {
        return Shell::Result{output, 0};
      });
  WiFi::parseWiFiDevices(output);
  WiFi::parseAirportNetwork(output);
  WiFi::parseIpconfigSummary(output);
  WiFi::parsePreferredNetworks(output);
  Apps::parseWindowLines(output);
  Ethernet::serviceInterfaces();
  DesktopIcons::getPositions();
  DesktopIcons::getAllItems();
  DesktopIcons::getHiddenItems();
  Wallpaper::get();
  Displays::getLayout();
  SystemState::getVolume();
  SystemState::getBrightness();
  SystemState::getDockSettings();
  SystemState::getDesktopView();
  Shell::setRunnerForTesting(nullptr);
  return 0;
}
