#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Sim/AppleScript/ScriptError.h"
#include "Platform/Sim/AppleScript/Terminology.h"
#include "Platform/Sim/AppleScript/Value.h"

namespace sim::applescript {

// A reference to something an application owns: the application itself, a
// process, a window, a desktop item. The object model resolves it again on
// every use, as an application resolves an object specifier.
class Object {
 public:
  virtual ~Object() = default;
  // The application that answers for the object ("Finder"), for its error messages.
  virtual std::string application() const = 0;
  // The reference as a script writes it: `window 1 of process "Safari"`,
  // `application "Finder"`.
  virtual std::string describe() const = 0;
  virtual bool isApplication() const { return false; }
};

// `at end of tabs of window 1`: where `make` puts the new object.
struct InsertionLocation {
  bool atEnd = true;
  ObjectPtr container;
  std::string elementClass;  // empty when the location names only the container
};

struct CommandCall {
  std::string name;
  ObjectPtr target;  // the innermost tell target; null outside every tell block
  std::optional<Value> direct;
  std::vector<std::pair<std::string, Value>> parameters;  // by label, as written
  std::string newClass;                                   // `make new <class>`
  std::optional<InsertionLocation> location;              // `make ... at ...`

  const Value* parameter(const std::string& label) const;
};

// Apple events one script sent, by the application that received them.
using EventCounts = std::map<std::string, std::int64_t>;

// What a script reaches outside itself. Every failure is a ScriptError with
// the number and text the real application gives.
class ObjectModel {
 public:
  virtual ~ObjectModel() = default;

  // The dictionary terms of every application the model answers for, and of
  // the standard additions.
  virtual void addTerminology(Terminology& terms) const = 0;

  virtual ObjectPtr application(const std::string& name) = 0;
  virtual Value property(const ObjectPtr& object, const std::string& name) = 0;
  virtual void setProperty(const ObjectPtr& object, const std::string& name, const Value& value) = 0;
  // Every element of a class, in the application's order.
  virtual std::vector<ObjectPtr> elements(const ObjectPtr& container, const std::string& elementClass) = 0;
  // `item "Notes.txt"`: the first element of the class whose name is `name`,
  // compared as text, or null. The default asks each element for its name.
  virtual ObjectPtr elementNamed(const ObjectPtr& container, const std::string& elementClass, const std::string& name,
                                 bool considerCase);
  virtual Value command(const CommandCall& call) = 0;

  // For `as alias`: whether a file exists at a POSIX path, and whether it is a folder.
  virtual std::optional<bool> fileIsFolder(const std::string& posixPath) const = 0;

  // One Apple event goes to `application`, before the calls that answer it;
  // `awaitsReply` is false under `ignoring application responses`.
  virtual void eventSent(const std::string& application, bool awaitsReply) {
    (void)application;
    (void)awaitsReply;
  }
  // The events sent from now on wait this long for their replies (`with
  // timeout`); nothing: the scripting host's own timeout.
  virtual void setEventTimeout(std::optional<double> seconds) { (void)seconds; }
};

// The "Can’t get ..." and "Can’t set ..." errors of an application that has
// no such property.
ScriptError cantGetProperty(const ObjectPtr& object, const std::string& property);
ScriptError cantSetProperty(const ObjectPtr& object, const std::string& property, const Value& value);

}  // namespace sim::applescript
