#include "SystemState.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "LicenseText.h"
#include "Platform/FileSystem.h"
#include "Platform/Programs.h"
#include "Shell.h"
#include "Text.h"

namespace SystemState {

namespace {

using platform::Program;
using platform::Programs;

constexpr double toolTimeout = 30;
constexpr double shortcutTimeout = 10;
constexpr const char* dockDomain = "com.apple.dock";
// The AppleScript chevrons « and », as UTF-8.
constexpr const char* openChevron = "\xC2\xAB";
constexpr const char* closeChevron = "\xC2\xBB";

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The shortest decimal that reads back to the same value, always with a fraction ("1.0", "0.75").
std::string shortestDecimal(double value) {
  char buffer[1100];  // room for any double in fixed notation
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::optional<std::int64_t> clampedInteger(const JSON* value, std::int64_t low, std::int64_t high) {
  auto number = JSONNumber::int_(value);
  if (!number) return std::nullopt;
  return std::clamp(*number, low, high);
}

std::string arrangementConstant(const std::string& code) {
  return std::string(openChevron) + "constant ****" + code + closeChevron;
}

std::optional<std::string> arrangementCode(const std::string& name) {
  for (const auto& pair : desktopArrangementCodes())
    if (pair.name == name) return pair.code;
  return std::nullopt;
}

bool isExecutableFile(const std::string& path) {
  auto info = platform::FileSystem::shared().info(path);
  return info && info->isRegularFile && ::access(path.c_str(), X_OK) == 0;
}

// The usual install places first, then the search path as the shell sees it.
std::optional<std::string> which(const std::string& name) {
  for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin"}) {
    std::string path = Programs::shared().mapped(std::string(folder) + "/" + name);
    if (isExecutableFile(path)) return path;
  }
  auto found = Shell::run(Programs::shared().path(Program::which), {name}, toolTimeout);
  if (found.code != 0 || found.output.empty()) return std::nullopt;
  return found.output;
}

std::optional<bool> getDarkMode() {
  auto output = Shell::runAppleScript(
      "tell application \"System Events\" to tell appearance preferences to return dark mode", toolTimeout);
  if (!output) return std::nullopt;
  std::string answer = Text::lowercased(*output);
  if (answer == "true" || answer == "wahr" || answer == "1") return true;
  if (answer == "false" || answer == "falsch" || answer == "0") return false;
  return std::nullopt;
}

std::string desktopViewCaptureScript() {
  std::vector<std::string> lines{
      "tell application \"Finder\"",
      "  set o to icon view options of window of desktop",
      "  set ag to arrangement of o",
      "  set s to \"\"",
  };
  bool first = true;
  for (const auto& [name, code] : desktopArrangementCodes()) {
    lines.push_back(std::string("  ") + (first ? "if" : "else if") + " ag is " + arrangementConstant(code) + " then");
    lines.push_back("    set s to \"" + name + "\"");
    first = false;
  }
  lines.push_back("  end if");
  lines.push_back("  return s & \"||\" & ((icon size of o) as integer as string)");
  lines.push_back("end tell");
  return Text::joinedLines(lines);
}

void writeDockMember(const std::string& member, const std::string& type, const std::string& value) {
  Shell::run(Programs::shared().path(Program::defaults), {"write", dockDomain, member, "-" + type, value}, toolTimeout);
}

void setBrightness(double brightness) {
  auto tool = which("brightness");
  if (!tool) return;
  Shell::run(*tool, {shortestDecimal(std::clamp(brightness, 0.0, 1.0))}, toolTimeout);
}

void setValue(const std::string& key, const JSON& value) {
  if (key == "appearance") setDarkMode(value.get<bool>());
  else if (key == "volume") setVolume(value.get<std::int64_t>());
  else if (key == "brightness") setBrightness(value.get<double>());
  else if (key == "dnd") setDoNotDisturb(value.get<bool>());
  else if (key == "dock") setDockSettings(value);
  else if (key == "desktop_view") setDesktopView(value);
}

enum class Kind { string, integer, boolean, other };

Kind kindOf(const JSON& value) {
  if (value.is_string()) return Kind::string;
  if (value.is_number_integer()) return Kind::integer;  // signed and unsigned alike
  if (value.is_boolean()) return Kind::boolean;
  return Kind::other;
}

}  // namespace

std::string Option::label() const { return Localization::text(de, en); }

const std::vector<std::string>& dockOrientations() {
  static const std::vector<std::string> orientations{"left", "bottom", "right"};
  return orientations;
}

const std::vector<ArrangementCode>& desktopArrangementCodes() {
  static const std::vector<ArrangementCode> codes{
      {"not arranged", "narr"},
      {"snap to grid", "grda"},
      {"arranged by name", "nama"},
      {"arranged by modification date", "mdta"},
      {"arranged by creation date", "cdta"},
      {"arranged by size", "siza"},
      {"arranged by kind", "kina"},
      {"arranged by label", "laba"},
  };
  return codes;
}

const std::vector<std::string>& desktopArrangements() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> result;
    for (const auto& pair : desktopArrangementCodes()) result.push_back(pair.name);
    return result;
  }();
  return names;
}

const std::vector<Option>& optionOrder() {
  static const std::vector<Option> options{
      {"appearance", "Erscheinungsbild (hell/dunkel)", "Appearance (light/dark)"},
      {"volume", "Lautstärke", "Volume"},
      {"brightness", "Bildschirmhelligkeit", "Screen brightness"},
      {"dock", "Dock-Konfiguration", "Dock configuration"},
      {"desktop_view", "Icon-Anzeige (Größe/Anordnung)", "Icon view (size/arrangement)"},
  };
  return options;
}

const std::vector<std::string>& doNotDisturbShortcutNames(bool on) {
  static const std::vector<std::string> onNames{"Fokus ein", "Focus On"};
  static const std::vector<std::string> offNames{"Fokus aus", "Focus Off"};
  return on ? onNames : offNames;
}

JSON capture(const std::vector<std::string>& keys) {
  JSON state = JSON::object();
  for (const auto& key : keys) {
    if (key == "appearance") {
      if (auto dark = getDarkMode()) state[key] = *dark;
    } else if (key == "volume") {
      if (auto volume = getVolume()) state[key] = *volume;
    } else if (key == "brightness") {
      if (auto brightness = getBrightness()) state[key] = *brightness;
    } else if (key == "dock") {
      state[key] = getDockSettings();
    } else if (key == "desktop_view") {
      if (auto view = getDesktopView()) state[key] = std::move(*view);
    }
  }
  return state;
}

void restore(const JSON& state) {
  JSON clean = sanitize(state);
  for (const auto& [key, value] : clean.items()) setValue(key, value);
}

JSON sanitize(const JSON& state) {
  JSON result = JSON::object();
  if (!state.is_object()) return result;
  for (const auto& [key, value] : state.items()) {
    if (key == "appearance" || key == "dnd") {
      if (value.is_boolean()) result[key] = value;
    } else if (key == "volume") {
      if (auto volume = clampedInteger(&value, 0, 100)) result[key] = *volume;
    } else if (key == "brightness") {
      if (value.is_number_float() && std::isfinite(value.get<double>()))
        result[key] = std::clamp(value.get<double>(), 0.0, 1.0);
      else if (value.is_number_integer()) result[key] = std::clamp(value.get<double>(), 0.0, 1.0);
    } else if (key == "dock") {
      JSON dock = sanitizeDock(value);
      if (!dock.empty()) result[key] = std::move(dock);
    } else if (key == "desktop_view") {
      JSON view = sanitizeDesktopView(value);
      if (!view.empty()) result[key] = std::move(view);
    }
  }
  return result;
}

JSON sanitizeDock(const JSON& dock) {
  JSON result = JSON::object();
  if (!dock.is_object()) return result;
  if (auto* orientation = JSONNumber::member(dock, "orientation");
      orientation && orientation->is_string() && contains(dockOrientations(), orientation->get<std::string>()))
    result["orientation"] = *orientation;
  if (auto tilesize = clampedInteger(JSONNumber::member(dock, "tilesize"), 16, 128)) result["tilesize"] = *tilesize;
  for (const char* flag : {"autohide", "magnification"})
    if (auto on = JSONNumber::bool_(JSONNumber::member(dock, flag))) result[flag] = *on;
  return result;
}

JSON sanitizeDesktopView(const JSON& view) {
  JSON result = JSON::object();
  if (!view.is_object()) return result;
  if (auto* arrangement = JSONNumber::member(view, "arrangement");
      arrangement && arrangement->is_string() && contains(desktopArrangements(), arrangement->get<std::string>()))
    result["arrangement"] = *arrangement;
  if (auto size = clampedInteger(JSONNumber::member(view, "icon_size"), 16, 512)) result["icon_size"] = *size;
  return result;
}

std::optional<std::int64_t> getVolume() {
  auto output = Shell::runAppleScript("return output volume of (get volume settings)", toolTimeout);
  if (!output) return std::nullopt;
  return Text::decimalInteger<std::int64_t>(*output);
}

std::optional<double> getBrightness() {
  auto tool = which("brightness");
  if (!tool) return std::nullopt;
  // Some versions exit non-zero after listing; the listing is what counts.
  auto listing = Shell::run(*tool, {"-l"}, toolTimeout);
  for (const auto& line : Text::nonEmptyLines(listing.output)) {
    if (Text::lowercased(line).find("brightness") == std::string::npos) continue;
    auto pieces = Text::nonEmptyPieces(line, " ");
    if (pieces.empty()) continue;
    if (auto value = Text::finiteNumber(pieces.back())) return value;
  }
  return std::nullopt;
}

JSON getDockSettings() {
  JSON settings = JSON::object();
  auto read = [](const std::string& member) -> std::optional<std::string> {
    auto result = Shell::run(Programs::shared().path(Program::defaults), {"read", dockDomain, member}, toolTimeout);
    if (result.code != 0) return std::nullopt;
    return result.output;
  };
  if (auto orientation = read("orientation")) settings["orientation"] = *orientation;
  if (auto text = read("tilesize"))
    if (auto tilesize = Text::truncatedInteger(*text)) settings["tilesize"] = *tilesize;
  for (const char* flag : {"autohide", "magnification"})
    if (auto text = read(flag)) settings[flag] = *text == "1" || *text == "true" || *text == "YES";
  return settings;
}

std::optional<JSON> getDesktopView() {
  auto output = Shell::runAppleScript(desktopViewCaptureScript(), toolTimeout);
  if (!output) return std::nullopt;
  auto parts = Text::split(*output, "||");
  if (parts.size() != 2) return std::nullopt;
  JSON view = JSON::object();
  if (auto name = Text::trimmedSpacesAndTabs(parts[0]); contains(desktopArrangements(), name))
    view["arrangement"] = name;
  if (auto size = Text::truncatedInteger(Text::trimmedSpacesAndTabs(parts[1]))) view["icon_size"] = *size;
  if (view.empty()) return std::nullopt;
  return view;
}

void setDarkMode(bool dark) {
  Shell::runAppleScript(std::string("tell application \"System Events\" to tell appearance preferences to set "
                                    "dark mode to ") +
                            (dark ? "true" : "false"),
                        toolTimeout);
}

void setVolume(std::int64_t volume) {
  Shell::runAppleScript("set volume output volume " + std::to_string(std::clamp<std::int64_t>(volume, 0, 100)),
                        toolTimeout);
}

void setDoNotDisturb(bool on) {
  auto tool = which("shortcuts");
  if (!tool) return;
  for (const auto& name : doNotDisturbShortcutNames(on))
    if (Shell::run(*tool, {"run", name}, shortcutTimeout).code == 0) return;
}

void setDockSettings(const JSON& settings) {
  JSON changes = dockChanges(sanitizeDock(settings), sanitizeDock(getDockSettings()));
  if (changes.empty()) return;
  if (auto* orientation = JSONNumber::member(changes, "orientation"))
    writeDockMember("orientation", "string", orientation->get<std::string>());
  if (auto* tilesize = JSONNumber::member(changes, "tilesize"))
    writeDockMember("tilesize", "int", std::to_string(tilesize->get<std::int64_t>()));
  for (const char* flag : {"autohide", "magnification"})
    if (auto* on = JSONNumber::member(changes, flag)) writeDockMember(flag, "bool", on->get<bool>() ? "true" : "false");
  Shell::restartSystemProcess("Dock", "com.apple.dock", toolTimeout);
}

void setDesktopView(const JSON& view) {
  if (auto script = desktopViewScript(view)) Shell::runAppleScript(*script, toolTimeout);
}

std::optional<std::string> desktopViewScript(const JSON& view) {
  JSON clean = sanitizeDesktopView(view);
  if (clean.empty()) return std::nullopt;
  std::vector<std::string> lines{"tell application \"Finder\"", "  set o to icon view options of window of desktop"};
  if (auto* arrangement = JSONNumber::member(clean, "arrangement")) {
    lines.push_back("  try");
    lines.push_back("    set arrangement of o to " +
                    arrangementConstant(*arrangementCode(arrangement->get<std::string>())));
    lines.push_back("  end try");
  }
  if (auto* size = JSONNumber::member(clean, "icon_size"))
    lines.push_back("  set icon size of o to " + std::to_string(size->get<std::int64_t>()));
  lines.push_back("end tell");
  return Text::joinedLines(lines);
}

JSON dockChanges(const JSON& desired, const JSON& current) {
  JSON changes = JSON::object();
  if (!desired.is_object()) return changes;
  for (const auto& [member, wanted] : desired.items()) {
    const JSON* present = JSONNumber::member(current, member);
    bool changed =
        !present || kindOf(*present) != kindOf(wanted) || (kindOf(wanted) != Kind::other && *present != wanted);
    if (changed) changes[member] = wanted;
  }
  return changes;
}

}  // namespace SystemState
