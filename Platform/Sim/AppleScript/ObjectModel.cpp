#include "Platform/Sim/AppleScript/ObjectModel.h"

#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim::applescript {

const Value* CommandCall::parameter(const std::string& label) const {
  for (const auto& [written, value] : parameters) {
    if (written == label) return &value;
  }
  return nullptr;
}

ObjectPtr ObjectModel::elementNamed(const ObjectPtr& container, const std::string& elementClass,
                                    const std::string& name, bool considerCase) {
  for (ObjectPtr& element : elements(container, elementClass)) {
    const Value named = property(element, "name");
    if (named.is(Value::Kind::text) && textEquals(named.text(), name, considerCase)) return element;
  }
  return nullptr;
}

namespace {

// `name of window 1 of process "X"`: the property as the error messages write it.
std::string describeProperty(const ObjectPtr& object, const std::string& property) {
  if (object->isApplication()) return property;
  return property + " of " + object->describe();
}

}  // namespace

ScriptError cantGetProperty(const ObjectPtr& object, const std::string& property) {
  return applicationError(object->application(), ErrorNumber::cantGet,
                          "Can’t get " + describeProperty(object, property) + ".");
}

ScriptError cantSetProperty(const ObjectPtr& object, const std::string& property, const Value& value) {
  return applicationError(object->application(), ErrorNumber::cantSet,
                          "Can’t set " + describeProperty(object, property) + " to " + formatAsSource(value) + ".");
}

}  // namespace sim::applescript
