#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Sim/AppleScript/Ast.h"
#include "Platform/Sim/AppleScript/ObjectModel.h"

namespace sim::applescript {

// Runs a compiled script against an object model. Uncaught errors leave as
// ScriptError with the range of the innermost expression that failed.
class Evaluator {
 public:
  // At most `stepLimit` statements and expressions are evaluated (0: no limit);
  // past it the run ends with StepLimitReached, which no `try` block catches.
  Evaluator(ObjectModel& model, const std::string& source, std::uint64_t stepLimit = 0)
      : model_(model), source_(source), stepLimit_(stepLimit) {}

  // The script's result: what `return` gave, else the value of the last
  // statement that had one; NoValue when there is none.
  Value run(const ast::Script& script);

  // The Apple events the script sent so far: every get or set of an
  // application's property and every command to an application, each with
  // the whole object specifier it names (`name of every item of desktop` is
  // one event). Tell targets alone send nothing.
  const EventCounts& events() const { return events_; }

 private:
  enum class Flow { normal, exitRepeat, returned };

  Flow execute(const ast::Block& block);
  Flow execute(const ast::Stmt& stmt);
  Flow executeStatement(const ast::Stmt& stmt);
  Flow executeTell(const ast::Tell& tell);
  Flow executeIf(const ast::If& stmt);
  Flow executeRepeat(const ast::Repeat& repeat);
  Flow executeTry(const ast::Try& stmt);
  Flow executeConsidering(const ast::Considering& stmt);
  Flow executeTimeout(const ast::Timeout& stmt);
  // Runs one pass of a loop body; true when the loop must stop.
  bool loopBody(const ast::Repeat& repeat, Flow& flow);
  void assign(const ast::Expr& target, const Value& value);

  Value evaluate(const ast::Expr& expr);
  // What AppleScript works out before it builds a specifier (an index, a
  // name): its events are its own, not part of the specifier's.
  Value evaluateApart(const ast::Expr& expr);
  Value evaluateUnranged(const ast::Expr& expr);
  Value evaluateBinary(const ast::Binary& binary);
  Value container(const ast::Expr* expr);
  Value property(const Value& container, const std::string& name);
  Value element(const ast::ElementRef& ref, bool* ofApplication = nullptr);
  // `name of every window of p`: the property of each element, in one event.
  std::optional<Value> distributedProperty(const ast::PropertyRef& ref);
  // The value of a variable in place, or null when `expr` is no variable.
  const Value* variableValue(const ast::Expr* expr) const;
  Value command(const ast::CommandExpr& call);
  Value toAlias(const Value& value);

  std::string sourceText(const ast::Expr& expr) const;
  // The innermost tell target; throws the error of a target that could not be resolved.
  ObjectPtr target();
  void setVariable(const std::string& name, Value value);
  void countStep();

  // One Apple event: a reference with the get, set or command that uses it.
  // References evaluated inside it belong to the same event.
  class EventScope;
  // Notes an event to the application owning `object`, once per outermost scope.
  void send(const Object& object);

  ObjectModel& model_;
  const std::string& source_;
  std::map<std::string, Value> variables_;
  std::vector<ObjectPtr> targets_;
  bool considerCase_ = false;
  int ignoringResponses_ = 0;
  std::optional<double> timeout_;  // of the innermost `with timeout`
  int eventDepth_ = 0;
  bool eventSent_ = false;     // by the outermost scope
  bool silentEvents_ = false;  // a tell target is being resolved: nothing is sent
  std::string silentApplication_;
  EventCounts events_;
  Value result_;
  Value returned_;
  std::uint64_t stepLimit_;
  std::uint64_t steps_ = 0;
};

struct StepLimitReached : std::runtime_error {
  StepLimitReached() : std::runtime_error("The script ran too long.") {}
};

}  // namespace sim::applescript
