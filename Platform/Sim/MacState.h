#pragma once

// The state of one simulated Mac, kept as mac.json in the sim root, and the one
// class that reads and changes it. The outside programs (osascript, defaults,
// open, ...), the kivora-sim tool and the app's sim services all go through
// MacState, so every change is a locked read-modify-write with an atomic
// replace of the file and concurrent processes lose nothing.
//
// Coordinates:
// - Screen frames are in global points with the origin at the bottom left of
//   the main screen (y grows upwards), as the platform's screen list reports them.
// - Window frames are in System Events' coordinates: left and top edge in points
//   from the top left of the main screen.
// - Desktop icon positions are the Finder's desktop positions (points from the
//   top left of the main screen).
//
// mac.json (every member may be missing; a missing member takes the default
// shown in the structs below):
//
// {
//   "macOS":     "26.0", the system version (network names hidden from tools from 15.0 and 15.6)
//   "screens":   [{"frame": {"x","y","w","h"}, "visibleFrame": {...}}],   main screen first
//   "desktops":  [{"picture": "/path/to/picture.jpg", "otherSpaces": [...], "currentSpace"}],
//                one per screen, in order
//   "installed": [{"name", "bundleID", "path", "policy", "windows": [...], "launchTime",
//                  "startWindows": [...], "reopensWindows", "savedWindows": [...], "restoresSession",
//                  "quitTime"}],
//   "running":   [{"name", "bundleID", "path", "pid", "policy", "hidden",
//                  "windows": [{"title", "x", "y", "w", "h", "visible", "mode", "tabs": [{"url", "title"}],
//                               "activeTab", "target", "otherSpace"}],
//                  "readyAt", "pendingWindows": [...], "quitsAt"}],
//   "frontmost": pid of the active application (0: none),
//   "nextPid":   the next process identifier handed out,
//   "finder":    {"icons": {"<desktop item name>": {"x", "y"}}, "showsAllFiles", "desktopView":
//                 {"iconSize", "arrangement"}},
//   "files":     {"hidden": ["/absolute/path", ...], "identities": {"/absolute/path": "device:inode"}},
//   "system":    {"dark", "volume": {"output", "input", "alert", "muted"}, "brightness", "doNotDisturb"},
//   "dock":      {"orientation", "tilesize", "autohide", "magnification"},
//   "shortcuts": [{"name", "action"}],
//   "defaults":  {"<domain>": {"<key>": <JSON value>}},
//   "wifi":      {"interfaces": [{"name", "power", "ssid"}], "knownNetworks": [...],
//                 "location", "locationRequests", "locationAsking"},
//   "network":   {"services": [{"name", "hardwarePort", "device", "type", "address", "enabled", "link"}]},
//   "launchd":   {"services": [{"domain", "label", "plist", "program": [...], "enabled", "runAtLoad", "pid"}],
//                 "backgroundItems": {"<label>": true|false}, "restartDelay", "restarting": [{"process": {...},
//                 "at"}]},
//   "automation": {"consent": {"<application>": "allowed"|"denied"|"notDetermined"}, "asking": [...],
//                   "timeout", "unlisted"},
//   "folders":   {"consent": {"Desktop"|"Downloads": "allowed"|"denied"|"notDetermined"}, "asking": [...],
//                 "timeout", "unlisted"},
//   "accessibility": {"trusted", "prompts", "asking"},
//   "notificationAuthorization", "notificationAsking",
//   "notifications": [{"title", "subtitle", "body", "banner", "silenced"}], "scriptNotificationsAllowed",
//   "opened":    ["url or path handed to the default handler", ...],
//   "urlSchemes": {"<scheme>": "<bundle id of the app that declares it>"},
//   "kinder":    {"anyWindowFrame", "liveRunningList", "writableDownloads"},
//   "faults":    {"finderDrift": {"points", "items", "remaining"}, "finderRefusesMoves",
//                 "ignoresQuit": [bundle ids], "scriptingDenied": [application names],
//                 "wifiPowerFails", "slowTools": {"<tool>": seconds}, "eventLatency": milliseconds,
//                 "hung": [application names], "accessibilityWait", "waitScale"},
//   "statistics": {"appleEvents": {"<application>": count}, "scripts": count,
//                  "recentScripts": [{"script", "appleEvents": {"<application>": count}}],
//                  "waited": {"<application>": seconds}}
// }
//
// Meanings that the members' names do not carry:
// - Time: the sim's clock is the wall clock, or the number of seconds in the
//   root's "clock" file while there is one (SimClock writes it, so the sim
//   keeps an app's virtual time). Every read and change first lets what is due
//   happen (Mac::catchUp).
// - Launching: an installed app draws nothing for "launchTime" seconds after
//   it started; until "readyAt" its windows wait in "pendingWindows". It then
//   shows its "startWindows" (a start window, an open panel) in front of the
//   windows it opens: the "savedWindows" it had when it last quit if it
//   "reopensWindows", else "windows". An Apple event sent to the app itself
//   waits for the launch to finish; System Events lists what is drawn.
// - Browsers that "restoresSession" reopen the "savedWindows" of their last quit
//   and open the addresses they were started with in a new window in front.
// - Quitting: a polite quit ends the process "quitTime" seconds later ("quitsAt");
//   until then it runs and is listed, and it keeps its windows for the next launch.
// - "otherSpace": the window is on another Space; System Events does not list it.
// - Spaces: each screen's desktop has one or more Spaces (Mission Control's
//   desktops), each with its own picture. "picture" is what the current Space
//   shows; "otherSpaces" are the pictures of the others in their order, and
//   "currentSpace" (from 0) is where the current one sits among them all.
//   System Events' `picture of desktop` and the workspace's per-screen calls
//   read and set the current Space's picture only. The Dock's view of it, the
//   preference "SpacesDisplayConfiguration" of "com.apple.spaces", is derived
//   from the desktops whenever `defaults` reads it (Mac::publishSpaces).
// - Window frames set through System Events follow the window server's rules
//   (Mac::resizeWindow, Mac::moveWindow): "minW"/"minH" are a window's minimum
//   size, "fixedSize" one that cannot be resized; no window is larger than its
//   screen's visible frame, and a move keeps it inside the screen it lands on.
//   "kinder.anyWindowFrame" lets windows take any frame, as the sim once did.
// - The workspace's running list (and whether a process there has ended)
//   follows the main run loop: a background thread reads the list as the loop
//   took it at its last turn. "kinder.liveRunningList" shows every thread the
//   list as it is. The process table (hasEnded, processesOf) is live.
// - Window stacking follows from the lists: a process's first window is its front
//   one (System Events' window 1), the frontmost app's windows are in front of all
//   others, and behind them an app started later lies in front of one started earlier.
// - Browser windows are the windows of the browser's running process; "tabs" and
//   "activeTab" (1-based) are set for them. "mode" is "normal" or "incognito"
//   where the browser's scripting has that property, "" where it has none (Safari).
// - The Finder's windows are the windows of the running Finder process
//   ("com.apple.finder"); "target" is the folder one shows. "visible" is the
//   Finder window's own visible property; it does not take a window off the
//   System Events list.
// - "policy" is "regular" (Dock icon), "accessory" or "prohibited" (background only).
// - The Finder shows the real entries of $HOME/Desktop except dot files and,
//   unless "showsAllFiles", the entries whose path is in "files.hidden". An item
//   without a stored icon position sits at its default place (defaultIconPosition).
// - "showsAllFiles" and "dock" are what the running Finder and Dock use: they are
//   read from the preference domains "com.apple.finder" (AppleShowAllFiles) and
//   "com.apple.dock" when those processes restart (killall).
// - "desktopView.arrangement" is the Finder's four-character code ("narr", "grda",
//   "nama", "mdta", "cdta", "siza", "kina", "laba"). Under a Sort By arrangement
//   (all but "narr" and "grda") every shown icon sits at the slot of its rank by
//   name (the sim sorts every kind by name) and stored positions are not used.
//   Icons stay within the screens: a stored position outside all of them is
//   shown on the main screen (a removed screen's icons move there).
// - "defaults" values keep their preference types as JSON types: booleans, integers,
//   floating-point numbers, strings, arrays and objects.
// - "shortcuts[].action" is what running the shortcut does: "dnd-on", "dnd-off" or
//   "" (runs, changes nothing).
// - "network.services[].type" is "Ethernet" or "IEEE80211" (Wi-Fi); "link" is the
//   cable's link state of an Ethernet service. A Wi-Fi service's device names its
//   Wi-Fi interface.
// - "wifi.location" is the app's location permission: "notDetermined", "restricted",
//   "denied", "authorizedAlways" or "authorizedWhenInUse" (anything else counts as
//   "notDetermined"). Without one of the two authorised states the platform hides
//   network names from the app: the interface's SSID and the remembered networks'
//   names are absent (the tools still print them). "locationRequests" counts the
//   permission dialogs the app raised; only a request while "notDetermined" raises
//   one, and only while no dialog is up ("locationAsking"); the user answers it
//   with kivora-sim.
// - "accessibility.trusted": the app is trusted for accessibility; only then does
//   its global key monitor receive the key presses sent through the inbox.
//   "prompts" counts the system prompts offered (a trust check with the prompt
//   option while not trusted).
// - "launchd.services" are the loaded jobs; "domain" is "gui/<uid>". A job with
//   "runAtLoad" starts its program (a background process named after the
//   executable, its "pid") when it is loaded; booting it out ends that process.
// - killall ends the Finder and the Dock; launchd brings each back (a new pid,
//   preferences read anew) "restartDelay" seconds later. Until then they are
//   in "restarting" and Apple events to them fail (-600). The Finder comes
//   back without the windows it had open.
// - "automation.consent" is the user's answer to "Kivora wants to control APP"
//   (an application missing from the map takes "unlisted": "allowed" unless set,
//   the kinder Mac of older states; the demo Mac, as a new user's, has
//   "notDetermined"). A script's first event to an app whose consent is
//   "notDetermined" raises the dialog (the app joins "asking") and waits for the
//   answer, given with kivora-sim, at most "timeout" seconds of real time (what
//   osascript's Apple-event timeout is, 120 s on a Mac); then it goes on, fails
//   with -1743 (denied) or with -1712 (no answer).
// - Nothing granted yet (the demo Mac): "folders" is the consent to the app's own
//   listing and reading of ~/Desktop and ~/Downloads. The first access while
//   "notDetermined" raises the prompt (the folder joins "asking") and waits for
//   the answer; refused, it fails with EPERM ("Operation not permitted"), which
//   is no empty folder. "notificationAuthorization" is the app's notification
//   permission; a request while "notDetermined" raises its prompt
//   ("notificationAsking") and the handler gets the answer. A trust check with
//   the prompt option while not trusted puts up the accessibility request
//   ("accessibility.asking"), which the user answers in System Settings.
//   Platform/Sim/Prompts.h lists every prompt that is up and answers it.
// - "launchd.backgroundItems": on macOS 13 and later the first load of an agent
//   posts "Background Items Added" and adds its switch, on; turned off
//   (kivora-sim login-item LABEL off) the job is reported disabled and never runs.
// - Faults: "finderDrift" puts each desktop-position move "points" away from its
//   target in x and y, for the named "items" (empty: every item), for "remaining"
//   moves (negative: every move); "finderRefusesMoves" makes the Finder refuse every
//   move with an error; an application whose bundle id is in "ignoresQuit" ignores quit
//   requests (AppleScript quit and the workspace's terminate; killall still ends it);
//   an application named in "scriptingDenied" refuses Apple events (error -1743);
//   "wifiPowerFails" makes every Wi-Fi power change fail; a tool named in
//   "slowTools" sleeps that many seconds before it answers; "eventLatency" is what each
//   Apple event a script waits for costs in real time, as a round trip between
//   processes does on a Mac. An application named in "hung" answers no Apple
//   event: the script waits for the reply until its timeout (`with timeout of
//   N seconds`, else "automation.timeout") and gets -1712; an accessibility
//   call to it through System Events (its windows) waits "accessibilityWait"
//   seconds, or times out first, and fails. A launching app answers its first
//   Apple event once it has finished launching ("readyAt"), or the event
//   times out. These waits take "waitScale" real seconds each and are added
//   in full to "statistics.waited", under the app waited for.
// - Do Not Disturb (a Focus, "system.doNotDisturb") silences banners: a
//   notification delivered while it is on goes to the Notification Center's
//   list ("notifications") with "silenced" and no banner.
// - "statistics": the Apple events osascript's scripts sent, by receiving application,
//   and the number of scripts run; "recentScripts" are the last scripts (at most
//   Statistics::recentLimit, oldest first), each with its first two lines and its events.
// - "urlSchemes" is what the system knows of the schemes apps declare in their
//   bundles. `open` hands a URL of such a scheme to its app as the "url" event
//   of the inbox ({"event": "url", "url", "bundleID"}); the running app's sim
//   services pass it on. The sim cannot start that app, so an app that does not
//   run misses the URL. A URL of a scheme neither the system (http, https, file,
//   mailto, x-apple.systempreferences) nor an app takes makes `open` fail.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

inline constexpr const char* finderBundleID = "com.apple.finder";

struct Frame {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Frame&) const = default;
};

struct Screen {
  Frame frame;
  Frame visibleFrame;
  std::uint32_t displayID = 0;  // CGDirectDisplayID; 0 where an old mac.json has none
  std::string uuid{};           // the display's UUID, kept across reconnections
  std::string name{};           // its localized name
  bool operator==(const Screen&) const = default;
};

// One screen's desktop: its Spaces, each with a picture (see "Spaces" above).
struct Desktop {
  std::string picture;                     // the current Space's
  std::vector<std::string> otherSpaces{};  // the other Spaces' pictures, in order
  std::size_t currentSpace = 0;            // the current Space's place among all, from 0
  bool operator==(const Desktop&) const = default;

  std::size_t spaceCount() const { return otherSpaces.size() + 1; }
  // Every Space's picture in Mission Control's order.
  std::vector<std::string> spacePictures() const;
  // A new Space at the end, showing `picture`, as Mission Control's + adds one.
  void addSpace(const std::string& spacePicture);
  // Makes Space `index` (from 0) the current one; false for an unknown index.
  bool switchToSpace(std::size_t index);
};

struct Tab {
  std::string url;
  std::string title;
  bool operator==(const Tab&) const = default;
};

struct Window {
  std::string title;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = true;
  std::string mode;         // browsers: "normal", "incognito"; "" without the property
  std::vector<Tab> tabs;    // browsers only
  int activeTab = 0;        // 1-based; 0 when there are no tabs
  std::string target;       // Finder windows: the folder shown
  bool otherSpace = false;  // on another Space: System Events does not list it
  int minW = 0, minH = 0;   // the smallest size the window takes
  bool fixedSize = false;   // it cannot be resized at all
  bool operator==(const Window&) const = default;
};

struct InstalledApp {
  std::string name;
  std::string bundleID;
  std::string path;  // the bundle's path, "/Applications/Safari.app"
  std::string policy = "regular";
  std::vector<Window> windows;       // opened at launch (browsers get their tabs on top)
  double launchTime = 0;             // seconds from start to the first window
  std::vector<Window> startWindows;  // shown in front at launch: a start window, an open panel
  bool reopensWindows = false;       // opens savedWindows instead of windows
  std::vector<Window> savedWindows;  // the windows at the last quit
  bool restoresSession = false;      // browsers: reopen savedWindows besides the addresses opened
  double quitTime = 0.2;             // seconds from a quit request to the end of the process
  bool operator==(const InstalledApp&) const = default;
};

struct RunningApp {
  std::string name;
  std::string bundleID;  // "" when the application has none
  std::string path;      // "" when it has no bundle
  std::int32_t pid = 0;
  std::string policy = "regular";
  bool hidden = false;
  std::vector<Window> windows;
  double readyAt = 0;                  // sim time of the first windows; 0 once drawn
  std::vector<Window> pendingWindows;  // shown at readyAt
  double quitsAt = 0;                  // sim time the process ends after a quit request; 0: not quitting
  bool launching() const { return readyAt > 0; }
  // The windows it has or, while launching, will show.
  std::vector<Window>& eventualWindows() { return launching() ? pendingWindows : windows; }
  bool operator==(const RunningApp&) const = default;
};

struct IconPosition {
  int x = 0, y = 0;
  bool operator==(const IconPosition&) const = default;
};

struct DesktopView {
  int iconSize = 64;
  std::string arrangement = "narr";
  bool operator==(const DesktopView&) const = default;
};

struct Finder {
  std::map<std::string, IconPosition> icons;  // by desktop item name
  bool showsAllFiles = false;
  DesktopView desktopView;
  bool operator==(const Finder&) const = default;
};

struct Files {
  std::vector<std::string> hidden;  // absolute paths carrying the hidden flag
  // The file each of them was when flagged ("device:inode"): the flag is the
  // file's, so it follows a rename and is not a new file's at the old path.
  // A path without an entry (an older mac.json) is flagged by path alone.
  std::map<std::string, std::string> identities;
  bool operator==(const Files&) const = default;
};

struct Volume {
  int output = 50;
  int input = 75;
  int alert = 100;
  bool muted = false;
  bool operator==(const Volume&) const = default;
};

struct System {
  bool dark = false;
  Volume volume;
  double brightness = 0.75;
  bool doNotDisturb = false;
  bool operator==(const System&) const = default;
};

struct Dock {
  std::string orientation = "bottom";
  int tilesize = 48;
  bool autohide = false;
  bool magnification = false;
  bool operator==(const Dock&) const = default;
};

struct Shortcut {
  std::string name;
  std::string action;  // "dnd-on", "dnd-off", ""
  bool operator==(const Shortcut&) const = default;
};

struct WiFiInterface {
  std::string name = "en0";
  bool power = true;
  std::string ssid;  // the network it is joined to (kept while off: it rejoins on power on)
  bool operator==(const WiFiInterface&) const = default;
};

struct WiFi {
  std::vector<WiFiInterface> interfaces;
  std::vector<std::string> knownNetworks;
  std::string location = "authorizedWhenInUse";
  int locationRequests = 0;
  bool locationAsking = false;  // the permission dialog is up, waiting for the user
  bool operator==(const WiFi&) const = default;
};

struct Accessibility {
  bool trusted = true;
  int prompts = 0;
  bool asking = false;  // the system's request is up, waiting for the user
  bool operator==(const Accessibility&) const = default;
};

struct NetworkService {
  std::string name;               // "Ethernet", "Wi-Fi", "iPhone USB"
  std::string hardwarePort;       // the port's name in the hardware listing ("" = name)
  std::string device;             // "en5"
  std::string type = "Ethernet";  // "Ethernet" or "IEEE80211"
  std::string address;            // the hardware address, "aa:bb:cc:dd:ee:ff"
  bool enabled = true;
  bool link = false;
  bool operator==(const NetworkService&) const = default;
};

struct Network {
  std::vector<NetworkService> services;
  bool operator==(const Network&) const = default;
};

struct LaunchdService {
  std::string domain;  // "gui/501"
  std::string label;
  std::string plist;                 // the file it was loaded from
  std::vector<std::string> program;  // ProgramArguments
  bool enabled = true;
  bool runAtLoad = false;
  std::int32_t pid = 0;  // of its running program; 0: not running
  bool operator==(const LaunchdService&) const = default;
};

// A Finder or Dock that launchd brings back at `at` (sim seconds).
struct Restart {
  RunningApp process;
  double at = 0;
  bool operator==(const Restart&) const = default;
};

struct Launchd {
  std::vector<LaunchdService> services;
  // Login Items' "Allow in the Background" switch, by job label, for every
  // agent the system has seen (macOS 13 and later): off, it never runs.
  std::map<std::string, bool> backgroundItems;
  double restartDelay = 2;  // seconds from killall until the Finder or Dock is back (1 to 3 on a Mac)
  std::vector<Restart> restarting;
  bool operator==(const Launchd&) const = default;
};

// Consent to send Apple events to other applications (Automation).
struct AppleEventConsent {
  std::map<std::string, std::string> consent;  // application -> "allowed", "denied", "notDetermined"
  std::vector<std::string> asking;             // applications whose dialog is up
  double timeout = 120;                        // seconds a script waits for an answer
  std::string unlisted = "allowed";            // the answer for an application missing from `consent`
  bool operator==(const AppleEventConsent&) const = default;
};

// Consent to the app's own access to the protected folders of the home
// ("Desktop", "Downloads"); the listing or read waits while the prompt is up.
struct FolderConsent {
  std::map<std::string, std::string> consent;  // folder -> "allowed", "denied", "notDetermined"
  std::vector<std::string> asking;             // folders whose prompt is up
  double timeout = 120;                        // seconds an access waits for an answer
  std::string unlisted = "allowed";            // the answer for a folder missing from `consent`
  bool operator==(const FolderConsent&) const = default;
};

struct Notification {
  std::string title;
  std::string subtitle;
  std::string body;
  std::string banner = {};  // what the banner shows of the body: long bodies are cut
  bool silenced = false;    // delivered under Do Not Disturb: in the list, no banner
  bool operator==(const Notification&) const = default;
};

struct FinderDrift {
  int points = 0;
  std::vector<std::string> items;  // empty: every item
  int remaining = -1;              // moves that still drift; negative: every move
  bool operator==(const FinderDrift&) const = default;
};

struct Faults {
  FinderDrift finderDrift;
  bool finderRefusesMoves = false;
  std::vector<std::string> ignoresQuit;      // bundle identifiers
  std::vector<std::string> scriptingDenied;  // application names
  bool wifiPowerFails = false;
  std::map<std::string, double> slowTools;  // tool name -> seconds
  double eventLatency = 0;                  // milliseconds per Apple event
  std::vector<std::string> hung;            // application names: they answer nothing
  double accessibilityWait = 6;             // seconds an accessibility call to a hung app waits
  // Real seconds per second of the waits for hung and launching apps (1 as on
  // a Mac; tests make it small). What the waits cost is counted in full.
  double waitScale = 1;
  bool operator==(const Faults&) const = default;
};

// The older, kinder behaviour of the simulated Mac, one switch each, for the
// tests that are about something else.
struct Kinder {
  bool anyWindowFrame = false;     // windows take any position and size
  bool liveRunningList = false;    // background threads see the running list as it is now
  bool writableDownloads = false;  // writes into ~/Downloads need no consent
  bool operator==(const Kinder&) const = default;
};

struct ScriptEvents {
  std::string script;                               // its first two lines, shortened
  std::map<std::string, std::int64_t> appleEvents;  // application -> events received
  bool operator==(const ScriptEvents&) const = default;
};

struct Statistics {
  static constexpr std::size_t recentLimit = 50;
  std::map<std::string, std::int64_t> appleEvents;  // application -> events received
  std::int64_t scripts = 0;
  std::vector<ScriptEvents> recentScripts;
  std::map<std::string, double> waited;  // application -> seconds scripts waited for its replies
  bool operator==(const Statistics&) const = default;
};

// One entry of the Finder's desktop: a real entry of the desktop folder.
struct DesktopItem {
  std::string name;
  std::string path;
  bool isFolder = false;
  bool hidden = false;
  IconPosition position;  // stored, or the default place
};

// When a Mac value was read, in sim seconds; not part of the state.
struct Moment {
  double seconds = 0;
  bool operator==(const Moment&) const { return true; }
};

// The whole machine, as a value. The helpers below are the rules the outside
// programs and the services share; they never touch files except where noted.
struct Mac {
  std::string macOS = "26.0";
  std::vector<Screen> screens;
  std::vector<Screen> unpluggedScreens;  // the monitors unplugged, oldest first
  std::vector<Desktop> desktops;
  std::vector<InstalledApp> installed;
  std::vector<RunningApp> running;
  std::int32_t frontmost = 0;
  std::int32_t nextPid = 400;
  Finder finder;
  Files files;
  System system;
  Dock dock;
  std::vector<Shortcut> shortcuts;
  std::map<std::string, nlohmann::json> defaults;  // domain -> object of key -> value
  WiFi wifi;
  Network network;
  Launchd launchd;
  Accessibility accessibility;
  AppleEventConsent automation;
  FolderConsent folders;
  // The app's own notification permission: "notDetermined", "allowed" or "denied".
  std::string notificationAuthorization = "allowed";
  bool notificationAsking = false;  // its prompt is up
  std::vector<Notification> notifications;
  // Notifications from scripts (osascript's display notification) have a
  // permission of their own; without it nothing shows and the script still succeeds.
  bool scriptNotificationsAllowed = false;
  std::vector<std::string> opened;
  std::map<std::string, std::string> urlSchemes;  // lower-case scheme -> bundle id
  Faults faults;
  Kinder kinder;
  Moment now;
  Statistics statistics;

  bool operator==(const Mac&) const = default;

  // Lets what is due by `now` happen: launching apps draw their windows,
  // quitting ones end.
  void catchUp();
  // An Apple event to a launching app waits until it is ready.
  void finishLaunch(RunningApp& app);

  // --- Applications ---
  static bool isBrowser(const std::string& bundleID);    // Safari, Chrome, Edge
  static bool restoresSession(const InstalledApp& app);  // a browser set to restore its last session
  RunningApp* runningByPid(std::int32_t pid);
  const RunningApp* runningByPid(std::int32_t pid) const;
  RunningApp* runningByName(const std::string& name);  // the first process of that name
  const RunningApp* runningByName(const std::string& name) const;
  RunningApp* runningByBundleID(const std::string& bundleID);
  const RunningApp* runningByBundleID(const std::string& bundleID) const;
  const InstalledApp* installedByBundleID(const std::string& bundleID) const;
  // By name ("Safari", "Safari.app") or by bundle path.
  const InstalledApp* installedByNameOrPath(const std::string& nameOrPath) const;
  // Starts the application (a fresh process with its launch windows) or, when it
  // runs, unhides it; either way it becomes frontmost. A browser opens `urls` as
  // the tabs of one new window (or of its front window when it runs already).
  RunningApp& launch(const InstalledApp& app, const std::vector<std::string>& urls = {});
  // A polite quit request (AppleScript quit, the workspace's terminate): false when
  // the application ignores it (fault) or does not run. The process ends after
  // its quit time.
  bool quit(std::int32_t pid);
  // Ends the process whatever it wants (killall). Finder and Dock come back at
  // once with a new pid and re-read their preferences.
  void kill(std::int32_t pid);
  // The process ends: an app that reopens its windows remembers them.
  void removeProcess(std::int32_t pid);
  // Hands a URL or file path to its default handler: web addresses open in the
  // default browser (Safari); everything is recorded in `opened`.
  void openURL(const std::string& url);
  // The bundle id of the app that declares the URL's scheme, if any.
  std::optional<std::string> urlSchemeHandler(const std::string& url) const;
  // Whether some app takes the URL: the system's own schemes (web, file, mail,
  // System Settings) or one an app declares.
  bool hasURLHandler(const std::string& url) const;
  bool ignoresQuit(const std::string& bundleID) const;
  bool scriptingDenied(const std::string& appName) const;
  // "allowed", "denied" or "notDetermined"; an application never asked about
  // takes automation.unlisted.
  std::string appleEventConsent(const std::string& appName) const;
  // The same for a protected folder of the home ("Desktop", "Downloads").
  std::string folderConsent(const std::string& folder) const;
  // Login Items' switch for the job: on unless the user turned it off.
  bool backgroundItemAllowed(const std::string& label) const;
  // The Finder or Dock of that name is gone until launchd brings it back.
  bool restarting(const std::string& appName) const;
  // Starts a loaded job's program (RunAtLoad) as a background process.
  void startJob(LaunchdService& job);
  // Ends the job's program, if it runs.
  void stopJob(LaunchdService& job);

  // --- Screens ---
  // Plugs in a screen at `frame` (below a 25-point menu bar of its own) with a
  // desktop showing the main desktop's picture. A monitor of the size of one
  // unplugged before is that one again, with its identity.
  void addScreen(const Frame& frame);
  // Unplugs screen `index` (0: the main one) with its desktop; the next screen
  // becomes the main one when the main one goes, and the arrangement is
  // re-based on it. False for the last screen or an unknown index.
  bool removeScreen(std::size_t index);
  // Puts a screen other than the main one (which is the arrangement's origin)
  // at x, y. False for the main screen or an unknown index.
  bool moveScreen(std::size_t index, double x, double y);

  // --- Window server ---
  // The visible frame (without menu bar and Dock) of the screen the point lies
  // on, in System Events' coordinates (from the main screen's top left,
  // downwards); the main screen's when it lies on none.
  Frame visibleFrameAt(double x, double y) const;
  // A size as the window server gives it: never below the window's minimum,
  // never beyond its screen's visible frame, unchanged for a fixed-size window.
  void resizeWindow(Window& window, int w, int h) const;
  // A move as the window server makes it: the window lands on the screen of
  // its new top left, shrunk first to that screen's visible frame, and stays
  // inside it (below the menu bar, above the Dock).
  void moveWindow(Window& window, int x, int y) const;

  // --- Spaces ---
  // Writes the Dock's record of the Spaces into the "com.apple.spaces" domain:
  // "SpacesDisplayConfiguration" > "Management Data" > "Monitors", one per screen
  // with its "Display Identifier" ("Main" for the main screen, else the screen's
  // UUID), its "Spaces" and its "Current Space" ({"ManagedSpaceID", "id64",
  // "type": 0, "uuid"}; the main screen's first Space, the original desktop, has
  // the uuid ""). Space ids are numbered in order over all screens.
  void publishSpaces();

  // --- Finder and desktop ---
  // The desktop folder of the user running this process: $HOME/Desktop.
  static std::string defaultDesktopFolder();
  // The real entries of `desktopFolder` the Finder shows, sorted by name.
  std::vector<DesktopItem> desktopItems(const std::string& desktopFolder) const;
  IconPosition iconPosition(const std::string& desktopFolder, const std::string& name) const;
  // Where the Finder puts an item that has no stored position: a column grid
  // from the top right of the main screen, by the item's rank by name among all
  // the desktop's entries (placed and hidden ones included).
  IconPosition defaultIconPosition(int rank) const;
  // The slot of that rank in a column grid of that spacing from the top right.
  IconPosition sortedSlot(int rank, int spacing) const;
  // Moves an icon as the Finder does, with the drift fault applied; false when
  // the Finder refuses the move (fault). Under a Sort By arrangement the icon
  // keeps its sorted place (the move is accepted and does nothing); with snap
  // to grid it lands on the nearest grid point; it never leaves the screens.
  bool moveIcon(const std::string& name, int x, int y);
  // Where an icon put at (x, y) ends up under the arrangement, without faults.
  void putIcon(const std::string& name, int x, int y);
  // A Sort By arrangement (by name, kind, date, size, tag): places are the Finder's.
  bool sortsIcons() const;
  // Stacks are on for the desktop (View › Use Stacks, the preference
  // DesktopViewSettings.GroupBy of com.apple.finder other than "None"): the
  // Finder groups the icons, and a move is accepted and changes nothing.
  bool usesStacks() const;
  // The spacing of the Finder's grid for the icon size.
  int gridSpacing() const;
  IconPosition snappedToGrid(IconPosition at) const;
  // Inside one of the screens, else pulled onto the main screen.
  IconPosition onScreen(IconPosition at) const;
  // A new icon size or arrangement, as the Finder applies it: sorting lays the
  // icons out anew, snap to grid moves each onto the grid, and leaving a sort
  // keeps the icons where the sort had put them.
  void setDesktopView(const std::string& desktopFolder, const DesktopView& view);
  // The hidden flag of the file now at `path` (see Files).
  bool isHidden(const std::string& path) const;
  void setHidden(const std::string& path, bool hidden);
  // The names in `desktopFolder` whose files carry the hidden flag, sorted.
  std::vector<std::string> hiddenDesktopNames(const std::string& desktopFolder) const;
  // The Finder and Dock re-read their preferences (what a restart does).
  void reloadFinderPreferences();
  void reloadDockPreferences();

  // --- Preferences (defaults) ---
  const nlohmann::json* preference(const std::string& domain, const std::string& key) const;
  void setPreference(const std::string& domain, const std::string& key, nlohmann::json value);
  bool deletePreference(const std::string& domain, const std::string& key);
  // The value as `defaults read` prints it (booleans as 1/0, arrays and
  // dictionaries in the old property-list syntax).
  static std::string formatPreference(const nlohmann::json& value);

  // --- Wi-Fi and network ---
  WiFiInterface* wifiInterface(const std::string& name);
  const WiFiInterface* wifiInterface(const std::string& name) const;
  // The network the interface is on: empty when off or not joined.
  std::string joinedSSID(const std::string& name) const;
  // False (and no change) when the power fault is set or there is no such interface.
  bool setWiFiPower(const std::string& name, bool on);
  // Joins a network on the interface (powered on), remembering it as known.
  void joinNetwork(const std::string& interfaceName, const std::string& ssid);
  NetworkService* service(const std::string& device);
  const NetworkService* service(const std::string& device) const;
  // True when an enabled Ethernet service (not a phone or tablet) has link.
  bool cableConnected() const;
  // The app may see network names (wifi.location is an authorised state).
  bool locationAllowed() const;
  // The system is `major.minor` or newer.
  bool atLeastMacOS(int major, int minor) const;
  // From 15.0 networksetup never names the joined network; from 15.6
  // ipconfig's summary shows it as <redacted>.
  bool networksetupHidesNetwork() const { return atLeastMacOS(15, 0); }
  bool ipconfigHidesNetwork() const { return atLeastMacOS(15, 6); }

  // --- Standard additions, shortcuts, tools ---
  void deliverNotification(const std::string& title, const std::string& subtitle, const std::string& body);
  // A banner shows this many characters of a body, then an ellipsis.
  static constexpr std::size_t bannerLength = 110;
  const Shortcut* shortcut(const std::string& name) const;
  // Runs a shortcut's action; false when there is no shortcut of that name.
  bool runShortcut(const std::string& name);
  double toolDelay(const std::string& tool) const;  // seconds; 0 without the fault
  // Adds one script's Apple events, by application, to the statistics.
  void countScript(const std::string& script, const std::map<std::string, std::int64_t>& appleEvents);
};

void to_json(nlohmann::json& out, const Mac& mac);
void from_json(const nlohmann::json& in, Mac& mac);

// mac.json cannot be read (not JSON, or a member of the wrong type), or written.
class MacStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The owner of mac.json in one sim root. Cheap to construct; holds no open files
// between calls. Safe to use from several threads and processes at once.
class MacState {
 public:
  // $KIVORA_SIM_ROOT, else $HOME/.kivora-sim.
  static std::string defaultRoot();

  explicit MacState(std::string root = defaultRoot());

  const std::string& root() const { return root_; }
  std::string statePath() const;  // root/mac.json
  std::string lockPath() const;   // root/mac.lock
  std::string inboxPath() const;  // root/inbox.jsonl

  bool exists() const;
  // The sim's time: the root's clock file while there is one, else the wall clock.
  double now() const;
  std::string clockPath() const;  // root/clock
  void setClock(double seconds) const;
  // A snapshot (under a shared lock). A missing file reads as a blank Mac
  // (`Mac{}`); a broken one throws MacStateError.
  Mac read() const;
  // Replaces the whole state (under the exclusive lock); creates the root.
  void write(const Mac& mac) const;

  // Read-modify-write under the exclusive lock; the new state replaces mac.json
  // atomically when `fn` returns. If `fn` throws, nothing is written and the
  // exception passes on. Returns what `fn` returns.
  template <class Fn>
  auto change(Fn&& fn) const -> std::invoke_result_t<Fn&, Mac&> {
    using Result = std::invoke_result_t<Fn&, Mac&>;
    if constexpr (std::is_void_v<Result>) {
      changeWith([&](Mac& mac) { fn(mac); });
    } else {
      std::optional<Result> result;
      changeWith([&](Mac& mac) { result.emplace(fn(mac)); });
      return std::move(*result);
    }
  }

  // The inbox: one JSON object per line, appended under the lock, for a running
  // app's sim backend to pick up ({"event": "wake"}, {"event": "key", ...}).
  // A change or write that alters the screens posts {"event": "screens"} itself,
  // whoever made it, as the window server tells every app.
  void post(const nlohmann::json& event) const;
  // The events after byte `offset` of the inbox; moves `offset` past the last
  // complete line. Unreadable lines are skipped.
  std::vector<nlohmann::json> eventsSince(std::uint64_t& offset) const;

 private:
  void changeWith(const std::function<void(Mac&)>& fn) const;
  // Appends to the inbox; the caller holds the exclusive lock.
  void append(const nlohmann::json& event) const;
  std::string root_;
};

}  // namespace sim
