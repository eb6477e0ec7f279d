#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JSONNumber.h"
#include "Shell.h"
#include "Wallpaper.h"

// The user's running applications: listing them with their window frames,
// starting a profile's applications and putting their windows back, hiding or
// quitting the rest. Windows are read and placed through System Events.
namespace Apps {

struct AppInfo {
  std::string name;  // localized name, also the System Events process name
  std::optional<std::string> bundleID;
  std::string path;                            // the application bundle
  std::vector<IntDict> windows;                // "x", "y", "w", "h": top-left corner and size
  std::optional<std::int32_t> pid;             // running applications only; never stored
  std::vector<std::string> windowTitles = {};  // one per window, or none when they could not be read
  // The identity (Displays::Frame::uuid) of the screen each window was on, ""
  // where it is not known; none when no screen had an identity.
  std::vector<std::string> windowScreens = {};
  bool operator==(const AppInfo&) const = default;
};

// Process identifier -> its windows, in the order System Events listed them.
using WindowsByPID = std::map<std::int32_t, std::vector<IntDict>>;
// Process identifier -> its windows' titles, in the same order.
using TitlesByPID = std::map<std::int32_t, std::vector<std::string>>;

// What System Events shows of one process: its windows' frames and titles, in its order.
struct ShownWindows {
  std::vector<IntDict> frames;
  std::vector<std::string> titles;
  bool operator==(const ShownWindows&) const = default;
};
using ShownByPID = std::map<std::int32_t, ShownWindows>;

// Never listed, hidden or quit.
const std::set<std::string>& appBlacklistBundles();
const std::set<std::string>& appBlacklistNames();

// Regular applications with a name and a bundle, in the workspace's order,
// without windows and with their pid.
std::vector<AppInfo> getRunning();

// getRunning minus the excluded names, with their windows (one window listing).
std::vector<AppInfo> capture(const std::set<std::string>& exclusions);
// The same with a listing already read (`listed`; absent when it failed), so
// that a save lists the windows once for the apps and the browsers.
std::vector<AppInfo> capture(const std::set<std::string>& exclusions, const std::optional<ShownByPID>& listing,
                             bool listed = true);

// Whether System Events may read and move other applications' windows: it
// needs this app's accessibility permission, and without it the scripts'
// window steps fail inside their try blocks.
bool windowsAccessible();
// The System Settings pane where the user grants that permission.
const std::string& accessibilitySettingsURL();

// Runs the window-listing script: every window of every process with its
// frame and title; absent when the script fails.
std::optional<ShownByPID> readWindowListing();
WindowsByPID framesOf(const ShownByPID& shown);

// Runs the window-listing script; empty when it fails.
WindowsByPID getWindowsByPID();
// As getWindowsByPID, but absent when the script fails.
std::optional<WindowsByPID> readWindowsByPID();

// The windows of these processes alone, asked by pid in one script; absent
// when the script fails. A process that is gone has no entry.
std::optional<ShownByPID> readShownWindows(const std::vector<std::int32_t>& pids);
// Lines "pid||x||y||w||h||title" (the title may hold "||"; without it the
// title is ""); unreadable lines are skipped.
ShownByPID parseShownWindowLines(const std::string& output);

// Lines "pid||x||y||w||h"; unreadable lines are skipped.
WindowsByPID parseWindowLines(const std::string& output);

// Runs the window-title script; empty when it fails.
TitlesByPID getWindowTitlesByPID();
// Lines "pid||title" (the title may hold "||"); unreadable lines are skipped.
TitlesByPID parseTitleLines(const std::string& output);

// For each saved window, the number (from 1) of the shown window it goes to:
// first the shown window of the same title, then the shown windows left over
// in their order; 0 (not placed) for a saved window beyond them. Without
// saved titles that is the saved order.
std::vector<int> matchWindows(const std::vector<std::string>& savedTitles, const std::vector<std::string>& shownTitles);

// A window that did not take the frame its profile asked for: windows have
// minimum sizes, some a fixed size, and none is larger than its screen.
struct WindowMismatch {
  std::string app;
  int window = 0;     // its number in the process's window list, from 1
  std::string title;  // the saved title, "" when none was saved
  IntDict asked;
  std::optional<IntDict> got;  // absent when the window could not be read back
  bool operator==(const WindowMismatch&) const = default;
};

// Opens the applications that do not run (the stagger between two launches),
// shows those that do, waits until the started ones show their windows (at
// most the time limit), then places the windows that are not at their frames
// and places again those moved meanwhile; returns how many were started.
// `windowMismatches`, if given, receives the windows that ended up elsewhere.
int launch(const std::vector<AppInfo>& apps, double staggerDelay, const Shell::CancelCheck& shouldCancel = {},
           std::vector<WindowMismatch>* windowMismatches = nullptr);

void restoreWindows(const std::vector<AppInfo>& apps, const Shell::CancelCheck& shouldCancel = {});

// Places `app`'s windows on the process `pid` as `launch` does, once it shows
// them (waiting at most `limit` seconds; 0: as they are now). Without a pid
// the process is looked for among the running apps meanwhile. True when the
// windows already were at their frames and nothing was placed.
bool placeWindowsWhenShown(const AppInfo& app, std::optional<std::int32_t> pid, double limit,
                           const Shell::CancelCheck& shouldCancel = {});

// The System Events script that places `app`'s windows, the i-th saved one on
// window `targets[i]` (by default window i; 0 leaves it out); none without
// windows or without a bundle identifier or name to find the process by. As
// native window tools do, it sets the size, the position and the size again
// (a move keeps a window inside the screen it is on, so a large window is
// shrunk before it moves), then reads each frame back, one line per window.
// `windowMismatches`, if given, receives the windows that ended up elsewhere.
std::optional<std::string> windowRestoreScript(const AppInfo& app, const std::vector<int>& targets = {});

// How far, in points, a frame read back may lie from the asked one and still count as placed.
constexpr std::int64_t frameTolerance = 2;

// The frames the window script read back, by window number ("N||x||y||w||h" lines).
std::map<int, IntDict> parseFrameReadBack(const std::string& output);

// The saved windows of `app` (placed on `targets` as windowRestoreScript
// does) whose frame read back lies beyond the tolerance or was not read.
std::vector<WindowMismatch> frameMismatches(const AppInfo& app, const std::vector<int>& targets,
                                            const std::map<int, IntDict>& got);

// Runs the window script of `app` and compares what it read back; the log
// gets asked and got of every window. Empty when there is no script.
std::vector<WindowMismatch> placeWindowsOf(const AppInfo& app, const std::vector<int>& targets, double timeout,
                                           const Shell::CancelCheck& shouldCancel = {});

// The identity of the screen each window (System Events' frames: from the
// main screen's top left, downwards) lies on, by its centre, else by its top
// left: "" for a window on no screen of `layout` or on one without identity.
// Empty when no screen of `layout` has an identity.
std::vector<std::string> screensOfWindows(const std::vector<IntDict>& windows,
                                          const std::vector<Displays::Frame>& layout);
// Moves each window saved on a screen that is attached now at another place
// (`stored` is the layout at the save, `current` the one now, both with
// identities) by as much as its screen moved; the frames stay absolute, and a
// window whose screen is gone or unknown keeps its frame.
void followScreens(std::vector<AppInfo>& apps, const std::vector<Displays::Frame>& stored,
                   const std::vector<Displays::Frame>& current);

// Returns how many applications it asked System Events to hide.
int hideOthers(const std::vector<AppInfo>& keep);

// Returns how many applications accepted the quit request.
int quitOthers(const std::vector<AppInfo>& keep);

// Sleeps the calling thread on the platform clock in 0.1 s slices until
// `seconds` have passed; false as soon as `shouldCancel` answers true.
bool sleepInSlices(double seconds, const Shell::CancelCheck& shouldCancel = {});

// The longest pause between two application launches, whatever is configured.
constexpr double maxLaunchDelay = 60;

}  // namespace Apps
