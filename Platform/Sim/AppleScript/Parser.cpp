#include "Platform/Sim/AppleScript/Parser.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "Platform/Sim/AppleScript/Lexer.h"

namespace sim::applescript {

namespace {

using namespace ast;

const std::set<std::string, std::less<>>& keywords() {
  static const std::set<std::string, std::less<>> words = {
      "about",       "above",   "after",     "against",   "and",         "application", "apart",     "around",
      "as",          "aside",   "at",        "back",      "before",      "begin",       "begins",    "beginning",
      "behind",      "below",   "beneath",   "beside",    "between",     "but",         "by",        "comes",
      "considering", "contain", "contained", "contains",  "continue",    "copy",        "count",     "div",
      "does",        "eighth",  "else",      "end",       "ends",        "equal",       "equals",    "error",
      "every",       "exit",    "false",     "fifth",     "first",       "for",         "fourth",    "from",
      "front",       "get",     "given",     "global",    "greater",     "if",          "ignoring",  "in",
      "instead",     "into",    "is",        "it",        "its",         "last",        "less",      "local",
      "make",        "me",      "middle",    "missing",   "mod",         "my",          "new",       "ninth",
      "not",         "of",      "on",        "onto",      "or",          "out",         "over",      "prop",
      "property",    "put",     "ref",       "reference", "repeat",      "return",      "returning", "script",
      "second",      "set",     "seventh",   "since",     "sixth",       "some",        "start",     "starts",
      "tell",        "tenth",   "than",      "that",      "the",         "then",        "third",     "through",
      "thru",        "timeout", "times",     "to",        "transaction", "true",        "try",       "until",
      "where",       "while",   "whose",     "with",      "without"};
  return words;
}

// Keywords that may begin an expression.
const std::set<std::string, std::less<>>& expressionKeywords() {
  static const std::set<std::string, std::less<>> words = {
      "application", "count", "every",  "false", "first", "get",     "it",     "last",  "make",  "missing", "not",
      "second",      "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth", "true"};
  return words;
}

std::optional<std::size_t> ordinalOf(std::string_view word) {
  static constexpr std::array<std::string_view, 10> ordinals = {"first", "second",  "third",  "fourth", "fifth",
                                                                "sixth", "seventh", "eighth", "ninth",  "tenth"};
  for (std::size_t i = 0; i < ordinals.size(); ++i) {
    if (word == ordinals[i]) return i + 1;
  }
  return std::nullopt;
}

std::optional<Value> languageConstant(std::string_view word) {
  if (word == "linefeed") return Value("\n");
  if (word == "return") return Value("\r");
  if (word == "tab") return Value("\t");
  if (word == "space") return Value(" ");
  if (word == "quote") return Value("\"");
  return std::nullopt;
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const Terminology& terms) : tokens_(std::move(tokens)), terms_(terms) {}

  Script script() {
    Script result;
    result.body = block();
    if (!at(TokenKind::end)) expected("end of line");
    return result;
  }

 private:
  // --- tokens -------------------------------------------------------------

  const Token& peek(std::size_t k = 0) const {
    const std::size_t index = std::min(pos_ + k, tokens_.size() - 1);
    return tokens_[index];
  }
  bool at(TokenKind kind, std::size_t k = 0) const { return peek(k).kind == kind; }
  std::string wordAt(std::size_t k = 0) const {
    return at(TokenKind::word, k) ? lowerAscii(peek(k).text) : std::string();
  }
  bool isWord(std::string_view word, std::size_t k = 0) const { return wordAt(k) == word; }
  bool isSymbol(std::string_view symbol, std::size_t k = 0) const {
    return at(TokenKind::symbol, k) && peek(k).text == symbol;
  }
  bool atLineEnd() const { return at(TokenKind::newline) || at(TokenKind::end); }

  const Token& advance() {
    const Token& token = tokens_[pos_];
    lastEnd_ = token.range.end;
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return token;
  }
  void advance(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) advance();
  }
  bool acceptWord(std::string_view word) {
    if (!isWord(word)) return false;
    advance();
    return true;
  }
  // A run of words such as "is greater than"; consumed only when all match.
  bool acceptWords(std::initializer_list<std::string_view> words) {
    std::size_t k = 0;
    for (std::string_view word : words) {
      if (!isWord(word, k++)) return false;
    }
    advance(words.size());
    return true;
  }
  bool acceptSymbol(std::string_view symbol) {
    if (!isSymbol(symbol)) return false;
    advance();
    return true;
  }

  bool isKeyword(std::size_t k = 0) const { return keywords().contains(wordAt(k)); }

  // The dictionary phrase that starts at token k, if any.
  const Term* termAt(std::size_t k = 0) const {
    std::vector<std::string_view> words;
    for (std::size_t i = k; i < k + terms_.longestPhrase() && at(TokenKind::word, i); ++i) {
      words.push_back(peek(i).text);
    }
    if (words.empty()) return nullptr;
    return terms_.longestMatch(words);
  }

  bool isPlainIdentifier(std::size_t k = 0) const {
    return at(TokenKind::word, k) && !isKeyword(k) && !termAt(k) && !languageConstant(wordAt(k));
  }

  std::string describe(std::size_t k = 0) const {
    const Token& token = peek(k);
    switch (token.kind) {
      case TokenKind::end: return "end of script";
      case TokenKind::newline: return "end of line";
      case TokenKind::string: return "“\"”";
      case TokenKind::integer: return "number";
      case TokenKind::real: return "real number";
      case TokenKind::constant: return "application constant or consideration";
      case TokenKind::unknown: return "unknown token";
      case TokenKind::symbol: return "“" + token.text + "”";
      case TokenKind::word: break;
    }
    if (isKeyword(k)) return "“" + wordAt(k) + "”";
    if (const Term* term = termAt(k)) {
      if (term->command) return "command name";
      if (term->elementClass) return "class name";
      if (term->property) return "property";
      return "application constant or consideration";
    }
    return "identifier";
  }

  [[noreturn]] void expected(const std::string& what) const {
    throw ScriptError(ErrorNumber::syntax, "Expected " + what + " but found " + describe() + ".", peek().range);
  }

  // Scripts nest a few levels; the limit keeps hostile text from exhausting the stack.
  static constexpr int maxNesting = 400;
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : parser_(parser) {
      if (++parser_.nesting_ > maxNesting) {
        --parser_.nesting_;
        throw ScriptError(ErrorNumber::syntax, "The script is nested too deeply.", parser_.peek().range);
      }
    }
    ~Nesting() { --parser_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };

  template <class Node>
  std::unique_ptr<Node> finish(std::unique_ptr<Node> node, std::size_t begin) const {
    node->range = {begin, lastEnd_};
    return node;
  }
  std::size_t here() const { return peek().range.begin; }

  // --- statements ---------------------------------------------------------

  bool atBlockEnd() const {
    return at(TokenKind::end) || isWord("end") || isWord("else") || (isWord("on") && isWord("error", 1));
  }

  Block block() {
    Block statements;
    while (true) {
      while (acceptNewline()) {
      }
      if (atBlockEnd()) return statements;
      statements.push_back(statement(false));
      if (!acceptNewline() && !at(TokenKind::end)) expected("end of line");
    }
  }

  bool acceptNewline() {
    if (!at(TokenKind::newline)) return false;
    advance();
    return true;
  }

  // A block's first line ends here; the end of the script is left for the
  // block's own "Expected “end”" error.
  void requireNewline() {
    if (!acceptNewline() && !at(TokenKind::end)) expected("end of line");
  }

  // `end`, `end tell`; a block left open or closed by the wrong keyword is
  // the usual way a generated script goes wrong.
  void blockEnd(std::string_view keyword, std::string_view alternative = {}) {
    if (!isWord("end")) expected("“end”");
    static const std::set<std::string, std::less<>> blockWords = {"tell",        "if",       "repeat", "try",
                                                                  "considering", "ignoring", "error",  "timeout"};
    const std::string next = wordAt(1);
    if (next == keyword || (!alternative.empty() && next == alternative)) {
      advance(2);
      return;
    }
    if (blockWords.contains(next)) {
      const SourceRange range{peek().range.begin, peek(1).range.end};
      throw ScriptError(ErrorNumber::syntax,
                        "Expected “end” or “end " + std::string(keyword) + "” but found “end " + next + "”.", range);
    }
    advance();
  }

  StmtPtr statement(bool oneLine) {
    const Nesting nesting(*this);
    const std::size_t begin = here();
    // Dictionary commands first: "set volume" is no `set` statement.
    if (const Term* term = termAt(); term && term->command) {
      return finish(std::make_unique<ExpressionStmt>(expression()), begin);
    }
    const std::string word = wordAt();
    if (word == "tell") return tell(oneLine);
    if (word == "if") return ifStatement(oneLine);
    if (word == "set") return setStatement();
    if (word == "return") {
      advance();
      auto stmt = std::make_unique<ValueStmt>(Stmt::Kind::return_);
      if (!atLineEnd()) stmt->value = expression();
      return finish(std::move(stmt), begin);
    }
    if (word == "exit") {
      advance();
      acceptWord("repeat");
      return finish(std::make_unique<Stmt>(Stmt::Kind::exitRepeat), begin);
    }
    if (word == "error") {
      advance();
      auto stmt = std::make_unique<ValueStmt>(Stmt::Kind::error);
      if (!atLineEnd() && !isWord("number")) stmt->value = expression();
      if (acceptWord("number")) stmt->number = expression();
      return finish(std::move(stmt), begin);
    }
    if (!oneLine) {
      if (word == "repeat") return repeat();
      if (word == "try") return tryStatement();
      if (word == "considering" || word == "ignoring") return considering();
      if (word == "with" && wordAt(1) == "timeout") return timeoutBlock();
    }
    return finish(std::make_unique<ExpressionStmt>(expression()), begin);
  }

  StmtPtr tell(bool oneLine) {
    const std::size_t begin = here();
    advance();
    auto stmt = std::make_unique<Tell>();
    stmt->target = expression();
    if (acceptWord("to")) {
      stmt->body.push_back(statement(true));
      return finish(std::move(stmt), begin);
    }
    if (oneLine) expected("“to”");
    requireNewline();
    stmt->body = block();
    blockEnd("tell");
    return finish(std::move(stmt), begin);
  }

  StmtPtr ifStatement(bool oneLine) {
    const std::size_t begin = here();
    advance();
    auto stmt = std::make_unique<If>();
    ExprPtr condition = expression();
    const bool then = acceptWord("then");
    if (!atLineEnd()) {
      if (!then) expected("“then”");
      Block single;
      single.push_back(statement(true));
      stmt->branches.emplace_back(std::move(condition), std::move(single));
      return finish(std::move(stmt), begin);
    }
    if (oneLine) expected("expression");
    requireNewline();
    stmt->branches.emplace_back(std::move(condition), block());
    while (isWord("else")) {
      advance();
      if (acceptWord("if")) {
        ExprPtr next = expression();
        acceptWord("then");
        requireNewline();
        stmt->branches.emplace_back(std::move(next), block());
        continue;
      }
      requireNewline();
      stmt->otherwise = block();
      break;
    }
    blockEnd("if");
    return finish(std::move(stmt), begin);
  }

  std::string variableName() {
    if (!isPlainIdentifier()) expected("variable name");
    return advance().text;
  }

  StmtPtr repeat() {
    const std::size_t begin = here();
    advance();
    std::unique_ptr<Repeat> stmt;
    if (atLineEnd()) {
      stmt = std::make_unique<Repeat>(Stmt::Kind::repeatForever);
    } else if (acceptWord("with")) {
      const std::string variable = variableName();
      if (acceptWord("in")) {
        stmt = std::make_unique<Repeat>(Stmt::Kind::repeatIn);
        stmt->first = expression();
      } else if (acceptWord("from")) {
        stmt = std::make_unique<Repeat>(Stmt::Kind::repeatFrom);
        stmt->first = expression();
        if (!acceptWord("to")) expected("“to”");
        stmt->last = expression();
        if (acceptWord("by")) stmt->step = expression();
      } else {
        expected("“from” or “in”");
      }
      stmt->variable = variable;
    } else if (isWord("while") || isWord("until")) {
      stmt = std::make_unique<Repeat>(Stmt::Kind::repeatWhile);
      stmt->until = lowerAscii(advance().text) == "until";
      stmt->first = expression();
    } else {
      stmt = std::make_unique<Repeat>(Stmt::Kind::repeatTimes);
      stmt->first = expression();
      if (!acceptWord("times")) expected("“times”");
    }
    requireNewline();
    stmt->body = block();
    blockEnd("repeat");
    return finish(std::move(stmt), begin);
  }

  StmtPtr tryStatement() {
    const std::size_t begin = here();
    advance();
    auto stmt = std::make_unique<Try>();
    requireNewline();
    stmt->body = block();
    if (acceptWords({"on", "error"})) {
      if (isPlainIdentifier()) stmt->messageVariable = advance().text;
      if (acceptWord("number")) stmt->numberVariable = variableName();
      requireNewline();
      stmt->handler = block();
    }
    blockEnd("try", "error");
    return finish(std::move(stmt), begin);
  }

  StmtPtr considering() {
    const std::size_t begin = here();
    auto stmt = std::make_unique<Considering>();
    stmt->ignoring = lowerAscii(advance().text) == "ignoring";
    do {
      if (acceptWords({"application", "responses"})) {
        stmt->applicationResponses = true;
      } else if (acceptWord("case")) {
        stmt->case_ = true;
      } else {
        expected("consideration");
      }
    } while (acceptSymbol(",") || acceptWord("and"));
    requireNewline();
    stmt->body = block();
    blockEnd(stmt->ignoring ? "ignoring" : "considering");
    return finish(std::move(stmt), begin);
  }

  StmtPtr timeoutBlock() {
    const std::size_t begin = here();
    advance(2);
    if (!acceptWord("of")) expected("“of”");
    auto stmt = std::make_unique<Timeout>();
    stmt->seconds = expression();
    if (!acceptWord("seconds") && !acceptWord("second")) expected("“seconds”");
    requireNewline();
    stmt->body = block();
    blockEnd("timeout");
    return finish(std::move(stmt), begin);
  }

  StmtPtr setStatement() {
    const std::size_t begin = here();
    advance();
    ExprPtr target = reference();
    if (!acceptWord("to")) expected("“to”");
    ExprPtr value = expression();
    return finish(std::make_unique<Set>(std::move(target), std::move(value)), begin);
  }

  // --- expressions --------------------------------------------------------

  ExprPtr expression() { return orExpression(); }

  ExprPtr binary(BinaryOp op, ExprPtr left, ExprPtr right, std::size_t begin) {
    return finish(std::make_unique<Binary>(op, std::move(left), std::move(right)), begin);
  }

  ExprPtr orExpression() {
    const std::size_t begin = here();
    ExprPtr left = andExpression();
    while (acceptWord("or")) left = binary(BinaryOp::orOp, std::move(left), andExpression(), begin);
    return left;
  }

  ExprPtr andExpression() {
    const std::size_t begin = here();
    ExprPtr left = notExpression();
    while (acceptWord("and")) left = binary(BinaryOp::andOp, std::move(left), notExpression(), begin);
    return left;
  }

  ExprPtr notExpression() {
    const Nesting nesting(*this);
    const std::size_t begin = here();
    if (acceptWord("not")) {
      return finish(std::make_unique<UnaryExpr>(Expr::Kind::logicalNot, notExpression()), begin);
    }
    return comparison();
  }

  std::optional<BinaryOp> comparisonOperator() {
    if (at(TokenKind::symbol)) {
      static const std::pair<std::string_view, BinaryOp> symbols[] = {
          {"=", BinaryOp::equal},   {"\u2260", BinaryOp::notEqual},    {"<", BinaryOp::less},
          {">", BinaryOp::greater}, {"\u2264", BinaryOp::lessOrEqual}, {"\u2265", BinaryOp::greaterOrEqual}};
      for (const auto& [symbol, op] : symbols) {
        if (acceptSymbol(symbol)) return op;
      }
      return std::nullopt;
    }
    if (acceptWords({"is", "not", "equal", "to"})) return BinaryOp::notEqual;
    if (acceptWords({"is", "not", "in"})) return BinaryOp::isNotIn;
    if (acceptWords({"is", "not", "contained", "by"})) return BinaryOp::isNotIn;
    if (acceptWords({"is", "not"})) return BinaryOp::notEqual;
    if (acceptWords({"is", "equal", "to"})) return BinaryOp::equal;
    if (acceptWords({"is", "greater", "than", "or", "equal", "to"})) return BinaryOp::greaterOrEqual;
    if (acceptWords({"is", "greater", "than"})) return BinaryOp::greater;
    if (acceptWords({"is", "less", "than", "or", "equal", "to"})) return BinaryOp::lessOrEqual;
    if (acceptWords({"is", "less", "than"})) return BinaryOp::less;
    if (acceptWords({"is", "in"}) || acceptWords({"is", "contained", "by"})) return BinaryOp::isIn;
    if (acceptWord("is") || acceptWord("equals")) return BinaryOp::equal;
    if (acceptWord("contains")) return BinaryOp::contains;
    if (acceptWords({"does", "not", "contain"})) return BinaryOp::notContains;
    if (acceptWords({"starts", "with"}) || acceptWords({"begins", "with"}) || acceptWords({"start", "with"}) ||
        acceptWords({"begin", "with"})) {
      return BinaryOp::startsWith;
    }
    if (acceptWords({"ends", "with"}) || acceptWords({"end", "with"})) return BinaryOp::endsWith;
    if (acceptWords({"comes", "before"})) return BinaryOp::less;
    if (acceptWords({"comes", "after"})) return BinaryOp::greater;
    return std::nullopt;
  }

  ExprPtr comparison() {
    const std::size_t begin = here();
    ExprPtr left = coercion();
    if (auto op = comparisonOperator()) return binary(*op, std::move(left), coercion(), begin);
    return left;
  }

  TypeClass typeClass() {
    static const std::pair<std::string_view, TypeClass> names[] = {
        {"text", TypeClass::text}, {"string", TypeClass::text},   {"integer", TypeClass::integer},
        {"real", TypeClass::real}, {"number", TypeClass::number}, {"boolean", TypeClass::boolean},
        {"list", TypeClass::list}, {"record", TypeClass::record}, {"alias", TypeClass::alias}};
    if (acceptWords({"unicode", "text"})) return TypeClass::text;
    for (const auto& [name, type] : names) {
      if (acceptWord(name)) return type;
    }
    expected("class name");
  }

  ExprPtr coercion() {
    const std::size_t begin = here();
    ExprPtr operand = concatenation();
    while (acceptWord("as")) operand = finish(std::make_unique<Coercion>(std::move(operand), typeClass()), begin);
    return operand;
  }

  ExprPtr concatenation() {
    const std::size_t begin = here();
    ExprPtr left = additive();
    while (acceptSymbol("&")) left = binary(BinaryOp::concat, std::move(left), additive(), begin);
    return left;
  }

  ExprPtr additive() {
    const std::size_t begin = here();
    ExprPtr left = multiplicative();
    while (true) {
      if (acceptSymbol("+")) {
        left = binary(BinaryOp::add, std::move(left), multiplicative(), begin);
      } else if (acceptSymbol("-")) {
        left = binary(BinaryOp::subtract, std::move(left), multiplicative(), begin);
      } else {
        return left;
      }
    }
  }

  ExprPtr multiplicative() {
    const std::size_t begin = here();
    ExprPtr left = power();
    while (true) {
      std::optional<BinaryOp> op;
      if (acceptSymbol("*")) op = BinaryOp::multiply;
      else if (acceptSymbol("/")) op = BinaryOp::divide;
      else if (acceptWord("div")) op = BinaryOp::intDivide;
      else if (acceptWord("mod")) op = BinaryOp::modulo;
      if (!op) return left;
      left = binary(*op, std::move(left), power(), begin);
    }
  }

  ExprPtr power() {
    const std::size_t begin = here();
    ExprPtr base = unary();
    if (acceptSymbol("^")) return binary(BinaryOp::power, std::move(base), power(), begin);
    return base;
  }

  ExprPtr unary() {
    const Nesting nesting(*this);
    const std::size_t begin = here();
    if (acceptSymbol("-")) return finish(std::make_unique<UnaryExpr>(Expr::Kind::negate, unary()), begin);
    if (acceptSymbol("+")) return unary();
    return reference();
  }

  // A reference with its `of` chain, or any other primary.
  ExprPtr reference() {
    const std::size_t begin = here();
    if (!at(TokenKind::word)) return primary();
    const std::string word = wordAt();

    if (const Term* term = termAt()) {
      if (term->command) return command(*term);
      if (term->elementClass && (term->plural || keyStarts(term->wordCount))) {
        auto element = std::make_unique<ElementRef>();
        element->elementClass = *term->elementClass;
        advance(term->wordCount);
        if (!term->plural) {
          element->selector = Selector::index;
          element->key = key();
        }
        return elementTail(std::move(element), begin);
      }
      if (auto constant = languageConstant(word); constant && term->wordCount == 1) {
        advance();
        return finish(std::make_unique<Literal>(*constant), begin);
      }
      if (term->constant) {
        advance(term->wordCount);
        return finish(std::make_unique<Literal>(*term->constant), begin);
      }
      advance(term->wordCount);
      return propertyTail(term->elementClass.value_or(term->phrase), begin);
    }

    if (auto ordinal = ordinalOf(word); ordinal || word == "every" || word == "last") {
      return selectedElement(begin);
    }
    if (auto constant = languageConstant(word)) {
      advance();
      return finish(std::make_unique<Literal>(*constant), begin);
    }
    if (word == "true" || word == "false") {
      advance();
      return finish(std::make_unique<Literal>(Value(word == "true")), begin);
    }
    if (acceptWords({"missing", "value"})) return finish(std::make_unique<Literal>(Value(MissingValue{})), begin);
    if (word == "it") {
      advance();
      return finish(std::make_unique<It>(), begin);
    }
    if (word == "application") {
      advance();
      return finish(std::make_unique<UnaryExpr>(Expr::Kind::application, primary()), begin);
    }
    if (acceptWords({"posix", "file"})) {
      return finish(std::make_unique<UnaryExpr>(Expr::Kind::posixFile, primary()), begin);
    }
    if (word == "count") {
      advance();
      acceptWord("of");
      return finish(std::make_unique<UnaryExpr>(Expr::Kind::count, unary()), begin);
    }
    if (word == "get") {
      advance();
      return expression();
    }
    if (word == "make") return make();
    if (isPlainIdentifier()) {
      const std::string name = advance().text;
      if (isWord("of")) return propertyTail(lowerAscii(name), begin);
      return finish(std::make_unique<Variable>(name), begin);
    }
    expected("expression");
  }

  ExprPtr propertyTail(const std::string& name, std::size_t begin) {
    ExprPtr container;
    if (acceptWord("of")) container = reference();
    return finish(std::make_unique<PropertyRef>(name, std::move(container)), begin);
  }

  // `every item`, `first process`, `second window`, `last tab`.
  ExprPtr selectedElement(std::size_t begin) {
    const std::string word = advance().text;
    const std::string selector = lowerAscii(word);
    const Term* term = termAt();
    if (!term || !term->elementClass) expected("class name");
    auto element = std::make_unique<ElementRef>();
    element->elementClass = *term->elementClass;
    advance(term->wordCount);
    if (selector == "every") {
      element->selector = Selector::every;
    } else if (selector == "last") {
      element->selector = Selector::last;
    } else {
      element->selector = Selector::first;
      element->ordinal = *ordinalOf(selector);
    }
    return elementTail(std::move(element), begin);
  }

  ExprPtr elementTail(std::unique_ptr<ElementRef> element, std::size_t begin) {
    if (acceptWord("whose") || acceptWord("where")) element->filter = expression();
    if (acceptWord("of")) element->container = reference();
    if (!element->filter && (acceptWord("whose") || acceptWord("where"))) element->filter = expression();
    return finish(std::move(element), begin);
  }

  // After a singular class name: what can stand as its index or name.
  bool keyStarts(std::size_t k) const {
    switch (peek(k).kind) {
      case TokenKind::integer:
      case TokenKind::real:
      case TokenKind::string: return true;
      case TokenKind::symbol: return peek(k).text == "(" || (peek(k).text == "-" && (at(TokenKind::integer, k + 1)));
      case TokenKind::word: return isPlainIdentifier(k);
      default: return false;
    }
  }

  ExprPtr key() {
    const std::size_t begin = here();
    if (acceptSymbol("-")) return finish(std::make_unique<UnaryExpr>(Expr::Kind::negate, primary()), begin);
    if (isPlainIdentifier()) return finish(std::make_unique<Variable>(advance().text), begin);
    return primary();
  }

  bool expressionStarts() const {
    switch (peek().kind) {
      case TokenKind::word: return !isKeyword() || expressionKeywords().contains(wordAt());
      case TokenKind::symbol: return isSymbol("(") || isSymbol("{") || isSymbol("-");
      case TokenKind::newline:
      case TokenKind::end:
      case TokenKind::unknown: return false;
      default: return true;
    }
  }

  // The label of one of the command's parameters at the current position, longest first.
  std::optional<std::string> label(const CommandSyntax& syntax) const {
    std::optional<std::string> best;
    std::size_t bestWords = 0;
    for (const std::string& candidate : syntax.labels) {
      std::size_t words = 0;
      std::size_t start = 0;
      bool matches = true;
      while (start <= candidate.size()) {
        std::size_t space = candidate.find(' ', start);
        if (space == std::string::npos) space = candidate.size();
        if (!isWord(std::string_view(candidate).substr(start, space - start), words)) {
          matches = false;
          break;
        }
        ++words;
        start = space + 1;
      }
      if (matches && words > bestWords) {
        best = candidate;
        bestWords = words;
      }
    }
    return best;
  }

  ExprPtr command(const Term& term) {
    const std::size_t begin = here();
    advance(term.wordCount);
    auto call = std::make_unique<CommandExpr>();
    call->name = term.phrase;
    const CommandSyntax& syntax = *term.command;
    if (syntax.directParameter && !label(syntax) && expressionStarts()) call->direct = expression();
    while (auto name = label(syntax)) {
      std::size_t words = static_cast<std::size_t>(std::count(name->begin(), name->end(), ' ')) + 1;
      advance(words);
      call->parameters.emplace_back(*name, expression());
    }
    return finish(std::move(call), begin);
  }

  // make new <class> [at <location>] [with properties <record>]
  ExprPtr make() {
    const std::size_t begin = here();
    advance();
    if (!acceptWord("new")) expected("“new”");
    const Term* term = termAt();
    if (!term || !term->elementClass) expected("class name");
    auto call = std::make_unique<CommandExpr>();
    call->name = "make";
    call->newClass = *term->elementClass;
    advance(term->wordCount);
    if (acceptWord("at")) {
      const std::size_t locationBegin = here();
      if ((isWord("end") || isWord("beginning")) && isWord("of", 1)) {
        const bool atEnd = isWord("end");
        advance(2);
        call->location = finish(std::make_unique<Insertion>(atEnd, reference()), locationBegin);
      } else {
        call->location = reference();
      }
    }
    if (acceptWords({"with", "properties"})) call->parameters.emplace_back("with properties", expression());
    return finish(std::move(call), begin);
  }

  ExprPtr primary() {
    const Nesting nesting(*this);
    const std::size_t begin = here();
    const Token& token = peek();
    switch (token.kind) {
      case TokenKind::integer: advance(); return finish(std::make_unique<Literal>(Value(token.integer)), begin);
      case TokenKind::real: advance(); return finish(std::make_unique<Literal>(Value(token.real)), begin);
      case TokenKind::string: advance(); return finish(std::make_unique<Literal>(Value(token.text)), begin);
      case TokenKind::constant: {
        advance();
        Constant constant{token.text, terms_.constantName(token.text).value_or("")};
        return finish(std::make_unique<Literal>(Value(std::move(constant))), begin);
      }
      default: break;
    }
    if (acceptSymbol("(")) {
      ExprPtr inner = expression();
      if (!acceptSymbol(")")) expected("“)”");
      inner->range = {begin, lastEnd_};
      return inner;
    }
    if (acceptSymbol("{")) return listOrRecord(begin);
    expected("expression");
  }

  // The words of a record label ahead, followed by ":", or 0.
  std::size_t recordLabelAhead() const {
    if (const Term* term = termAt(); term && isSymbol(":", term->wordCount)) return term->wordCount;
    if (at(TokenKind::word) && isSymbol(":", 1)) return 1;
    return 0;
  }

  ExprPtr listOrRecord(std::size_t begin) {
    if (acceptSymbol("}")) return finish(std::make_unique<ListExpr>(), begin);
    if (recordLabelAhead()) {
      auto record = std::make_unique<RecordExpr>();
      do {
        const std::size_t words = recordLabelAhead();
        if (!words) expected("property");
        const Term* term = termAt();
        std::string name = term && term->wordCount == words ? term->phrase : peek().text;
        advance(words + 1);
        record->fields.emplace_back(std::move(name), expression());
      } while (acceptSymbol(","));
      if (!acceptSymbol("}")) expected("“,” or “}”");
      return finish(std::move(record), begin);
    }
    auto list = std::make_unique<ListExpr>();
    do {
      list->items.push_back(expression());
    } while (acceptSymbol(","));
    if (!acceptSymbol("}")) expected("“,” or “}”");
    return finish(std::move(list), begin);
  }

  std::vector<Token> tokens_;
  const Terminology& terms_;
  std::size_t pos_ = 0;
  std::size_t lastEnd_ = 0;
  int nesting_ = 0;
};

}  // namespace

ast::Script parse(const std::string& source, const Terminology& terms) {
  return Parser(tokenize(source), terms).script();
}

}  // namespace sim::applescript
