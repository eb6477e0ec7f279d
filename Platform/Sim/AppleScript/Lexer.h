#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim::applescript {

enum class TokenKind { word, string, integer, real, constant, symbol, newline, unknown, end };

struct Token {
  TokenKind kind = TokenKind::end;
  std::string text;  // word as written, decoded string, symbol, or the constant's code
  std::int64_t integer = 0;
  double real = 0;
  SourceRange range;
};

// Splits script text into tokens. Comments and continuation characters (¬)
// vanish; line ends stay, because statements end there. Throws a syntax
// error only for what no parser could recover: an unterminated string or
// comment, or an escape the language does not have.
std::vector<Token> tokenize(const std::string& source);

}  // namespace sim::applescript
