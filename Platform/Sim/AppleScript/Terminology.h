#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/AppleScript/Value.h"

namespace sim::applescript {

// How a command takes its arguments: an optional direct parameter, then
// labelled parameters in any order ("with title", "subtitle").
struct CommandSyntax {
  bool directParameter = false;
  std::vector<std::string> labels;
};

// What one phrase of an application dictionary means. A phrase may mean
// several things at once ("window" names a class and the desktop's window
// property; "tab" a class and the tab character), and the parser picks by
// what follows.
struct Term {
  std::string phrase;                       // lower case, words separated by one space
  bool property = false;                    // `name of x`
  std::optional<std::string> elementClass;  // the singular class name, for a class or its plural
  bool plural = false;
  std::optional<CommandSyntax> command;
  std::optional<Value> constant;
  std::size_t wordCount = 1;
};

// The words scripts may use beyond the language's own keywords. Phrases are
// matched case-insensitively and longest first, as the script compiler does
// with a dictionary's terms.
class Terminology {
 public:
  void addProperty(const std::string& phrase);
  void addClass(const std::string& singular, const std::string& plural);
  void addCommand(const std::string& phrase, CommandSyntax syntax);
  void addConstant(const std::string& phrase, Value value);

  // The longest phrase that the words starting at `words[0]` spell.
  const Term* longestMatch(const std::vector<std::string_view>& words) const;
  const Term* find(const std::string& phrase) const;
  std::size_t longestPhrase() const { return longestPhrase_; }
  // The name a four-character code prints as, if a dictionary gives one.
  std::optional<std::string> constantName(const std::string& code) const;

 private:
  Term& entry(const std::string& phrase);

  std::map<std::string, Term> terms_;
  std::size_t longestPhrase_ = 1;
};

// ASCII lower case, enough for the language's keywords and dictionary terms.
std::string lowerAscii(std::string_view text);

}  // namespace sim::applescript
