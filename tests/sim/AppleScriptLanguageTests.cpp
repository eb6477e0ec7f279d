// The AppleScript language core against a small made-up application, so
// that the constructs are tested apart from the simulated Mac.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/AppleScript/Interpreter.h"
#include "Platform/Sim/AppleScript/ScriptError.h"

using namespace sim::applescript;
using testing::HasSubstr;

namespace {

// "Shelf": boxes with a name and a weight, a `ping` command, a constant.
class Shelf final : public ObjectModel {
 public:
  struct Box {
    std::string name;
    std::int64_t weight;
  };

  struct Ref final : Object {
    explicit Ref(int i) : index(i) {}
    int index;  // 0: the application
    std::string application() const override { return "Shelf"; }
    std::string describe() const override {
      return index == 0 ? "application \"Shelf\"" : "box " + std::to_string(index);
    }
    bool isApplication() const override { return index == 0; }
  };

  std::vector<Box> boxes{{"Red", 1}, {"green", 3}, {"Blue", 5}};
  std::vector<std::string> pings;
  bool refuses = false;

  void addTerminology(Terminology& terms) const override {
    terms.addClass("box", "boxes");
    terms.addProperty("name");
    terms.addProperty("weight");
    terms.addCommand("ping", {true, {"with note"}});
    terms.addConstant("bright", Constant{"brgt", "bright"});
  }

  ObjectPtr application(const std::string& name) override {
    if (name != "Shelf") throw ScriptError(ErrorNumber::cantGet, "Can’t get application \"" + name + "\".");
    return std::make_shared<Ref>(0);
  }

  Box& box(const ObjectPtr& object) {
    const int index = static_cast<const Ref&>(*object).index;
    if (index < 1 || index > static_cast<int>(boxes.size())) throw cantGetProperty(object, "box");
    return boxes[static_cast<std::size_t>(index - 1)];
  }

  Value property(const ObjectPtr& object, const std::string& name) override {
    if (static_cast<const Ref&>(*object).index == 0) throw cantGetProperty(object, name);
    if (name == "name") return box(object).name;
    if (name == "weight") return box(object).weight;
    throw cantGetProperty(object, name);
  }

  void setProperty(const ObjectPtr& object, const std::string& name, const Value& value) override {
    if (name != "weight" || !value.isNumber() || refuses) throw cantSetProperty(object, name, value);
    box(object).weight = asInteger(value);
  }

  std::vector<ObjectPtr> elements(const ObjectPtr& container, const std::string& elementClass) override {
    if (static_cast<const Ref&>(*container).index != 0 || elementClass != "box") {
      throw applicationError("Shelf", ErrorNumber::cantGet, "Can’t get every " + elementClass + ".");
    }
    std::vector<ObjectPtr> all;
    for (std::size_t i = 1; i <= boxes.size(); ++i) all.push_back(std::make_shared<Ref>(static_cast<int>(i)));
    return all;
  }

  Value command(const CommandCall& call) override {
    if (call.name != "ping" || !call.target) {
      throw ScriptError(ErrorNumber::doesNotUnderstand, "«script» doesn’t understand the “" + call.name + "” message.");
    }
    if (refuses) throw applicationError("Shelf", ErrorNumber::timedOut, "AppleEvent timed out.");
    std::string text = call.direct ? asText(*call.direct) : "";
    if (const Value* note = call.parameter("with note")) text += "/" + asText(*note);
    pings.push_back(text);
    if (text == "quiet") return Value();
    return "pong " + text;
  }

  std::optional<bool> fileIsFolder(const std::string& path) const override {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return std::filesystem::is_directory(path, error);
  }
};

class AppleScriptLanguage : public testing::Test {
 protected:
  Outcome run(const std::string& script) { return runScript(script, shelf); }

  // The printed result of a script that must succeed, without its line end.
  std::string result(const std::string& script) {
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.exitCode, 0) << script << "\n" << outcome.errorOutput;
    EXPECT_EQ(outcome.errorOutput, "");
    std::string text = outcome.output;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  Shelf shelf;
};

struct Case {
  const char* script;
  const char* printed;
};

}  // namespace

// --- results as osascript prints them ---------------------------------------

TEST_F(AppleScriptLanguage, ResultsPrintInOsascriptsHumanReadableForm) {
  for (const Case& c : std::initializer_list<Case>{
           {"return \"plain text\"", "plain text"},
           {"return {1, \"two\", {3, 4}}", "1, two, 3, 4"},
           {"return {a:1, b:\"x\"}", "a:1, b:x"},
           {"return {}", ""},
           {"return 1.5", "1.5"},
           {"return 2.0", "2.0"},
           {"return 10000.0", "1.0E+4"},
           {"return 0.00001", "1.0E-5"},
           {"return 1 / 3", "0.333333333333"},
           {"return true", "true"},
           {"return missing value", "missing value"},
           {"return «constant ****brgt»", "bright"},
           {"return «constant ****zzzz»", "«constant ****zzzz»"},
           {"return bright", "bright"},
           {"set x to 5", "5"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, AScriptWithoutResultPrintsNothing) {
  const Outcome outcome = run("tell application \"Shelf\" to ping \"quiet\"");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorOutput;
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(run("return \"\"").output, "\n");
}

TEST_F(AppleScriptLanguage, ArithmeticKeepsIntegersAndFollowsPrecedence) {
  for (const Case& c : std::initializer_list<Case>{
           {"return -3 + 5 * 2", "7"},
           {"return (1 + 2) * 3", "9"},
           {"return 7 div 2", "3"},
           {"return 7 mod 3", "1"},
           {"return 2 ^ 3", "8.0"},
           {"return 6 / 3", "2.0"},
           {"return \"4\" + 1", "5"},
           {"set n to 1\nset n to n + 1\nreturn n", "2"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, ConcatenationFollowsTheLeftOperand) {
  for (const Case& c : std::initializer_list<Case>{
           {"return \"n\" & 5 & \"|\" & 2.5 & true", "n5|2.5true"},
           {"return count of (5 & \"n\")", "2"},
           {"return {1} & 2 & {3, 4}", "1, 2, 3, 4"},
           {"return count of ({1} & {{2, 3}})", "2"},
           {"return {a:1} & {b:2, a:3}", "a:1, b:2"},
           {"return \"x\" & linefeed & tab & return & space & quote", "x\n\t\r \""},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, CoercionsWithAs) {
  for (const Case& c : std::initializer_list<Case>{
           {"return (\"42\" as integer) + 1", "43"},
           {"return 2.5 as integer", "2"},
           {"return 3.5 as integer", "4"},
           {"return 10.7 as integer as string", "11"},
           {"return (5 as text) & \"!\"", "5!"},
           {"return {1, \"a\", 2.5} as text", "1a2.5"},
           {"return true as text", "true"},
           {"return \"TRUE\" as boolean", "true"},
           {"return \"1.5\" as real", "1.5"},
           {"return \"7\" as number", "7"},
           {"return count of (\"abc\" as list)", "1"},
           {"return {7} as integer", "7"},
           {"return POSIX path of (POSIX file \"/tmp/a b\")", "/tmp/a b"},
           {"return (POSIX file \"/tmp\") as alias", "alias Macintosh HD:tmp:"},
           {"return POSIX path of ((POSIX file \"/tmp\") as alias)", "/tmp/"},
           {"return POSIX file \"/x:y/z\"", "file Macintosh HD:x/y:z"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, FailedCoercionsAreExecutionErrors) {
  struct Failure {
    const char* script;
    const char* message;
  };
  for (const Failure& f : std::initializer_list<Failure>{
           {"return \"x\" as integer", "Can’t make \"x\" into type integer. (-1700)"},
           {"return {1, 2} as integer", "Can’t make {1, 2} into type integer. (-1700)"},
           {"return \"maybe\" as boolean", "Can’t make \"maybe\" into type boolean. (-1700)"},
           {"return (POSIX file \"/no/such/file\") as alias", "File Macintosh HD:no:such:file wasn’t found. (-43)"},
       }) {
    const Outcome outcome = run(f.script);
    EXPECT_EQ(outcome.exitCode, 1) << f.script;
    EXPECT_THAT(outcome.errorOutput, HasSubstr(std::string("execution error: ") + f.message)) << f.script;
  }
}

TEST_F(AppleScriptLanguage, StringLiteralsKnowTheirEscapes) {
  EXPECT_EQ(result(R"(return "say \"hi\" \\ there")"), R"(say "hi" \ there)");
  EXPECT_EQ(result(R"(return "a\tb\nc")"), "a\tb\nc");
  EXPECT_EQ(result("return \"Grüße 😀\""), "Grüße 😀");
  EXPECT_EQ(result("return \"two\nlines\""), "two\nlines");
  // An escape the language does not have, as a forgotten doubling leaves it.
  const Outcome unknownEscape = run(R"(return "C:\Users")");
  EXPECT_EQ(unknownEscape.exitCode, 1);
  EXPECT_THAT(unknownEscape.errorOutput, HasSubstr("syntax error"));
}

TEST_F(AppleScriptLanguage, CommentsAndContinuationsVanish) {
  EXPECT_EQ(result("-- a comment\n# another\n(* block (* nested *) *)\nreturn 1 + ¬\n  2 -- trailing"), "3");
}

TEST_F(AppleScriptLanguage, ComparisonsIgnoreCaseUnlessConsidered) {
  for (const Case& c : std::initializer_list<Case>{
           {"return \"ABC\" is \"abc\"", "true"},
           {"return \"Äpfel\" = \"äPFEL\"", "true"},
           {"considering case\nreturn \"ABC\" is \"abc\"\nend considering", "false"},
           {"return 1 = 1.0", "true"},
           {"return \"1\" = 1", "false"},
           {"return {1, \"a\"} is {1, \"A\"}", "true"},
           {"return «constant ****brgt» is bright", "true"},
           {"return \"b\" > \"A\"", "true"},
           {"return 3 ≥ 3 and 2 ≤ 1", "false"},
           {"return 3 >= 3 and 2 <= 2", "true"},
           {"return 1 ≠ 2", "true"},
           {"return 5 is not 5", "false"},
           {"return 5 is greater than 4", "true"},
           {"return 5 is less than or equal to 5", "true"},
           {"return \"hello\" contains \"ELL\"", "true"},
           {"return \"hello\" does not contain \"z\"", "true"},
           {"return {1, 2, 3} contains {2, 3}", "true"},
           {"return 3 is in {1, 2, 3}", "true"},
           {"return 2 is not in {1}", "true"},
           {"return \"hello\" starts with \"HE\"", "true"},
           {"return \"hello\" ends with \"lo\"", "true"},
           {"return not (true or false) or false", "false"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

// --- statements ------------------------------------------------------------

TEST_F(AppleScriptLanguage, RepeatForms) {
  for (const Case& c : std::initializer_list<Case>{
           {"set s to \"\"\nrepeat with x in {\"a\", \"b\", \"c\"}\nset s to s & x\nend repeat\nreturn s", "abc"},
           {"set s to 0\nrepeat with i from 1 to 9 by 3\nset s to s + i\nend repeat\nreturn s", "12"},
           {"set s to 0\nrepeat with i from 3 to 1 by -1\nset s to s * 10 + i\nend repeat\nreturn s", "321"},
           {"set s to 0\nrepeat with i from 1 to 0\nset s to 9\nend repeat\nreturn s", "0"},
           {"set s to 0\nrepeat 4 times\nset s to s + 2\nend repeat\nreturn s", "8"},
           {"set s to 1\nrepeat while s < 100\nset s to s * 3\nend repeat\nreturn s", "243"},
           {"set s to 1\nrepeat until s > 5\nset s to s + 1\nend repeat\nreturn s", "6"},
           {"set s to 0\nrepeat\nset s to s + 1\nif s is 4 then exit repeat\nend repeat\nreturn s", "4"},
           {"set s to \"\"\nrepeat with x in {1, 2, 3}\nif x is 2 then exit repeat\nset s to s & x\nend repeat\n"
            "return s",
            "1"},
           {"repeat with x in {1, 2, 3}\nif x is 2 then return \"found \" & x\nend repeat", "found 2"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, IfElseIfElse) {
  const std::string script =
      "if n is 1 then\nset s to \"one\"\nelse if n is 2 then\nset s to \"two\"\nelse\nset s to \"many\"\nend if\n"
      "return s";
  EXPECT_EQ(result("set n to 1\n" + script), "one");
  EXPECT_EQ(result("set n to 2\n" + script), "two");
  EXPECT_EQ(result("set n to 7\n" + script), "many");
  EXPECT_EQ(result("set s to 0\nif true then set s to 5\nif not true then set s to 6\nreturn s"), "5");
}

TEST_F(AppleScriptLanguage, TryCatchesAndBindsTheErrorsMessageAndNumber) {
  EXPECT_EQ(result("try\nerror \"boom\" number 42\non error msg number n\nreturn msg & \"/\" & n\nend try"), "boom/42");
  EXPECT_EQ(result("try\nreturn item 5 of {1}\non error e\nreturn e\nend try"), "Can’t get item 5 of {1}.");
  EXPECT_EQ(result("set s to 1\ntry\nset s to 2\nset t to 1 / 0\nset s to 3\nend try\nreturn s"), "2");
  EXPECT_EQ(result("try\nerror\non error m number n\nreturn n\nend try"), "-2700");
  EXPECT_EQ(result("try\nerror \"x\"\nend error\nreturn \"after\""), "after");
}

TEST_F(AppleScriptLanguage, VariablesIgnoreCase) {
  EXPECT_EQ(result("set myValue to 3\nreturn MYVALUE + myvalue"), "6");
}

// --- the application's objects ---------------------------------------------

TEST_F(AppleScriptLanguage, ElementsByIndexNameRangeAndFilter) {
  for (const Case& c : std::initializer_list<Case>{
           {"tell application \"Shelf\" to return name of box 2", "green"},
           {"tell application \"Shelf\" to return name of box -1", "Blue"},
           {"tell application \"Shelf\" to return weight of box \"BLUE\"", "5"},
           {"tell application \"Shelf\" to return name of first box", "Red"},
           {"tell application \"Shelf\" to return name of second box", "green"},
           {"tell application \"Shelf\" to return name of last box", "Blue"},
           {"tell application \"Shelf\" to return count of boxes", "3"},
           {"tell application \"Shelf\" to return count boxes", "3"},
           {"tell application \"Shelf\" to return count (every box whose weight > 2)", "2"},
           {"tell application \"Shelf\" to return name of first box whose weight > 2", "green"},
           {"tell application \"Shelf\" to return name of (first box whose name is \"blue\")", "Blue"},
           {"tell application \"Shelf\"\nset s to \"\"\nrepeat with b in boxes\nset s to s & name of b & "
            "weight of b\nend repeat\nreturn s\nend tell",
            "Red1green3Blue5"},
           {"tell application \"Shelf\"\nset i to 3\nreturn name of box i\nend tell", "Blue"},
           {"set l to {\"a\", \"b\", \"c\"}\nreturn item 2 of l & item -1 of l & (count of items of l)", "bc3"},
           {"return length of {1, 2} + (length of \"héllo\")", "7"},
           {"return output of {output:\"field\"}", "field"},
       }) {
    EXPECT_EQ(result(c.script), c.printed) << c.script;
  }
}

TEST_F(AppleScriptLanguage, PropertiesAreSetOnTheTellTargetsObjects) {
  EXPECT_EQ(result("tell application \"Shelf\"\nset weight of box 1 to 9\ntell box 2\nset weight to 4\nend tell\n"
                   "return weight of box 1 + (weight of box 2)\nend tell"),
            "13");
  EXPECT_EQ(shelf.boxes[0].weight, 9);
  EXPECT_EQ(shelf.boxes[1].weight, 4);
}

TEST_F(AppleScriptLanguage, CommandsTakeDirectAndLabelledParameters) {
  EXPECT_EQ(result("tell application \"Shelf\" to ping \"a\" & 1 with note \"n\""), "pong a1/n");
  EXPECT_EQ(result("tell application \"Shelf\"\nset n to name of box 2\ntell box 1 to ping n\nend tell"), "pong green");
  EXPECT_EQ(shelf.pings, (std::vector<std::string>{"a1/n", "green"}));
}

TEST_F(AppleScriptLanguage, IgnoringApplicationResponsesDropsAnswersAndErrors) {
  shelf.refuses = true;
  const Outcome ignored = run("ignoring application responses\ntell application \"Shelf\" to ping \"x\"\nend ignoring");
  EXPECT_EQ(ignored.exitCode, 0) << ignored.errorOutput;
  EXPECT_EQ(ignored.output, "");
  const Outcome waited = run("tell application \"Shelf\" to ping \"x\"");
  EXPECT_EQ(waited.exitCode, 1);
  EXPECT_THAT(waited.errorOutput, HasSubstr("execution error: Shelf got an error: AppleEvent timed out. (-1712)"));
}

TEST_F(AppleScriptLanguage, ApplicationErrorsNameTheApplicationAndTheObject) {
  struct Failure {
    const char* script;
    const char* message;
  };
  for (const Failure& f : std::initializer_list<Failure>{
           {"tell application \"Shelf\" to return name of box 9",
            "Shelf got an error: Can’t get box 9. Invalid index. (-1719)"},
           {"tell application \"Shelf\" to return box \"Purple\"",
            "Shelf got an error: Can’t get box \"Purple\". (-1728)"},
           {"tell application \"Shelf\" to return first box whose weight > 100",
            "Shelf got an error: Can’t get box 1 whose weight > 100. Invalid index. (-1719)"},
           {"tell application \"Shelf\" to set weight of box 1 to \"heavy\"",
            "Shelf got an error: Can’t set weight of box 1 to \"heavy\". (-10006)"},
           {"tell application \"Shelf\" to return name", "Shelf got an error: Can’t get name. (-1728)"},
           {"tell application \"Nowhere\" to return 1", "Can’t get application \"Nowhere\". (-1728)"},
           {"return item 3 of {1, 2}", "Can’t get item 3 of {1, 2}. (-1728)"},
           {"return 1 / 0", "Can’t divide 1 by zero. (-2701)"},
           {"ping \"x\"", "«script» doesn’t understand the “ping” message. (-1708)"},
           {"error \"custom\" number 7", "custom (7)"},
       }) {
    const Outcome outcome = run(f.script);
    EXPECT_EQ(outcome.exitCode, 1) << f.script;
    EXPECT_EQ(outcome.output, "") << f.script;
    EXPECT_THAT(outcome.errorOutput, HasSubstr(std::string("execution error: ") + f.message)) << f.script;
  }
}

// --- errors as osascript reports them ---------------------------------------

TEST_F(AppleScriptLanguage, SyntaxErrorsGiveTheRangeTheMessageAndExitCodeOne) {
  struct Failure {
    std::string script;
    std::string line;
  };
  const std::vector<Failure> failures = {
      {"tell application \"Shelf\"\nreturn 1",
       "33:33: syntax error: Expected “end” but found end of script. (-2741)\n"},
      {"repeat with x in {1}\nend tell",
       "21:29: syntax error: Expected “end” or “end repeat” but found “end tell”. (-2741)\n"},
      {"if true then\nset x to 1\nelse\nset x to 2",
       "39:39: syntax error: Expected “end” but found end of script. (-2741)\n"},
      {"set x 5", "6:7: syntax error: Expected “to” but found number. (-2741)\n"},
      {"return (1 + 2", "13:13: syntax error: Expected “)” but found end of script. (-2741)\n"},
      {"return {1, 2", "12:12: syntax error: Expected “,” or “}” but found end of script. (-2741)\n"},
      {"return \"open", "12:12: syntax error: Expected “\"” but found end of script. (-2741)\n"},
      {"frobnicate boxes", "11:16: syntax error: Expected end of line but found class name. (-2741)\n"},
      {"return 1 2", "9:10: syntax error: Expected end of line but found number. (-2741)\n"},
      {"return 5 as colour", "12:18: syntax error: Expected class name but found identifier. (-2741)\n"},
      {"return @", "7:8: syntax error: Expected expression but found unknown token. (-2741)\n"},
  };
  for (const Failure& f : failures) {
    const Outcome outcome = run(f.script);
    EXPECT_EQ(outcome.exitCode, 1) << f.script;
    EXPECT_EQ(outcome.output, "") << f.script;
    EXPECT_EQ(outcome.errorOutput, f.line) << f.script;
  }
  EXPECT_TRUE(shelf.pings.empty());
}

TEST_F(AppleScriptLanguage, AnUnknownWordIsAnUndefinedVariableAtRunTime) {
  const Outcome outcome = run("set a to 1\nreturn frobnicate");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.errorOutput, "18:28: execution error: The variable frobnicate is not defined. (-2753)\n");
}

TEST_F(AppleScriptLanguage, ErrorPositionsCountUtf16Units) {
  // "é" is one unit and the emoji two, as in the text system osascript uses.
  const Outcome outcome = run("set s to \"é😀\"\nreturn nope");
  EXPECT_EQ(outcome.errorOutput, "22:26: execution error: The variable nope is not defined. (-2753)\n");
}

TEST_F(AppleScriptLanguage, WorkDoneBeforeAnErrorStaysDone) {
  const Outcome outcome =
      run("tell application \"Shelf\"\nset weight of box 3 to 0\nset weight of box 7 to 0\nend tell");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(shelf.boxes[2].weight, 0);
}

// --- limits -----------------------------------------------------------------

TEST_F(AppleScriptLanguage, AStepLimitEndsEndlessScriptsThatNoTryCanCatch) {
  for (const char* script : {"repeat\nend repeat", "repeat\ntry\nset x to 1\non error\nend try\nend repeat",
                             "set x to 0\nrepeat while true\nset x to x + 1\nend repeat"}) {
    const Outcome outcome = runScript(script, shelf, 10'000);
    EXPECT_EQ(outcome.exitCode, 1) << script;
    EXPECT_THAT(outcome.errorOutput, HasSubstr("execution error: The script ran too long. (-1712)")) << script;
  }
  // Within the limit, and without one, scripts run as before.
  EXPECT_EQ(runScript("set x to 0\nrepeat 100 times\nset x to x + 1\nend repeat\nreturn x", shelf, 10'000).output,
            "100\n");
  EXPECT_EQ(result("set x to 0\nrepeat 20000 times\nset x to x + 1\nend repeat\nreturn x"), "20000");
}

TEST_F(AppleScriptLanguage, NestingTooDeepForTheStackIsASyntaxError) {
  const std::size_t levels = 100'000;
  for (const auto& [open, close] : std::initializer_list<std::pair<std::string, std::string>>{
           {"(", ")"}, {"{", "}"}, {"not ", ""}, {"- ", ""}, {"if true then\n", "end if\n"}}) {
    std::string script;
    for (std::size_t i = 0; i < levels; ++i) script += open;
    script += "1";
    for (std::size_t i = 0; i < levels; ++i) script += close;
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.exitCode, 1) << open;
    EXPECT_THAT(outcome.errorOutput, HasSubstr("syntax error: The script is nested too deeply. (-2741)")) << open;
  }
  EXPECT_EQ(result("return ((((((((((1))))))))))"), "1");
}
