#include "Platform/Sim/ScriptModel.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim {

using applescript::applicationError;
using applescript::CommandCall;
using applescript::Constant;
using applescript::List;
using applescript::ObjectPtr;
using applescript::Record;
using applescript::ScriptError;
using applescript::Value;
namespace ErrorNumber = applescript::ErrorNumber;

namespace {

constexpr const char* finderName = "Finder";
constexpr const char* systemEventsName = "System Events";
constexpr const char* safariName = "Safari";

struct Browser {
  const char* name;
  const char* bundleID;
};
constexpr Browser browsers[] = {{"Safari", "com.apple.Safari"},
                                {"Google Chrome", "com.google.Chrome"},
                                {"Microsoft Edge", "com.microsoft.edgemac"}};

const Browser* browserNamed(const std::string& name) {
  for (const Browser& browser : browsers) {
    if (name == browser.name) return &browser;
  }
  return nullptr;
}

std::string bundleIDOf(const std::string& browserName) {
  const Browser* browser = browserNamed(browserName);
  return browser ? browser->bundleID : "";
}

struct Arrangement {
  const char* code;
  const char* name;
};
constexpr Arrangement arrangements[] = {{"narr", "not arranged"},
                                        {"grda", "snap to grid"},
                                        {"nama", "arranged by name"},
                                        {"mdta", "arranged by modification date"},
                                        {"cdta", "arranged by creation date"},
                                        {"siza", "arranged by size"},
                                        {"kina", "arranged by kind"},
                                        {"laba", "arranged by label"}};

Value arrangementConstant(const std::string& code) {
  for (const Arrangement& arrangement : arrangements) {
    if (code == arrangement.code) return Constant{code, arrangement.name};
  }
  return Constant{code, ""};
}

bool isArrangementCode(const std::string& code) {
  return std::any_of(std::begin(arrangements), std::end(arrangements),
                     [&](const Arrangement& arrangement) { return code == arrangement.code; });
}

// {x, y} and {left, top, right, bottom}: lists of whole numbers of a fixed length.
std::optional<std::vector<int>> integers(const Value& value, std::size_t count) {
  if (!value.is(Value::Kind::list) || value.list().size() != count) return std::nullopt;
  std::vector<int> numbers;
  for (const Value& item : value.list()) {
    if (!item.isNumber()) return std::nullopt;
    numbers.push_back(static_cast<int>(applescript::asInteger(item)));
  }
  return numbers;
}

Value point(int x, int y) { return List{Value(x), Value(y)}; }
Value bounds(const Window& window) {
  return List{Value(window.x), Value(window.y), Value(window.x + window.w), Value(window.y + window.h)};
}

bool setBounds(Window& window, const Value& value) {
  const auto edges = integers(value, 4);
  if (!edges) return false;
  window.x = (*edges)[0];
  window.y = (*edges)[1];
  window.w = (*edges)[2] - (*edges)[0];
  window.h = (*edges)[3] - (*edges)[1];
  return true;
}

std::string pathOf(const Value& value) {
  if (value.is(Value::Kind::file)) return value.file().posixPath;
  return applescript::asText(value);
}

}  // namespace

struct ScriptModel::Ref final : applescript::Object {
  enum class Kind {
    application,
    desktop,
    desktopWindow,
    iconViewOptions,
    desktopItem,
    finderWindow,  // Finder
    process,
    processWindow,
    systemDesktop,
    appearance,  // System Events
    browserWindow,
    browserTab,  // browsers
  };

  Ref(Kind k, std::string applicationName) : kind(k), app(std::move(applicationName)) {}

  Kind kind;
  std::string app;
  std::string name;  // the desktop item's or the process's name
  std::int32_t pid = 0;
  int index = 0;     // 1-based: the window, the desktop
  int tabIndex = 0;  // 1-based

  std::string application() const override { return app; }
  bool isApplication() const override { return kind == Kind::application; }

  std::string describe() const override {
    const std::string quotedName = applescript::formatAsSource(Value(name));
    const std::string windowText = "window " + std::to_string(index);
    switch (kind) {
      case Kind::application: return "application " + applescript::formatAsSource(Value(app));
      case Kind::desktop: return "desktop";
      case Kind::desktopWindow: return "window of desktop";
      case Kind::iconViewOptions: return "icon view options of window of desktop";
      case Kind::desktopItem: return "item " + quotedName + " of desktop";
      case Kind::finderWindow: return windowText;
      case Kind::process: return "process " + quotedName;
      case Kind::processWindow: return windowText + " of process " + quotedName;
      case Kind::systemDesktop: return "desktop " + std::to_string(index);
      case Kind::appearance: return "appearance preferences";
      case Kind::browserWindow: return windowText;
      case Kind::browserTab: return "tab " + std::to_string(tabIndex) + " of " + windowText;
    }
    return app;
  }
};

namespace {

using Ref = ScriptModel::Ref;

std::shared_ptr<Ref> makeRef(Ref::Kind kind, const std::string& app, int index = 0) {
  auto ref = std::make_shared<Ref>(kind, app);
  ref->index = index;
  return ref;
}

ObjectPtr reference(Ref::Kind kind, const std::string& app, int index = 0) { return makeRef(kind, app, index); }

// Windows of other processes are user-interface elements: reading or moving
// them needs the accessibility permission of the app that runs osascript.
void requireAssistiveAccess(const Mac& mac) {
  if (!mac.accessibility.trusted) {
    throw applicationError(systemEventsName, ErrorNumber::noAssistiveAccess,
                           "osascript is not allowed assistive access.");
  }
}

ScriptError cantGetObject(const Ref& ref, int number = ErrorNumber::cantGet) {
  const std::string suffix = number == ErrorNumber::invalidIndex ? " Invalid index." : "";
  return applicationError(ref.app, number, "Can’t get " + ref.describe() + "." + suffix);
}

}  // namespace

ScriptModel::ScriptModel(Mac& mac, std::string desktopFolder, Pause pause)
    : mac_(mac), desktopFolder_(std::move(desktopFolder)), pause_(std::move(pause)) {
  if (!pause_) pause_ = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
}

void ScriptModel::eventSent(const std::string& application, bool awaitsReply) {
  ++events_;
  // A script that does not wait for the answer does not wait for the round trip either.
  if (!awaitsReply) return;
  if (mac_.faults.eventLatency > 0) pause_(mac_.faults.eventLatency / 1000);
  const auto& hung = mac_.faults.hung;
  if (std::find(hung.begin(), hung.end(), application) != hung.end()) {
    waitFor(application, replyTimeout());
    throw ScriptError(ErrorNumber::timedOut, application + " got an error: AppleEvent timed out.");
  }
}

double ScriptModel::replyTimeout() const { return eventTimeout_.value_or(mac_.automation.timeout); }

void ScriptModel::waitFor(const std::string& application, double seconds) {
  if (seconds <= 0) return;
  mac_.statistics.waited[application] += seconds;
  pause_(seconds * std::max(0.0, mac_.faults.waitScale));
}

void ScriptModel::awaitAccessibility(const RunningApp& app) {
  const auto& hung = mac_.faults.hung;
  if (std::find(hung.begin(), hung.end(), app.name) == hung.end()) return;
  if (accessibilityWaitedAt_ == events_) return;  // one wait per event
  accessibilityWaitedAt_ = events_;
  const double timeout = replyTimeout();
  if (timeout < mac_.faults.accessibilityWait) {
    waitFor(app.name, timeout);
    throw ScriptError(ErrorNumber::timedOut, std::string(systemEventsName) + " got an error: AppleEvent timed out.");
  }
  waitFor(app.name, mac_.faults.accessibilityWait);
  throw ScriptError(ErrorNumber::cantGet, std::string(systemEventsName) +
                                              " got an error: Can’t get windows of process \"" + app.name + "\".");
}

void ScriptModel::awaitLaunch(RunningApp& app) {
  if (!app.launching()) return;
  const double left = app.readyAt - mac_.now.seconds;
  const double timeout = replyTimeout();
  if (left > timeout) {
    waitFor(app.name, timeout);
    throw ScriptError(ErrorNumber::timedOut, app.name + " got an error: AppleEvent timed out.");
  }
  waitFor(app.name, left);
  mac_.finishLaunch(app);
}

void ScriptModel::addTerminology(applescript::Terminology& terms) const {
  for (const char* property : {"name",
                               "desktop",
                               "desktop position",
                               "position",
                               "size",
                               "bounds",
                               "visible",
                               "picture",
                               "unix id",
                               "background only",
                               "bundle identifier",
                               "frontmost",
                               "dark mode",
                               "appearance preferences",
                               "icon view options",
                               "icon size",
                               "arrangement",
                               "URL",
                               "mode",
                               "title",
                               "active tab",
                               "current tab",
                               "window",
                               "output volume",
                               "input volume",
                               "alert volume",
                               "output muted"}) {
    terms.addProperty(property);
  }
  terms.addClass("window", "windows");
  terms.addClass("process", "processes");
  terms.addClass("application process", "application processes");
  terms.addClass("desktop", "desktops");
  terms.addClass("file", "files");
  terms.addClass("folder", "folders");
  terms.addClass("tab", "tabs");
  terms.addClass("document", "documents");
  terms.addCommand("quit", {});
  terms.addCommand("close", {true, {}});
  terms.addCommand("update", {true, {}});
  terms.addCommand("open location", {true, {}});
  terms.addCommand("display notification", {true, {"with title", "subtitle", "sound name"}});
  terms.addCommand("set volume", {false, {"output volume", "input volume", "alert volume", "output muted"}});
  terms.addCommand("get volume settings", {});
  for (const Arrangement& arrangement : arrangements) {
    terms.addConstant(arrangement.name, Constant{arrangement.code, arrangement.name});
  }
}

ObjectPtr ScriptModel::application(const std::string& name) {
  for (const char* known : {finderName, systemEventsName}) {
    if (applescript::textEquals(name, known, false)) return reference(Ref::Kind::application, known);
  }
  for (const Browser& browser : browsers) {
    if (applescript::textEquals(name, browser.name, false) &&
        (mac_.installedByBundleID(browser.bundleID) || mac_.runningByBundleID(browser.bundleID))) {
      return reference(Ref::Kind::application, browser.name);
    }
  }
  throw ScriptError(ErrorNumber::cantGet, "Can’t get application " + applescript::formatAsSource(Value(name)) + ".");
}

std::optional<bool> ScriptModel::fileIsFolder(const std::string& posixPath) const {
  std::error_code error;
  const auto status = std::filesystem::status(posixPath, error);
  if (error || !std::filesystem::exists(status)) return std::nullopt;
  return std::filesystem::is_directory(status);
}

// Every Apple event to an application goes through here first.
const Ref& ScriptModel::checked(const ObjectPtr& object) {
  const auto* ref = dynamic_cast<const Ref*>(object.get());
  if (!ref) throw ScriptError(ErrorNumber::cantGet, "Can’t get " + object->describe() + ".");
  if (mac_.scriptingDenied(ref->app)) {
    throw ScriptError(ErrorNumber::notAuthorized, "Not authorized to send Apple events to " + ref->app + ".");
  }
  const std::string consent = mac_.appleEventConsent(ref->app);
  if (consent == "denied")
    throw ScriptError(ErrorNumber::notAuthorized, "Not authorized to send Apple events to " + ref->app + ".");
  if (consent == "notDetermined") throw ConsentNeeded(ref->app);
  if (mac_.restarting(ref->app))
    throw ScriptError(ErrorNumber::notRunning, ref->app + " got an error: Application isn’t running.");
  return *ref;
}

const std::vector<DesktopItem>& ScriptModel::desktopItems() {
  if (!desktopItems_) {
    desktopItems_ = mac_.desktopItems(desktopFolder_);
    for (std::size_t i = 0; i < desktopItems_->size(); ++i) {
      desktopIndex_.emplace((*desktopItems_)[i].name, i);
      foldedIndex_.emplace(applescript::foldCase((*desktopItems_)[i].name), i);
    }
  }
  return *desktopItems_;
}

const DesktopItem& ScriptModel::desktopItem(const Ref& ref) {
  const std::vector<DesktopItem>& items = desktopItems();
  const auto found = desktopIndex_.find(ref.name);
  if (found == desktopIndex_.end()) throw cantGetObject(ref);
  return items[found->second];
}

RunningApp& ScriptModel::process(const Ref& ref) {
  if (RunningApp* found = mac_.runningByPid(ref.pid)) return *found;
  throw cantGetObject(ref);
}

// A browser that is not running starts when a script talks to it.
RunningApp& ScriptModel::browserProcess(const std::string& application) {
  const std::string bundleID = bundleIDOf(application);
  if (RunningApp* running = mac_.runningByBundleID(bundleID)) {
    awaitLaunch(*running);
    return *running;
  }
  if (const InstalledApp* installed = mac_.installedByBundleID(bundleID)) {
    RunningApp& started = mac_.launch(*installed);
    awaitLaunch(started);
    return started;
  }
  throw ScriptError(ErrorNumber::notRunning, application + " got an error: Application isn’t running.");
}

// What System Events lists of a process: the drawn windows on this Space,
// none while the application is hidden.
std::vector<Window*> ScriptModel::listedWindows(RunningApp& app) {
  std::vector<Window*> listed;
  if (app.hidden) return listed;
  for (Window& window : app.windows)
    if (!window.otherSpace) listed.push_back(&window);
  return listed;
}

Window& ScriptModel::window(const Ref& ref) {
  std::vector<Window>* windows = nullptr;
  if (ref.kind == Ref::Kind::processWindow) {
    awaitAccessibility(process(ref));
    const std::vector<Window*> listed = listedWindows(process(ref));
    if (ref.index < 1 || ref.index > static_cast<int>(listed.size())) {
      throw cantGetObject(ref, ErrorNumber::invalidIndex);
    }
    return *listed[static_cast<std::size_t>(ref.index - 1)];
  }
  if (ref.kind == Ref::Kind::finderWindow) {
    if (RunningApp* finder = mac_.runningByBundleID(finderBundleID)) windows = &finder->windows;
  } else {
    windows = &browserProcess(ref.app).windows;
  }
  if (!windows || ref.index < 1 || ref.index > static_cast<int>(windows->size())) {
    throw cantGetObject(ref, ErrorNumber::invalidIndex);
  }
  return (*windows)[static_cast<std::size_t>(ref.index - 1)];
}

Tab& ScriptModel::tab(const Ref& ref) {
  Ref windowRef(Ref::Kind::browserWindow, ref.app);
  windowRef.index = ref.index;
  Window& owner = window(windowRef);
  if (ref.tabIndex < 1 || ref.tabIndex > static_cast<int>(owner.tabs.size())) {
    throw cantGetObject(ref, ErrorNumber::invalidIndex);
  }
  return owner.tabs[static_cast<std::size_t>(ref.tabIndex - 1)];
}

// --- properties -----------------------------------------------------------

Value ScriptModel::property(const ObjectPtr& object, const std::string& name) {
  const Ref& ref = checked(object);
  if (ref.kind == Ref::Kind::application && name == "name") return ref.app;
  if (ref.app == finderName) return finderProperty(object, ref, name);
  if (ref.app == systemEventsName) return systemEventsProperty(object, ref, name);
  return browserProperty(object, ref, name);
}

Value ScriptModel::finderProperty(const ObjectPtr& object, const Ref& ref, const std::string& name) {
  switch (ref.kind) {
    case Ref::Kind::application:
      if (name == "desktop") return reference(Ref::Kind::desktop, finderName);
      break;
    case Ref::Kind::desktop:
      if (name == "name") return "Desktop";
      if (name == "window") return reference(Ref::Kind::desktopWindow, finderName);
      break;
    case Ref::Kind::desktopWindow:
      if (name == "name") return "Desktop";
      if (name == "icon view options") return reference(Ref::Kind::iconViewOptions, finderName);
      break;
    case Ref::Kind::iconViewOptions:
      if (name == "icon size") return mac_.finder.desktopView.iconSize;
      if (name == "arrangement") return arrangementConstant(mac_.finder.desktopView.arrangement);
      break;
    case Ref::Kind::desktopItem: {
      const DesktopItem& item = desktopItem(ref);
      if (name == "name") return item.name;
      if (name == "desktop position" || name == "position") {
        const auto stored = mac_.finder.icons.find(item.name);
        // The listing's default place stays right: a script moves icons only to stored places.
        const IconPosition at = mac_.sortsIcons()                   ? item.position
                                : stored != mac_.finder.icons.end() ? mac_.onScreen(stored->second)
                                                                    : item.position;
        return point(at.x, at.y);
      }
      break;
    }
    case Ref::Kind::finderWindow: {
      const Window& shown = window(ref);
      if (name == "name") return shown.title;
      if (name == "visible") return shown.visible;
      if (name == "bounds") return bounds(shown);
      break;
    }
    default: break;
  }
  throw applescript::cantGetProperty(object, name);
}

Value ScriptModel::systemEventsProperty(const ObjectPtr& object, const Ref& ref, const std::string& name) {
  switch (ref.kind) {
    case Ref::Kind::application:
      if (name == "appearance preferences") return reference(Ref::Kind::appearance, systemEventsName);
      break;
    case Ref::Kind::appearance:
      if (name == "dark mode") return mac_.system.dark;
      break;
    case Ref::Kind::process: {
      const RunningApp& app = process(ref);
      if (name == "name") return app.name;
      if (name == "unix id") return static_cast<std::int64_t>(app.pid);
      if (name == "background only") return app.policy == "prohibited";
      if (name == "visible") return !app.hidden;
      if (name == "frontmost") return mac_.frontmost == app.pid;
      if (name == "bundle identifier") {
        return app.bundleID.empty() ? Value(applescript::MissingValue{}) : Value(app.bundleID);
      }
      break;
    }
    case Ref::Kind::processWindow: {
      requireAssistiveAccess(mac_);
      const Window& shown = window(ref);
      if (name == "position") return point(shown.x, shown.y);
      if (name == "size") return point(shown.w, shown.h);
      if (name == "name") return shown.title;
      break;
    }
    case Ref::Kind::systemDesktop:
      if (ref.index < 1 || ref.index > static_cast<int>(mac_.desktops.size())) {
        throw cantGetObject(ref, ErrorNumber::invalidIndex);
      }
      if (name == "picture") return mac_.desktops[static_cast<std::size_t>(ref.index - 1)].picture;
      break;
    default: break;
  }
  throw applescript::cantGetProperty(object, name);
}

Value ScriptModel::browserProperty(const ObjectPtr& object, const Ref& ref, const std::string& name) {
  const bool safari = ref.app == safariName;
  switch (ref.kind) {
    case Ref::Kind::application:
      if (name == "frontmost") return mac_.frontmost == browserProcess(ref.app).pid;
      break;
    case Ref::Kind::browserWindow: {
      const Window& shown = window(ref);
      if (name == "name") return shown.title;
      if (name == "bounds") return bounds(shown);
      if (name == "mode" && !safari) return shown.mode.empty() ? std::string("normal") : shown.mode;
      if ((name == "current tab" && safari) || (name == "active tab" && !safari)) {
        if (shown.activeTab < 1) return applescript::MissingValue{};
        auto current = makeRef(Ref::Kind::browserTab, ref.app, ref.index);
        current->tabIndex = shown.activeTab;
        return ObjectPtr(std::move(current));
      }
      break;
    }
    case Ref::Kind::browserTab: {
      const Tab& shown = tab(ref);
      if (name == "url") return shown.url;
      if ((name == "name" && safari) || (name == "title" && !safari)) return shown.title;
      break;
    }
    default: break;
  }
  throw applescript::cantGetProperty(object, name);
}

void ScriptModel::setProperty(const ObjectPtr& object, const std::string& name, const Value& value) {
  const Ref& ref = checked(object);
  bool done = false;
  if (ref.app == finderName) {
    done = setFinderProperty(ref, name, value);
  } else if (ref.app == systemEventsName) {
    done = setSystemEventsProperty(ref, name, value);
  } else {
    done = setBrowserProperty(ref, name, value);
  }
  if (!done) throw applescript::cantSetProperty(object, name, value);
}

bool ScriptModel::setFinderProperty(const Ref& ref, const std::string& name, const Value& value) {
  switch (ref.kind) {
    case Ref::Kind::iconViewOptions:
      if (name == "icon size" && value.isNumber()) {
        DesktopView view = mac_.finder.desktopView;
        view.iconSize = static_cast<int>(std::clamp<std::int64_t>(applescript::asInteger(value), 16, 512));
        mac_.setDesktopView(desktopFolder_, view);
        desktopItems_.reset();
        return true;
      }
      if (name == "arrangement" && value.is(Value::Kind::constant) && isArrangementCode(value.constant().code)) {
        DesktopView view = mac_.finder.desktopView;
        view.arrangement = value.constant().code;
        mac_.setDesktopView(desktopFolder_, view);
        desktopItems_.reset();
        return true;
      }
      return false;
    case Ref::Kind::desktopItem:
      if (name == "desktop position" || name == "position") {
        const DesktopItem& item = desktopItem(ref);
        const auto at = integers(value, 2);
        return at && mac_.moveIcon(item.name, (*at)[0], (*at)[1]);
      }
      return false;
    case Ref::Kind::finderWindow:
      if (name == "visible" && value.is(Value::Kind::boolean)) {
        window(ref).visible = value.boolean();
        return true;
      }
      if (name == "bounds") return setBounds(window(ref), value);
      return false;
    default: return false;
  }
}

bool ScriptModel::setSystemEventsProperty(const Ref& ref, const std::string& name, const Value& value) {
  switch (ref.kind) {
    case Ref::Kind::appearance:
      if (name != "dark mode" || !value.is(Value::Kind::boolean)) return false;
      mac_.system.dark = value.boolean();
      return true;
    case Ref::Kind::process: {
      RunningApp& app = process(ref);
      if (!value.is(Value::Kind::boolean)) return false;
      if (name == "visible") {
        app.hidden = !value.boolean();
        return true;
      }
      if (name == "frontmost" && value.boolean()) {
        app.hidden = false;
        mac_.frontmost = app.pid;
        return true;
      }
      return false;
    }
    case Ref::Kind::processWindow: {
      if (name != "position" && name != "size") return false;
      requireAssistiveAccess(mac_);
      Window& shown = window(ref);
      const auto pair = integers(value, 2);
      if (!pair) return false;
      if (name == "position") mac_.moveWindow(shown, (*pair)[0], (*pair)[1]);
      else mac_.resizeWindow(shown, (*pair)[0], (*pair)[1]);
      return true;
    }
    case Ref::Kind::systemDesktop:
      if (name != "picture" || !(value.is(Value::Kind::text) || value.is(Value::Kind::file))) return false;
      if (ref.index < 1 || ref.index > static_cast<int>(mac_.desktops.size())) {
        throw cantGetObject(ref, ErrorNumber::invalidIndex);
      }
      mac_.desktops[static_cast<std::size_t>(ref.index - 1)].picture = pathOf(value);
      return true;
    default: return false;
  }
}

bool ScriptModel::setBrowserProperty(const Ref& ref, const std::string& name, const Value& value) {
  if (ref.kind == Ref::Kind::browserWindow && name == "bounds") return setBounds(window(ref), value);
  if (ref.kind == Ref::Kind::browserTab && name == "url" && value.is(Value::Kind::text)) {
    Tab& shown = tab(ref);
    shown.url = value.text();
    shown.title = value.text();
    return true;
  }
  return false;
}

// --- elements -------------------------------------------------------------

std::vector<ObjectPtr> ScriptModel::elements(const ObjectPtr& container, const std::string& elementClass) {
  const Ref& ref = checked(container);
  std::vector<ObjectPtr> found;
  auto numbered = [&](Ref::Kind kind, std::size_t count) {
    for (std::size_t i = 1; i <= count; ++i) {
      auto element = std::make_shared<Ref>(kind, ref.app);
      element->index = static_cast<int>(i);
      element->pid = ref.pid;
      element->name = ref.name;
      if (kind == Ref::Kind::browserTab) {
        element->index = ref.index;
        element->tabIndex = static_cast<int>(i);
      }
      found.push_back(std::move(element));
    }
  };

  if (ref.app == finderName) {
    if (ref.kind == Ref::Kind::desktop &&
        (elementClass == "item" || elementClass == "file" || elementClass == "folder")) {
      for (const DesktopItem& item : desktopItems()) {
        if ((elementClass == "file" && item.isFolder) || (elementClass == "folder" && !item.isFolder)) continue;
        auto element = std::make_shared<Ref>(Ref::Kind::desktopItem, finderName);
        element->name = item.name;
        found.push_back(std::move(element));
      }
      return found;
    }
    if (ref.kind == Ref::Kind::application && elementClass == "window") {
      const RunningApp* finder = mac_.runningByBundleID(finderBundleID);
      numbered(Ref::Kind::finderWindow, finder ? finder->windows.size() : 0);
      return found;
    }
  } else if (ref.app == systemEventsName) {
    if (ref.kind == Ref::Kind::application && (elementClass == "process" || elementClass == "application process")) {
      for (const RunningApp& app : mac_.running) {
        auto element = std::make_shared<Ref>(Ref::Kind::process, systemEventsName);
        element->pid = app.pid;
        element->name = app.name;
        found.push_back(std::move(element));
      }
      return found;
    }
    if (ref.kind == Ref::Kind::application && elementClass == "desktop") {
      numbered(Ref::Kind::systemDesktop, mac_.desktops.size());
      return found;
    }
    if (ref.kind == Ref::Kind::process && elementClass == "window") {
      requireAssistiveAccess(mac_);
      awaitAccessibility(process(ref));
      // A hidden application's windows are off screen and not listed.
      numbered(Ref::Kind::processWindow, listedWindows(process(ref)).size());
      return found;
    }
  } else {
    if (ref.kind == Ref::Kind::application && elementClass == "window") {
      numbered(Ref::Kind::browserWindow, browserProcess(ref.app).windows.size());
      return found;
    }
    if (ref.kind == Ref::Kind::browserWindow && elementClass == "tab") {
      numbered(Ref::Kind::browserTab, window(ref).tabs.size());
      return found;
    }
  }
  throw applicationError(
      ref.app, ErrorNumber::cantGet,
      "Can’t get every " + elementClass + (ref.isApplication() ? std::string() : " of " + ref.describe()) + ".");
}

// The Finder finds a desktop item by name at once; a script may name each of
// a thousand icons.
ObjectPtr ScriptModel::elementNamed(const ObjectPtr& container, const std::string& elementClass,
                                    const std::string& name, bool considerCase) {
  const Ref& ref = checked(container);
  if (ref.app != finderName || ref.kind != Ref::Kind::desktop || elementClass != "item") {
    return ObjectModel::elementNamed(container, elementClass, name, considerCase);
  }
  const std::vector<DesktopItem>& items = desktopItems();
  const auto& index = considerCase ? desktopIndex_ : foldedIndex_;
  const auto found = index.find(considerCase ? name : applescript::foldCase(name));
  if (found == index.end()) return nullptr;
  auto element = std::make_shared<Ref>(Ref::Kind::desktopItem, finderName);
  element->name = items[found->second].name;
  return element;
}

// --- commands -------------------------------------------------------------

Value ScriptModel::command(const CommandCall& call) {
  const Ref* target = call.target ? &checked(call.target) : nullptr;
  if (auto result = standardAddition(call)) return *result;
  if (!target) {
    throw ScriptError(ErrorNumber::doesNotUnderstand, "«script» doesn’t understand the “" + call.name + "” message.");
  }
  if (target->app == finderName && call.name == "update") return Value();
  if (browserNamed(target->app)) return browserCommand(*target, call);
  throw applicationError(target->app, ErrorNumber::doesNotUnderstand,
                         target->describe() + " doesn’t understand the “" + call.name + "” message.");
}

std::optional<Value> ScriptModel::standardAddition(const CommandCall& call) {
  auto text = [&](const char* label) {
    const Value* value = call.parameter(label);
    return value ? applescript::asText(*value) : std::string();
  };
  if (call.name == "display notification") {
    if (!mac_.scriptNotificationsAllowed) return Value();  // nothing shows, and no error
    mac_.deliverNotification(text("with title"), text("subtitle"),
                             call.direct ? applescript::asText(*call.direct) : std::string());
    return Value();
  }
  if (call.name == "set volume") {
    Volume& volume = mac_.system.volume;
    auto level = [&](const char* label, int& slot) {
      if (const Value* value = call.parameter(label)) {
        slot = static_cast<int>(std::clamp<std::int64_t>(applescript::asInteger(*value), 0, 100));
      }
    };
    level("output volume", volume.output);
    level("input volume", volume.input);
    level("alert volume", volume.alert);
    if (const Value* muted = call.parameter("output muted")) volume.muted = applescript::asBoolean(*muted);
    return Value();
  }
  if (call.name == "get volume settings") {
    const Volume& volume = mac_.system.volume;
    return Value(Record{{{"output volume", volume.output},
                         {"input volume", volume.input},
                         {"alert volume", volume.alert},
                         {"output muted", volume.muted}}});
  }
  const bool toBrowser = call.target && browserNamed(call.target->application());
  if (call.name == "open location" && !toBrowser) {
    mac_.openURL(call.direct ? applescript::asText(*call.direct) : std::string());
    return Value();
  }
  return std::nullopt;
}

Value ScriptModel::browserCommand(const Ref& target, const CommandCall& call) {
  const std::string bundleID = bundleIDOf(target.app);
  if (call.name == "quit") {
    const RunningApp* running = mac_.runningByBundleID(bundleID);
    if (running && !mac_.quit(running->pid)) {
      // The browser never answers; only a script that waits notices.
      throw applicationError(target.app, ErrorNumber::timedOut, "AppleEvent timed out.");
    }
    return Value();
  }
  if (call.name == "open location") {
    const std::string url = call.direct ? applescript::asText(*call.direct) : std::string();
    const InstalledApp* installed = mac_.installedByBundleID(bundleID);
    InstalledApp runningOnly;
    if (!installed) {
      const RunningApp& running = browserProcess(target.app);
      runningOnly.name = running.name;
      runningOnly.bundleID = running.bundleID;
      runningOnly.path = running.path;
      installed = &runningOnly;
    }
    mac_.launch(*installed, {url});
    return Value();
  }
  if (call.name == "make") return makeInBrowser(target, call);
  if (call.name == "close") {
    // close window N (or a window reference as the target)
    const Ref* closed = &target;
    if (call.direct && call.direct->is(Value::Kind::object)) closed = &checked(call.direct->object());
    if (closed->kind == Ref::Kind::browserWindow && closed->app == target.app) {
      Window& shown = window(*closed);
      std::vector<Window>& windows = browserProcess(target.app).windows;
      windows.erase(windows.begin() + (&shown - windows.data()));
      return Value();
    }
  }
  throw applicationError(target.app, ErrorNumber::doesNotUnderstand,
                         target.describe() + " doesn’t understand the “" + call.name + "” message.");
}

Value ScriptModel::makeInBrowser(const Ref& target, const CommandCall& call) {
  RunningApp& app = browserProcess(target.app);
  const Value* properties = call.parameter("with properties");
  const Value* url = properties && properties->is(Value::Kind::record) ? properties->record().find("url") : nullptr;
  const Tab fresh{url ? applescript::asText(*url) : "about:blank", url ? applescript::asText(*url) : "about:blank"};
  const bool safari = target.app == safariName;

  if (call.newClass == "window" || (call.newClass == "document" && safari)) {
    Window created;
    if (!app.windows.empty()) {
      const Window& front = app.windows.front();
      created.x = front.x + 22;
      created.y = front.y + 22;
      created.w = front.w;
      created.h = front.h;
    } else {
      created.w = 1000;
      created.h = 700;
    }
    const Value* mode = properties && properties->is(Value::Kind::record) ? properties->record().find("mode") : nullptr;
    created.mode = safari ? "" : mode ? applescript::asText(*mode) : "normal";
    created.tabs = {fresh};
    created.activeTab = 1;
    created.title = fresh.title;
    app.windows.insert(app.windows.begin(), created);
    mac_.frontmost = app.pid;
    return reference(Ref::Kind::browserWindow, target.app, 1);
  }
  if (call.newClass == "tab") {
    int windowIndex = 1;
    bool atEnd = true;
    if (call.location) {
      const auto* owner = dynamic_cast<const Ref*>(call.location->container.get());
      if (!owner || owner->kind != Ref::Kind::browserWindow || owner->app != target.app) {
        throw applicationError(target.app, ErrorNumber::cantMakeClass, "Can’t make class tab.");
      }
      windowIndex = owner->index;
      atEnd = call.location->atEnd;
    }
    Window& owner = window(*makeRef(Ref::Kind::browserWindow, target.app, windowIndex));
    owner.tabs.insert(atEnd ? owner.tabs.end() : owner.tabs.begin(), fresh);
    auto created = makeRef(Ref::Kind::browserTab, target.app, windowIndex);
    created->tabIndex = atEnd ? static_cast<int>(owner.tabs.size()) : 1;
    return ObjectPtr(std::move(created));
  }
  throw applicationError(target.app, ErrorNumber::cantMakeClass, "Can’t make class " + call.newClass + ".");
}

}  // namespace sim
