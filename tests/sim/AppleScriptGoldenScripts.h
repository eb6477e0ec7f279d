#pragma once

// The scripts the app sends to osascript, written out here line for line as
// the adapters build them, so the interpreter is held to the real texts.
// tests/GoldenScriptsTests.cpp fails when an adapter sends anything else, so a
// change to a script shows here, in review, beside the change to its builder.

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace golden {

std::string joinLines(const std::vector<std::string>& lines);

// Desktop icons.
extern const std::string desktopPositions;
std::string placeIcons(const std::vector<std::tuple<std::string, int, int>>& targets);
std::string refreshDesktop(const std::string& desktopPath);

// Wallpaper: `pictures` are (desktop number, path) of the pictures that exist.
extern const std::string desktopPictures;
std::string setDesktopPictures(const std::vector<std::pair<int, std::string>>& pictures);

// Applications and windows.
extern const std::string windowListing;
struct WindowFrame {
  int x, y, w, h;
};
// `bundleID` empty: the process is addressed by name.
std::string restoreWindows(const std::string& bundleID, const std::string& name,
                           const std::vector<WindowFrame>& frames);
std::string setVisible(const std::vector<std::string>& names, bool visible);
extern const std::string hideFinderWindows;

// Browsers.
std::string browserTabs(const std::string& browserName);
std::string quitBrowser(const std::string& browserName);

// System state.
extern const std::string darkModeQuery;
std::string setDarkMode(bool dark);
extern const std::string volumeQuery;
std::string setVolume(int volume);
std::string desktopViewQuery();
std::string setDesktopView(const std::optional<std::string>& arrangementCode, const std::optional<int>& iconSize);

// The notification route through the scripting host.
std::string notification(const std::string& title, const std::string& message);

}  // namespace golden
