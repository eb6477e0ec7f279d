#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JSONNumber.h"

// The parts of the machine's state a profile may carry besides icons, pictures
// and applications: appearance, output volume, screen brightness, Do Not
// Disturb, the Dock and the desktop's icon view. The state is a loose
// dictionary ("appearance", "dnd", "volume", "brightness", "dock",
// "desktop_view"); whatever enters it from a file is sanitised before use.
// Failed reads leave their key out, failed writes are ignored.
namespace SystemState {

struct ArrangementCode {
  std::string name;  // as stored in a profile
  std::string code;  // the Finder's four-character constant
};

// A key offered to the user, with its label in both languages.
struct Option {
  std::string key;
  std::string de;
  std::string en;
  std::string label() const;
};

// "left", "bottom", "right".
const std::vector<std::string>& dockOrientations();
const std::vector<ArrangementCode>& desktopArrangementCodes();
// The names of desktopArrangementCodes, in its order.
const std::vector<std::string>& desktopArrangements();
// In display order.
const std::vector<Option>& optionOrder();
// The user shortcuts tried, in order, to switch Do Not Disturb on or off.
const std::vector<std::string>& doNotDisturbShortcutNames(bool on);

// Reads the requested keys in order; a key whose reading fails is left out. "dnd" is never read.
JSON capture(const std::vector<std::string>& keys);
// Sanitises the dictionary and applies each key.
void restore(const JSON& state);

// Only the known keys with values of the right type, clamped to their ranges.
JSON sanitize(const JSON& state);
// The valid members; empty when none is valid.
JSON sanitizeDock(const JSON& dock);
JSON sanitizeDesktopView(const JSON& view);

std::optional<std::int64_t> getVolume();
std::optional<double> getBrightness();
// The readable members of the four Dock settings, possibly none.
JSON getDockSettings();
// Absent when neither the arrangement nor the icon size could be read.
std::optional<JSON> getDesktopView();

void setDarkMode(bool dark);
void setVolume(std::int64_t volume);
void setDoNotDisturb(bool on);
// Writes only what differs from the current settings, then restarts the Dock.
void setDockSettings(const JSON& settings);
void setDesktopView(const JSON& view);
// Absent when no valid member remains.
std::optional<std::string> desktopViewScript(const JSON& view);

// The members of `desired` that `current` lacks or holds with another type or value.
JSON dockChanges(const JSON& desired, const JSON& current);

}  // namespace SystemState
