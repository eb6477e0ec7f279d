#include "Platform/Sim/AppleScript/Lexer.h"

#include <cerrno>
#include <cstdlib>

namespace sim::applescript {

namespace {

constexpr std::string_view continuation = "\u00AC";                              // ¬
constexpr std::string_view openChevron = "\u00AB";                               // «
constexpr std::string_view closeChevron = "\u00BB";                              // »
constexpr std::string_view multiByteSymbols[] = {"\u2260", "\u2264", "\u2265"};  // ≠ ≤ ≥

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(const std::string& source) : s_(source) {}

  std::vector<Token> run() {
    while (i_ < s_.size()) step();
    push(TokenKind::end, "", i_, i_);
    return std::move(tokens_);
  }

 private:
  bool at(std::string_view text) const { return s_.compare(i_, text.size(), text) == 0; }

  void push(TokenKind kind, std::string text, std::size_t begin, std::size_t end) {
    Token token;
    token.kind = kind;
    token.text = std::move(text);
    token.range = {begin, end};
    tokens_.push_back(std::move(token));
  }

  [[noreturn]] void fail(const std::string& message, std::size_t begin, std::size_t end) const {
    throw ScriptError(ErrorNumber::syntax, message, SourceRange{begin, end});
  }

  void step() {
    const char c = s_[i_];
    if (c == ' ' || c == '\t') {
      ++i_;
    } else if (c == '\n' || c == '\r') {
      const std::size_t begin = i_;
      i_ += (c == '\r' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') ? 2 : 1;
      push(TokenKind::newline, "", begin, i_);
    } else if (at("--") || c == '#') {
      while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
    } else if (at("(*")) {
      blockComment();
    } else if (at(continuation)) {
      lineContinuation();
    } else if (c == '"') {
      stringLiteral();
    } else if (isDigit(c)) {
      number();
    } else if (isWordStart(c)) {
      const std::size_t begin = i_;
      while (i_ < s_.size() && isWordChar(s_[i_])) ++i_;
      push(TokenKind::word, s_.substr(begin, i_ - begin), begin, i_);
    } else if (at(openChevron)) {
      chevron();
    } else {
      symbol();
    }
  }

  void blockComment() {
    int depth = 0;
    while (i_ < s_.size()) {
      if (at("(*")) {
        ++depth;
        i_ += 2;
      } else if (at("*)")) {
        i_ += 2;
        if (--depth == 0) return;
      } else {
        ++i_;
      }
    }
    fail("Expected “*)” but found end of script.", s_.size(), s_.size());
  }

  void lineContinuation() {
    i_ += continuation.size();
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    if (at("\r\n")) {
      i_ += 2;
    } else if (i_ < s_.size() && (s_[i_] == '\n' || s_[i_] == '\r')) {
      ++i_;
    }
  }

  void stringLiteral() {
    const std::size_t begin = i_++;
    std::string value;
    while (true) {
      if (i_ >= s_.size()) fail("Expected “\"” but found end of script.", s_.size(), s_.size());
      const char c = s_[i_];
      if (c == '"') break;
      if (c != '\\') {
        value += c;
        ++i_;
        continue;
      }
      if (i_ + 1 >= s_.size()) fail("Expected “\"” but found end of script.", s_.size(), s_.size());
      switch (s_[i_ + 1]) {
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        default: fail("Expected “\"” but found unknown token.", i_, i_ + 2);
      }
      i_ += 2;
    }
    ++i_;
    push(TokenKind::string, std::move(value), begin, i_);
  }

  void number() {
    const std::size_t begin = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    bool isReal = false;
    if (i_ + 1 < s_.size() && s_[i_] == '.' && isDigit(s_[i_ + 1])) {
      isReal = true;
      ++i_;
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && isDigit(s_[j])) {
        isReal = true;
        i_ = j;
        while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
      }
    }
    const std::string text = s_.substr(begin, i_ - begin);
    Token token;
    token.text = text;
    token.range = {begin, i_};
    errno = 0;
    const long long parsed = isReal ? 0 : std::strtoll(text.c_str(), nullptr, 10);
    if (!isReal && errno != ERANGE) {
      token.kind = TokenKind::integer;
      token.integer = parsed;
    } else {
      token.kind = TokenKind::real;
      token.real = std::strtod(text.c_str(), nullptr);
    }
    tokens_.push_back(std::move(token));
  }

  // «constant ****code»: an enumerated constant by its raw code.
  void chevron() {
    const std::size_t begin = i_;
    const std::size_t close = s_.find(closeChevron, i_);
    if (close == std::string::npos) fail("Expected “»” but found end of script.", s_.size(), s_.size());
    const std::string inner = s_.substr(i_ + openChevron.size(), close - i_ - openChevron.size());
    i_ = close + closeChevron.size();
    const std::string prefix = "constant ";
    if (inner.size() != prefix.size() + 8 || inner.compare(0, prefix.size(), prefix) != 0) {
      push(TokenKind::unknown, inner, begin, i_);
      return;
    }
    push(TokenKind::constant, inner.substr(prefix.size() + 4), begin, i_);
  }

  void symbol() {
    const std::size_t begin = i_;
    for (std::string_view wide : multiByteSymbols) {
      if (at(wide)) {
        i_ += wide.size();
        push(TokenKind::symbol, std::string(wide), begin, i_);
        return;
      }
    }
    if (at("<=") || at(">=")) {
      const std::string normal = at("<=") ? "\u2264" : "\u2265";
      i_ += 2;
      push(TokenKind::symbol, normal, begin, i_);
      return;
    }
    static const std::string single = "(){},:&+-*/^=<>";
    if (single.find(s_[i_]) != std::string::npos) {
      ++i_;
      push(TokenKind::symbol, std::string(1, s_[begin]), begin, i_);
      return;
    }
    // One unknown character, whole if it is a multi-byte letter or sign.
    ++i_;
    while (i_ < s_.size() && (static_cast<unsigned char>(s_[i_]) & 0xC0) == 0x80) ++i_;
    push(TokenKind::unknown, s_.substr(begin, i_ - begin), begin, i_);
  }

  const std::string& s_;
  std::size_t i_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(const std::string& source) { return Lexer(source).run(); }

}  // namespace sim::applescript
