#include "Platform/Sim/AppleScript/Interpreter.h"

#include "Platform/Sim/AppleScript/Evaluator.h"
#include "Platform/Sim/AppleScript/Parser.h"
#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim::applescript {

namespace {

// osascript counts positions in UTF-16 units, as the text system stores the script.
std::size_t utf16Offset(const std::string& source, std::size_t byteOffset) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < byteOffset && i < source.size(); ++i) {
    const auto byte = static_cast<unsigned char>(source[i]);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string errorLine(const std::string& source, const ScriptError& error, const char* kind) {
  const SourceRange range = error.range().value_or(SourceRange{0, source.size()});
  return std::to_string(utf16Offset(source, range.begin)) + ":" + std::to_string(utf16Offset(source, range.end)) +
         ": " + kind + ": " + error.what() + " (" + std::to_string(error.number()) + ")\n";
}

// The language's own element and property words, beside any dictionary's.
void addLanguageTerms(Terminology& terms) {
  terms.addClass("item", "items");
  terms.addProperty("length");
  terms.addProperty("POSIX path");
}

}  // namespace

Outcome runScript(const std::string& source, ObjectModel& model, std::uint64_t stepLimit) {
  Terminology terms;
  addLanguageTerms(terms);
  model.addTerminology(terms);
  Outcome outcome;
  ast::Script script;
  try {
    script = parse(source, terms);
  } catch (const ScriptError& error) {
    outcome.errorOutput = errorLine(source, error, "syntax error");
    outcome.exitCode = 1;
    return outcome;
  }
  Evaluator evaluator(model, source, stepLimit);
  try {
    const Value result = evaluator.run(script);
    if (!result.is(Value::Kind::nothing)) outcome.output = formatForOutput(result) + "\n";
  } catch (const ScriptError& error) {
    outcome.errorOutput = errorLine(source, error, "execution error");
    outcome.exitCode = 1;
  } catch (const StepLimitReached& limit) {
    outcome.errorOutput = errorLine(source, ScriptError(ErrorNumber::timedOut, limit.what()), "execution error");
    outcome.exitCode = 1;
  }
  outcome.events = evaluator.events();
  return outcome;
}

}  // namespace sim::applescript
