#include "Platform/Sim/AppleScript/Terminology.h"

#include <algorithm>

namespace sim::applescript {

std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

Term& Terminology::entry(const std::string& phrase) {
  const std::string key = lowerAscii(phrase);
  Term& term = terms_[key];
  term.phrase = key;
  term.wordCount = static_cast<std::size_t>(std::count(key.begin(), key.end(), ' ')) + 1;
  longestPhrase_ = std::max(longestPhrase_, term.wordCount);
  return term;
}

void Terminology::addProperty(const std::string& phrase) { entry(phrase).property = true; }

void Terminology::addClass(const std::string& singular, const std::string& plural) {
  entry(singular).elementClass = lowerAscii(singular);
  Term& many = entry(plural);
  many.elementClass = lowerAscii(singular);
  many.plural = true;
}

void Terminology::addCommand(const std::string& phrase, CommandSyntax syntax) {
  for (std::string& label : syntax.labels) label = lowerAscii(label);
  entry(phrase).command = std::move(syntax);
}

void Terminology::addConstant(const std::string& phrase, Value value) { entry(phrase).constant = std::move(value); }

const Term* Terminology::find(const std::string& phrase) const {
  const auto it = terms_.find(lowerAscii(phrase));
  return it == terms_.end() ? nullptr : &it->second;
}

const Term* Terminology::longestMatch(const std::vector<std::string_view>& words) const {
  for (std::size_t n = std::min(words.size(), longestPhrase_); n > 0; --n) {
    std::string phrase;
    for (std::size_t i = 0; i < n; ++i) {
      if (i) phrase += ' ';
      phrase += lowerAscii(words[i]);
    }
    if (const Term* term = find(phrase)) return term;
  }
  return nullptr;
}

std::optional<std::string> Terminology::constantName(const std::string& code) const {
  for (const auto& [phrase, term] : terms_) {
    if (term.constant && term.constant->is(Value::Kind::constant) && term.constant->constant().code == code) {
      return phrase;
    }
  }
  return std::nullopt;
}

}  // namespace sim::applescript
