#include "Platform/Sim/AppleScript/Evaluator.h"

#include <cmath>
#include <limits>

#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim::applescript {

namespace {

using namespace ast;

// Restores a piece of evaluator state when a block is left, also by an error.
template <class T>
class Restore {
 public:
  explicit Restore(T& slot) : slot_(slot), saved_(slot) {}
  ~Restore() { slot_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& slot_;
  T saved_;
};

class PushTarget {
 public:
  PushTarget(std::vector<ObjectPtr>& stack, ObjectPtr target) : stack_(stack) { stack_.push_back(std::move(target)); }
  ~PushTarget() { stack_.pop_back(); }
  PushTarget(const PushTarget&) = delete;
  PushTarget& operator=(const PushTarget&) = delete;

 private:
  std::vector<ObjectPtr>& stack_;
};

// A tell target that did not resolve. Like an object specifier it fails
// only where it is first used, so a `try` inside the tell block catches it.
class UnresolvedTarget final : public Object {
 public:
  // The error is kept to be thrown where the target is first used.
  UnresolvedTarget(ScriptError error, std::string application)
      : error_(std::move(error)),  // NOLINT(bugprone-throw-keyword-missing)
        application_(std::move(application)) {}
  std::string application() const override { return application_; }
  std::string describe() const override { return ""; }
  [[noreturn]] void fail() const { throw error_; }

 private:
  ScriptError error_;
  std::string application_;  // the one whose answer is the error; empty when none was asked
};

std::string variableKey(const std::string& name) { return lowerAscii(name); }

std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string containerSuffix(const ObjectPtr& object) {
  return object->isApplication() ? "" : " of " + object->describe();
}

[[noreturn]] void cantGet(const std::string& what) {
  throw ScriptError(ErrorNumber::cantGet, "Can’t get " + what + ".");
}

Value number(const Value& value) { return coerce(value, TypeClass::number); }

Value arithmetic(BinaryOp op, const Value& leftValue, const Value& rightValue) {
  const Value left = number(leftValue);
  const Value right = number(rightValue);
  const bool integers = left.is(Value::Kind::integer) && right.is(Value::Kind::integer);
  if (integers && op != BinaryOp::divide && op != BinaryOp::power) {
    const std::int64_t a = left.integer();
    const std::int64_t b = right.integer();
    std::int64_t result = 0;
    switch (op) {
      case BinaryOp::add:
        if (!__builtin_add_overflow(a, b, &result)) return result;
        break;
      case BinaryOp::subtract:
        if (!__builtin_sub_overflow(a, b, &result)) return result;
        break;
      case BinaryOp::multiply:
        if (!__builtin_mul_overflow(a, b, &result)) return result;
        break;
      case BinaryOp::intDivide:
      case BinaryOp::modulo:
        if (b == 0) {
          throw ScriptError(ErrorNumber::divideByZero, "Can’t divide " + formatAsSource(leftValue) + " by zero.");
        }
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1) break;
        return op == BinaryOp::intDivide ? a / b : a % b;
      default: break;
    }
  }
  const double a = left.number();
  const double b = right.number();
  switch (op) {
    case BinaryOp::add: return a + b;
    case BinaryOp::subtract: return a - b;
    case BinaryOp::multiply: return a * b;
    case BinaryOp::power: return std::pow(a, b);
    default: break;
  }
  if (b == 0) throw ScriptError(ErrorNumber::divideByZero, "Can’t divide " + formatAsSource(leftValue) + " by zero.");
  if (op == BinaryOp::divide) return a / b;
  if (op == BinaryOp::intDivide) return static_cast<std::int64_t>(std::trunc(a / b));
  return std::fmod(a, b);
}

// `&`: text when the left side is text, a merged record for two records,
// otherwise a list of both sides.
Value concatenate(const Value& left, const Value& right) {
  if (left.is(Value::Kind::text)) return left.text() + asText(right);
  if (left.is(Value::Kind::record) && right.is(Value::Kind::record)) {
    Record merged = left.record();
    for (const auto& field : right.record().fields) {
      if (!merged.find(field.first)) merged.fields.push_back(field);
    }
    return merged;
  }
  List items = asList(left);
  for (Value& item : asList(right)) items.push_back(std::move(item));
  return items;
}

int compareOrdered(const Value& left, const Value& right, bool considerCase) {
  if (left.is(Value::Kind::text)) return textCompare(left.text(), asText(right), considerCase);
  const double a = asNumber(left);
  const double b = asNumber(right);
  return a < b ? -1 : a > b ? 1 : 0;
}

bool containsValue(const Value& whole, const Value& part, bool considerCase) {
  if (whole.is(Value::Kind::text)) {
    const std::string needle = asText(part);
    return considerCase ? whole.text().find(needle) != std::string::npos
                        : foldCase(whole.text()).find(foldCase(needle)) != std::string::npos;
  }
  if (whole.is(Value::Kind::record) && part.is(Value::Kind::record)) {
    for (const auto& [label, field] : part.record().fields) {
      const Value* mine = whole.record().find(label);
      if (!mine || !valuesEqual(*mine, field, considerCase)) return false;
    }
    return true;
  }
  const List items = asList(whole);
  const List sought = asList(part);
  if (sought.empty()) return true;
  for (std::size_t i = 0; i + sought.size() <= items.size(); ++i) {
    bool all = true;
    for (std::size_t k = 0; k < sought.size() && all; ++k) all = valuesEqual(items[i + k], sought[k], considerCase);
    if (all) return true;
  }
  return false;
}

bool hasAffix(const Value& whole, const Value& part, bool atStart, bool considerCase) {
  if (whole.is(Value::Kind::text)) {
    std::string text = whole.text();
    std::string affix = asText(part);
    if (!considerCase) {
      text = foldCase(text);
      affix = foldCase(affix);
    }
    if (affix.size() > text.size()) return false;
    return text.compare(atStart ? 0 : text.size() - affix.size(), affix.size(), affix) == 0;
  }
  const List items = asList(whole);
  const List sought = asList(part);
  if (sought.size() > items.size()) return false;
  const std::size_t offset = atStart ? 0 : items.size() - sought.size();
  for (std::size_t k = 0; k < sought.size(); ++k) {
    if (!valuesEqual(items[offset + k], sought[k], considerCase)) return false;
  }
  return true;
}

}  // namespace

class Evaluator::EventScope {
 public:
  explicit EventScope(Evaluator& evaluator) : evaluator_(evaluator) {
    if (evaluator_.eventDepth_++ == 0) evaluator_.eventSent_ = false;
  }
  ~EventScope() { --evaluator_.eventDepth_; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  Evaluator& evaluator_;
};

void Evaluator::send(const Object& object) {
  if (silentEvents_) {
    if (silentApplication_.empty()) silentApplication_ = object.application();
    return;
  }
  if (eventDepth_ > 0) {
    if (eventSent_) return;
    eventSent_ = true;
  }
  const std::string application = object.application();
  if (application.empty()) return;
  ++events_[application];
  model_.eventSent(application, ignoringResponses_ == 0);
}

Value Evaluator::evaluateApart(const Expr& expr) {
  Restore<int> depth(eventDepth_);
  Restore<bool> sent(eventSent_);
  eventDepth_ = 0;
  return evaluate(expr);
}

Value Evaluator::run(const Script& script) {
  if (execute(script.body) == Flow::returned) return returned_;
  return result_;
}

std::string Evaluator::sourceText(const Expr& expr) const {
  return source_.substr(expr.range.begin, expr.range.end - expr.range.begin);
}

void Evaluator::setVariable(const std::string& name, Value value) { variables_[variableKey(name)] = std::move(value); }

void Evaluator::countStep() {
  if (stepLimit_ != 0 && ++steps_ > stepLimit_) throw StepLimitReached();
}

// --- statements -------------------------------------------------------------

Evaluator::Flow Evaluator::execute(const Block& block) {
  for (const StmtPtr& stmt : block) {
    const Flow flow = execute(*stmt);
    if (flow != Flow::normal) return flow;
  }
  return Flow::normal;
}

Evaluator::Flow Evaluator::execute(const Stmt& stmt) {
  countStep();
  try {
    return executeStatement(stmt);
  } catch (ScriptError& error) {
    error.setRangeIfUnknown(stmt.range);
    throw;
  }
}

Evaluator::Flow Evaluator::executeStatement(const Stmt& stmt) {
  switch (stmt.kind) {
    case Stmt::Kind::expression:
      result_ = evaluate(*static_cast<const ExpressionStmt&>(stmt).expr);
      return Flow::normal;
    case Stmt::Kind::set: {
      const auto& set = static_cast<const Set&>(stmt);
      Value value = evaluate(*set.value);
      assign(*set.target, value);
      result_ = std::move(value);
      return Flow::normal;
    }
    case Stmt::Kind::tell: return executeTell(static_cast<const Tell&>(stmt));
    case Stmt::Kind::if_: return executeIf(static_cast<const If&>(stmt));
    case Stmt::Kind::repeatIn:
    case Stmt::Kind::repeatFrom:
    case Stmt::Kind::repeatTimes:
    case Stmt::Kind::repeatWhile:
    case Stmt::Kind::repeatForever: return executeRepeat(static_cast<const Repeat&>(stmt));
    case Stmt::Kind::try_: return executeTry(static_cast<const Try&>(stmt));
    case Stmt::Kind::considering: return executeConsidering(static_cast<const Considering&>(stmt));
    case Stmt::Kind::timeout: return executeTimeout(static_cast<const Timeout&>(stmt));
    case Stmt::Kind::return_: {
      const auto& ret = static_cast<const ValueStmt&>(stmt);
      returned_ = ret.value ? evaluate(*ret.value) : Value();
      result_ = returned_;
      return Flow::returned;
    }
    case Stmt::Kind::exitRepeat: return Flow::exitRepeat;
    case Stmt::Kind::error: {
      const auto& raise = static_cast<const ValueStmt&>(stmt);
      const int number = raise.number ? static_cast<int>(asInteger(evaluate(*raise.number))) : ErrorNumber::userError;
      const std::string message = raise.value ? asText(evaluate(*raise.value))
                                              : "An error of type " + std::to_string(number) + " has occurred.";
      throw ScriptError(number, message);
    }
  }
  return Flow::normal;
}

ObjectPtr Evaluator::target() {
  if (targets_.empty()) return nullptr;
  if (const auto* unresolved = dynamic_cast<const UnresolvedTarget*>(targets_.back().get())) {
    // The application is asked and answers with the error.
    send(*unresolved);
    unresolved->fail();
  }
  return targets_.back();
}

Evaluator::Flow Evaluator::executeTell(const Tell& tell) {
  Value target;
  try {
    // Naming the target sends nothing; the statements that use it do.
    Restore<bool> quiet(silentEvents_);
    silentEvents_ = true;
    silentApplication_.clear();
    target = evaluate(*tell.target);
  } catch (const ScriptError& error) {
    const bool reference = tell.target->kind == Expr::Kind::element || tell.target->kind == Expr::Kind::property;
    if (!reference) throw;
    target = ObjectPtr(std::make_shared<UnresolvedTarget>(error, silentApplication_));
  }
  if (!target.is(Value::Kind::object)) {
    throw ScriptError(ErrorNumber::doesNotUnderstand,
                      formatAsSource(target) + " doesn’t understand the “tell” message.", tell.target->range);
  }
  PushTarget push(targets_, target.object());
  return execute(tell.body);
}

Evaluator::Flow Evaluator::executeIf(const If& stmt) {
  for (const auto& [condition, body] : stmt.branches) {
    if (asBoolean(evaluate(*condition))) return execute(body);
  }
  return stmt.otherwise ? execute(*stmt.otherwise) : Flow::normal;
}

bool Evaluator::loopBody(const Repeat& repeat, Flow& flow) {
  countStep();  // an empty body is a step too
  flow = execute(repeat.body);
  if (flow == Flow::exitRepeat) {
    flow = Flow::normal;
    return true;
  }
  return flow == Flow::returned;
}

Evaluator::Flow Evaluator::executeRepeat(const Repeat& repeat) {
  Flow flow = Flow::normal;
  switch (repeat.kind) {
    case Stmt::Kind::repeatIn: {
      const List items = asList(evaluate(*repeat.first));
      for (const Value& item : items) {
        setVariable(repeat.variable, item);
        if (loopBody(repeat, flow)) break;
      }
      break;
    }
    case Stmt::Kind::repeatFrom: {
      const std::int64_t first = asInteger(evaluate(*repeat.first));
      const std::int64_t last = asInteger(evaluate(*repeat.last));
      const std::int64_t step = repeat.step ? asInteger(evaluate(*repeat.step)) : 1;
      if (step == 0) throw ScriptError(ErrorNumber::divideByZero, "The step of a repeat loop can’t be zero.");
      for (std::int64_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        setVariable(repeat.variable, i);
        if (loopBody(repeat, flow)) break;
      }
      break;
    }
    case Stmt::Kind::repeatTimes: {
      const std::int64_t times = asInteger(evaluate(*repeat.first));
      for (std::int64_t i = 0; i < times; ++i) {
        if (loopBody(repeat, flow)) break;
      }
      break;
    }
    case Stmt::Kind::repeatWhile:
      while (asBoolean(evaluate(*repeat.first)) != repeat.until) {
        if (loopBody(repeat, flow)) break;
      }
      break;
    default:
      while (!loopBody(repeat, flow)) {
      }
      break;
  }
  return flow;
}

Evaluator::Flow Evaluator::executeTry(const Try& stmt) {
  try {
    return execute(stmt.body);
  } catch (const ScriptError& error) {
    if (stmt.messageVariable) setVariable(*stmt.messageVariable, error.what());
    if (stmt.numberVariable) setVariable(*stmt.numberVariable, error.number());
    return execute(stmt.handler);
  }
}

Evaluator::Flow Evaluator::executeConsidering(const Considering& stmt) {
  Restore<bool> keepCase(considerCase_);
  Restore<int> keepIgnoring(ignoringResponses_);
  if (stmt.case_) considerCase_ = !stmt.ignoring;
  if (stmt.applicationResponses && stmt.ignoring) ++ignoringResponses_;
  if (stmt.applicationResponses && !stmt.ignoring) ignoringResponses_ = 0;
  return execute(stmt.body);
}

Evaluator::Flow Evaluator::executeTimeout(const Timeout& stmt) {
  const double seconds = asNumber(evaluate(*stmt.seconds));
  const std::optional<double> outer = timeout_;
  timeout_ = seconds;
  model_.setEventTimeout(timeout_);
  struct Back {
    Evaluator& evaluator;
    std::optional<double> outer;
    ~Back() {
      evaluator.timeout_ = outer;
      evaluator.model_.setEventTimeout(outer);
    }
  } back{*this, outer};
  return execute(stmt.body);
}

void Evaluator::assign(const Expr& target, const Value& value) {
  if (target.kind == Expr::Kind::variable) {
    setVariable(static_cast<const Variable&>(target).name, value);
    return;
  }
  if (target.kind == Expr::Kind::property) {
    const auto& ref = static_cast<const PropertyRef&>(target);
    EventScope event(*this);
    const Value owner = container(ref.container.get());
    if (owner.is(Value::Kind::object)) {
      try {
        send(*owner.object());
        model_.setProperty(owner.object(), ref.name, value);
      } catch (ScriptError& error) {
        error.setRangeIfUnknown(target.range);
        throw;
      }
      return;
    }
  }
  throw ScriptError(ErrorNumber::cantSet, "Can’t set " + sourceText(target) + " to " + formatAsSource(value) + ".",
                    target.range);
}

// --- expressions ------------------------------------------------------------

Value Evaluator::evaluate(const Expr& expr) {
  countStep();
  try {
    return evaluateUnranged(expr);
  } catch (ScriptError& error) {
    error.setRangeIfUnknown(expr.range);
    throw;
  }
}

Value Evaluator::evaluateUnranged(const Expr& expr) {
  switch (expr.kind) {
    case Expr::Kind::literal: return static_cast<const Literal&>(expr).value;
    case Expr::Kind::list: {
      List items;
      for (const ExprPtr& item : static_cast<const ListExpr&>(expr).items) items.push_back(evaluate(*item));
      return items;
    }
    case Expr::Kind::record: {
      Record record;
      for (const auto& [label, field] : static_cast<const RecordExpr&>(expr).fields) {
        record.fields.emplace_back(label, evaluate(*field));
      }
      return record;
    }
    case Expr::Kind::variable: {
      const auto& variable = static_cast<const Variable&>(expr);
      const auto found = variables_.find(variableKey(variable.name));
      if (found == variables_.end()) {
        throw ScriptError(ErrorNumber::undefinedVariable, "The variable " + variable.name + " is not defined.");
      }
      return found->second;
    }
    case Expr::Kind::application:
      return model_.application(asText(evaluate(*static_cast<const UnaryExpr&>(expr).operand)));
    case Expr::Kind::posixFile:
      return FileRef{asText(evaluate(*static_cast<const UnaryExpr&>(expr).operand)), false, false};
    case Expr::Kind::it:
      if (!target()) cantGet("it");
      return target();
    case Expr::Kind::negate: {
      const Value operand = number(evaluate(*static_cast<const UnaryExpr&>(expr).operand));
      if (operand.is(Value::Kind::integer) && operand.integer() != std::numeric_limits<std::int64_t>::min()) {
        return -operand.integer();
      }
      return -operand.number();
    }
    case Expr::Kind::logicalNot: return !asBoolean(evaluate(*static_cast<const UnaryExpr&>(expr).operand));
    case Expr::Kind::binary: return evaluateBinary(static_cast<const Binary&>(expr));
    case Expr::Kind::coercion: {
      const auto& coercion = static_cast<const Coercion&>(expr);
      const Value operand = evaluate(*coercion.operand);
      return coercion.type == TypeClass::alias ? toAlias(operand) : coerce(operand, coercion.type);
    }
    case Expr::Kind::property: {
      const auto& ref = static_cast<const PropertyRef&>(expr);
      EventScope event(*this);
      if (auto values = distributedProperty(ref)) return std::move(*values);
      return property(container(ref.container.get()), ref.name);
    }
    case Expr::Kind::element: {
      EventScope event(*this);
      return element(static_cast<const ElementRef&>(expr));
    }
    case Expr::Kind::command: {
      EventScope event(*this);
      return command(static_cast<const CommandExpr&>(expr));
    }
    case Expr::Kind::count: {
      const Value operand = evaluate(*static_cast<const UnaryExpr&>(expr).operand);
      if (operand.is(Value::Kind::text)) return static_cast<std::int64_t>(characterCount(operand.text()));
      if (operand.is(Value::Kind::list)) return static_cast<std::int64_t>(operand.list().size());
      if (operand.is(Value::Kind::record)) return static_cast<std::int64_t>(operand.record().fields.size());
      cantGet("count of " + formatAsSource(operand));
    }
    case Expr::Kind::insertion: cantGet(sourceText(expr));
  }
  cantGet(sourceText(expr));
}

Value Evaluator::evaluateBinary(const Binary& binary) {
  if (binary.op == BinaryOp::andOp) return asBoolean(evaluate(*binary.left)) && asBoolean(evaluate(*binary.right));
  if (binary.op == BinaryOp::orOp) return asBoolean(evaluate(*binary.left)) || asBoolean(evaluate(*binary.right));
  const Value left = evaluate(*binary.left);
  const Value right = evaluate(*binary.right);
  switch (binary.op) {
    case BinaryOp::equal: return valuesEqual(left, right, considerCase_);
    case BinaryOp::notEqual: return !valuesEqual(left, right, considerCase_);
    case BinaryOp::less: return compareOrdered(left, right, considerCase_) < 0;
    case BinaryOp::lessOrEqual: return compareOrdered(left, right, considerCase_) <= 0;
    case BinaryOp::greater: return compareOrdered(left, right, considerCase_) > 0;
    case BinaryOp::greaterOrEqual: return compareOrdered(left, right, considerCase_) >= 0;
    case BinaryOp::contains: return containsValue(left, right, considerCase_);
    case BinaryOp::notContains: return !containsValue(left, right, considerCase_);
    case BinaryOp::isIn: return containsValue(right, left, considerCase_);
    case BinaryOp::isNotIn: return !containsValue(right, left, considerCase_);
    case BinaryOp::startsWith: return hasAffix(left, right, true, considerCase_);
    case BinaryOp::endsWith: return hasAffix(left, right, false, considerCase_);
    case BinaryOp::concat: return concatenate(left, right);
    default: return arithmetic(binary.op, left, right);
  }
}

// The object a reference without `of` belongs to: the current tell target.
Value Evaluator::container(const Expr* expr) {
  if (expr) return evaluate(*expr);
  if (ObjectPtr current = target()) return current;
  return Value();
}

Value Evaluator::property(const Value& owner, const std::string& name) {
  switch (owner.kind()) {
    case Value::Kind::object: send(*owner.object()); return model_.property(owner.object(), name);
    case Value::Kind::record:
      if (const Value* field = owner.record().find(name)) return *field;
      break;
    case Value::Kind::list:
      if (name == "length") return static_cast<std::int64_t>(owner.list().size());
      break;
    case Value::Kind::text:
      if (name == "length") return static_cast<std::int64_t>(characterCount(owner.text()));
      if (name == "posix path") return posixFromHfs(owner.text());
      break;
    case Value::Kind::file:
      if (name == "posix path") {
        const FileRef& file = owner.file();
        const bool slash = file.isAlias && file.isFolder && !file.posixPath.ends_with('/');
        return file.posixPath + (slash ? "/" : "");
      }
      break;
    case Value::Kind::nothing: cantGet(name);
    default: break;
  }
  cantGet(name + " of " + formatAsSource(owner));
}

const Value* Evaluator::variableValue(const Expr* expr) const {
  if (!expr || expr->kind != Expr::Kind::variable) return nullptr;
  const auto found = variables_.find(variableKey(static_cast<const Variable&>(*expr).name));
  return found == variables_.end() ? nullptr : &found->second;
}

// An application distributes a property over the elements a specifier names.
// `length` stays the list's own property, as in AppleScript.
std::optional<Value> Evaluator::distributedProperty(const PropertyRef& ref) {
  if (!ref.container || ref.container->kind != Expr::Kind::element || ref.name == "length") return std::nullopt;
  const auto& elements = static_cast<const ElementRef&>(*ref.container);
  if (elements.selector != Selector::every) return std::nullopt;
  bool ofApplication = false;
  Value owner;
  try {
    owner = element(elements, &ofApplication);
  } catch (ScriptError& error) {
    error.setRangeIfUnknown(elements.range);
    throw;
  }
  if (!ofApplication) return property(owner, ref.name);
  List values;
  values.reserve(owner.list().size());
  for (const Value& item : owner.list()) values.push_back(property(item, ref.name));
  return Value(std::move(values));
}

Value Evaluator::element(const ElementRef& ref, bool* ofApplication) {
  // A list in a variable is read in place: `item k of names` in a loop must
  // not copy the whole list each time.
  Value ownerCopy;
  const Value* ownerValue = variableValue(ref.container.get());
  if (!ownerValue) {
    ownerCopy = container(ref.container.get());
    ownerValue = &ownerCopy;
  }
  const Value& owner = *ownerValue;
  const std::string whose = ref.filter ? " whose " + sourceText(*ref.filter) : "";
  std::optional<Value> key;
  if (ref.selector == Selector::index && (owner.is(Value::Kind::object) || owner.is(Value::Kind::list))) {
    key = evaluateApart(*ref.key);
  }
  if (key && key->is(Value::Kind::text) && owner.is(Value::Kind::object) && !ref.filter) {
    // By name the application looks the element up itself.
    send(*owner.object());
    if (ObjectPtr named = model_.elementNamed(owner.object(), ref.elementClass, key->text(), considerCase_)) {
      if (ofApplication) *ofApplication = true;
      return named;
    }
    throw applicationError(
        owner.object()->application(), ErrorNumber::cantGet,
        "Can’t get " + ref.elementClass + " " + formatAsSource(*key) + containerSuffix(owner.object()) + ".");
  }
  List found;
  const List* candidates = &found;
  bool fromApplication = false;
  ObjectPtr ownerObject;
  if (owner.is(Value::Kind::object)) {
    ownerObject = owner.object();
    send(*ownerObject);
    for (ObjectPtr& object : model_.elements(ownerObject, ref.elementClass)) found.emplace_back(std::move(object));
    fromApplication = true;
  } else if (owner.is(Value::Kind::list) && ref.elementClass == "item" && !ref.filter) {
    candidates = &owner.list();
  } else if (owner.is(Value::Kind::nothing)) {
    cantGet(sourceText(ref));
  } else {
    cantGet(sourceText(ref) + (ref.container ? "" : " of " + formatAsSource(owner)));
  }
  if (ofApplication) *ofApplication = fromApplication;

  if (ref.filter) {
    List kept;
    for (const Value& candidate : *candidates) {
      PushTarget push(targets_, candidate.object());
      if (asBoolean(evaluate(*ref.filter))) kept.push_back(candidate);
    }
    found = std::move(kept);
    candidates = &found;
  }

  auto fail = [&](const std::string& keyText, bool byIndex) -> Value {
    const std::string ownerText = ownerObject ? containerSuffix(ownerObject) : " of " + formatAsSource(owner);
    const std::string what = "Can’t get " + ref.elementClass + " " + keyText + whose + ownerText + ".";
    if (!fromApplication) throw ScriptError(ErrorNumber::cantGet, what);
    if (byIndex)
      throw applicationError(ownerObject->application(), ErrorNumber::invalidIndex, what + " Invalid index.");
    throw applicationError(ownerObject->application(), ErrorNumber::cantGet, what);
  };
  auto byIndex = [&](std::int64_t index) -> Value {
    const auto count = static_cast<std::int64_t>(candidates->size());
    const std::int64_t position = index > 0 ? index - 1 : count + index;
    if (index == 0 || position < 0 || position >= count) return fail(std::to_string(index), true);
    return (*candidates)[static_cast<std::size_t>(position)];
  };

  switch (ref.selector) {
    case Selector::every: return candidates == &found ? Value(std::move(found)) : Value(*candidates);
    case Selector::first: return byIndex(static_cast<std::int64_t>(ref.ordinal));
    case Selector::last: return byIndex(-1);
    case Selector::index: break;
  }
  if (!key->is(Value::Kind::text)) return byIndex(asInteger(*key));
  if (fromApplication) {
    for (const Value& candidate : *candidates) {
      const Value name = model_.property(candidate.object(), "name");
      if (name.is(Value::Kind::text) && textEquals(name.text(), key->text(), considerCase_)) return candidate;
    }
  }
  return fail(formatAsSource(*key), false);
}

Value Evaluator::command(const CommandExpr& expr) {
  CommandCall call;
  call.name = expr.name;
  call.target = target();
  // A reference among the parameters goes along unresolved, in the same event.
  call.newClass = expr.newClass;
  if (expr.direct) call.direct = evaluate(*expr.direct);
  for (const auto& [label, value] : expr.parameters) call.parameters.emplace_back(label, evaluate(*value));
  if (expr.location) {
    InsertionLocation location;
    Value owner;
    if (expr.location->kind == Expr::Kind::insertion) {
      const auto& insertion = static_cast<const Insertion&>(*expr.location);
      location.atEnd = insertion.atEnd;
      if (insertion.reference->kind == Expr::Kind::element) {
        const auto& elements = static_cast<const ElementRef&>(*insertion.reference);
        location.elementClass = elements.elementClass;
        owner = container(elements.container.get());
      } else {
        owner = evaluate(*insertion.reference);
      }
    } else {
      owner = evaluate(*expr.location);
    }
    if (!owner.is(Value::Kind::object)) cantGet(sourceText(*expr.location));
    location.container = owner.object();
    call.location = std::move(location);
  }
  if (call.target) send(*call.target);
  if (ignoringResponses_ > 0) {
    try {
      model_.command(call);
    } catch (const ScriptError&) {
      // Nobody waits for the answer, so nobody sees the error either.
    }
    return Value();
  }
  return model_.command(call);
}

Value Evaluator::toAlias(const Value& value) {
  std::string path;
  if (value.is(Value::Kind::file)) {
    path = value.file().posixPath;
  } else if (value.is(Value::Kind::text)) {
    path = posixFromHfs(value.text());
  } else {
    throw ScriptError(ErrorNumber::cantCoerce, "Can’t make " + formatAsSource(value) + " into type alias.");
  }
  const std::optional<bool> folder = model_.fileIsFolder(path);
  if (!folder) throw ScriptError(ErrorNumber::fileNotFound, "File " + hfsPath(path, false) + " wasn’t found.");
  return FileRef{path, true, *folder};
}

}  // namespace sim::applescript
