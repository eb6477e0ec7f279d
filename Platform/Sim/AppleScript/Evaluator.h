#pragma once

#include <cstdint>
#include <map>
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
  // Runs one pass of a loop body; true when the loop must stop.
  bool loopBody(const ast::Repeat& repeat, Flow& flow);
  void assign(const ast::Expr& target, const Value& value);

  Value evaluate(const ast::Expr& expr);
  Value evaluateUnranged(const ast::Expr& expr);
  Value evaluateBinary(const ast::Binary& binary);
  Value container(const ast::Expr* expr);
  Value property(const Value& container, const std::string& name);
  Value element(const ast::ElementRef& ref);
  Value command(const ast::CommandExpr& call);
  Value toAlias(const Value& value);

  std::string sourceText(const ast::Expr& expr) const;
  // The innermost tell target; throws the error of a target that could not be resolved.
  ObjectPtr target() const;
  void setVariable(const std::string& name, Value value);
  void countStep();

  ObjectModel& model_;
  const std::string& source_;
  std::map<std::string, Value> variables_;
  std::vector<ObjectPtr> targets_;
  bool considerCase_ = false;
  int ignoringResponses_ = 0;
  Value result_;
  Value returned_;
  std::uint64_t stepLimit_;
  std::uint64_t steps_ = 0;
};

struct StepLimitReached : std::runtime_error {
  StepLimitReached() : std::runtime_error("The script ran too long.") {}
};

}  // namespace sim::applescript
