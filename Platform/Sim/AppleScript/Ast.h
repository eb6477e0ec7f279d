#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Sim/AppleScript/ScriptError.h"
#include "Platform/Sim/AppleScript/Value.h"

namespace sim::applescript::ast {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class BinaryOp {
  orOp,
  andOp,
  equal,
  notEqual,
  less,
  lessOrEqual,
  greater,
  greaterOrEqual,
  contains,
  notContains,
  isIn,
  isNotIn,
  startsWith,
  endsWith,
  concat,
  add,
  subtract,
  multiply,
  divide,
  intDivide,
  modulo,
  power,
};

enum class Selector { every, index, first, last };

struct Expr {
  enum class Kind {
    literal,
    list,
    record,
    variable,
    application,
    posixFile,
    it,
    negate,
    logicalNot,
    binary,
    coercion,
    property,
    element,
    command,
    count,
    insertion,
  };
  explicit Expr(Kind k) : kind(k) {}
  virtual ~Expr() = default;
  Kind kind;
  SourceRange range;
};

struct Literal : Expr {
  explicit Literal(Value v) : Expr(Kind::literal), value(std::move(v)) {}
  Value value;
};

struct ListExpr : Expr {
  ListExpr() : Expr(Kind::list) {}
  std::vector<ExprPtr> items;
};

struct RecordExpr : Expr {
  RecordExpr() : Expr(Kind::record) {}
  std::vector<std::pair<std::string, ExprPtr>> fields;
};

struct Variable : Expr {
  explicit Variable(std::string n) : Expr(Kind::variable), name(std::move(n)) {}
  std::string name;
};

// `application "Finder"`, `POSIX file "/tmp"`, `-x`, `not x`, `count x`: one operand.
struct UnaryExpr : Expr {
  UnaryExpr(Kind k, ExprPtr o) : Expr(k), operand(std::move(o)) {}
  ExprPtr operand;
};

struct It : Expr {
  It() : Expr(Kind::it) {}
};

struct Binary : Expr {
  Binary(BinaryOp o, ExprPtr l, ExprPtr r) : Expr(Kind::binary), op(o), left(std::move(l)), right(std::move(r)) {}
  BinaryOp op;
  ExprPtr left, right;
};

struct Coercion : Expr {
  Coercion(ExprPtr o, TypeClass t) : Expr(Kind::coercion), operand(std::move(o)), type(t) {}
  ExprPtr operand;
  TypeClass type;
};

// `name of x`; without a container the property of the current tell target.
struct PropertyRef : Expr {
  PropertyRef(std::string n, ExprPtr c) : Expr(Kind::property), name(std::move(n)), container(std::move(c)) {}
  std::string name;
  ExprPtr container;
};

// `every item of desktop`, `window 1`, `process "Finder"`, `first process whose ...`.
struct ElementRef : Expr {
  ElementRef() : Expr(Kind::element) {}
  std::string elementClass;
  Selector selector = Selector::every;
  ExprPtr key;              // index or name, for Selector::index
  std::size_t ordinal = 1;  // for Selector::first: `second window` is ordinal 2
  ExprPtr container;
  ExprPtr filter;
};

struct CommandExpr : Expr {
  CommandExpr() : Expr(Kind::command) {}
  std::string name;
  ExprPtr direct;
  std::vector<std::pair<std::string, ExprPtr>> parameters;
  std::string newClass;  // make
  ExprPtr location;      // make ... at
};

// `end of tabs of window 1` as the location of `make`.
struct Insertion : Expr {
  Insertion(bool end, ExprPtr r) : Expr(Kind::insertion), atEnd(end), reference(std::move(r)) {}
  bool atEnd;
  ExprPtr reference;
};

struct Stmt {
  enum class Kind {
    expression,
    set,
    tell,
    if_,
    repeatIn,
    repeatFrom,
    repeatTimes,
    repeatWhile,
    repeatForever,
    try_,
    considering,
    timeout,
    return_,
    exitRepeat,
    error,
  };
  explicit Stmt(Kind k) : kind(k) {}
  virtual ~Stmt() = default;
  Kind kind;
  SourceRange range;
};

struct ExpressionStmt : Stmt {
  explicit ExpressionStmt(ExprPtr e) : Stmt(Kind::expression), expr(std::move(e)) {}
  ExprPtr expr;
};

struct Set : Stmt {
  Set(ExprPtr t, ExprPtr v) : Stmt(Kind::set), target(std::move(t)), value(std::move(v)) {}
  ExprPtr target;
  ExprPtr value;
};

struct Tell : Stmt {
  Tell() : Stmt(Kind::tell) {}
  ExprPtr target;
  Block body;
};

struct If : Stmt {
  If() : Stmt(Kind::if_) {}
  std::vector<std::pair<ExprPtr, Block>> branches;
  std::optional<Block> otherwise;
};

struct Repeat : Stmt {
  explicit Repeat(Kind k) : Stmt(k) {}
  std::string variable;  // repeat with
  ExprPtr first;         // the list, the start, the count, or the condition
  ExprPtr last;          // repeat with ... to
  ExprPtr step;          // repeat with ... by
  bool until = false;    // repeat until
  Block body;
};

struct Try : Stmt {
  Try() : Stmt(Kind::try_) {}
  Block body;
  std::optional<std::string> messageVariable;
  std::optional<std::string> numberVariable;
  Block handler;
};

struct Considering : Stmt {
  Considering() : Stmt(Kind::considering) {}
  bool ignoring = false;
  bool applicationResponses = false;
  bool case_ = false;
  Block body;
};

// `with timeout of n seconds`: how long each Apple event in it waits for its reply.
struct Timeout : Stmt {
  Timeout() : Stmt(Kind::timeout) {}
  ExprPtr seconds;
  Block body;
};

// `return x`, `error "text" number n`.
struct ValueStmt : Stmt {
  explicit ValueStmt(Kind k) : Stmt(k) {}
  ExprPtr value;
  ExprPtr number;
};

struct Script {
  Block body;
};

}  // namespace sim::applescript::ast
