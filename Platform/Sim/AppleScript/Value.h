#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sim::applescript {

class Object;
using ObjectPtr = std::shared_ptr<const Object>;

class Value;
using List = std::vector<Value>;

// Labels in the order they were written; AppleScript records keep no other order.
struct Record {
  std::vector<std::pair<std::string, Value>> fields;
  const Value* find(const std::string& label) const;
};

// An enumerated constant of an application dictionary, known by its
// four-character code; the name is only for printing.
struct Constant {
  std::string code;
  std::string name;
};

// `POSIX file "..."` and what `as alias` makes of it.
struct FileRef {
  std::string posixPath;
  bool isAlias = false;
  bool isFolder = false;
};

struct NoValue {};
struct MissingValue {};

// A script value. Lists and records are plain values: the scripts the app
// sends never change a list in place, so sharing semantics are not needed.
class Value {
 public:
  enum class Kind { nothing, missing, boolean, integer, real, text, list, record, constant, file, object };

  Value() = default;
  Value(MissingValue) : data_(MissingValue{}) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : data_(i) {}
  Value(double d) : data_(d) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(List l) : data_(std::move(l)) {}
  Value(Record r) : data_(std::move(r)) {}
  Value(Constant c) : data_(std::move(c)) {}
  Value(FileRef f) : data_(std::move(f)) {}
  Value(ObjectPtr o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is(Kind k) const { return kind() == k; }
  bool isNumber() const { return is(Kind::integer) || is(Kind::real); }

  bool boolean() const { return std::get<bool>(data_); }
  std::int64_t integer() const { return std::get<std::int64_t>(data_); }
  double real() const { return std::get<double>(data_); }
  double number() const { return is(Kind::integer) ? static_cast<double>(integer()) : real(); }
  const std::string& text() const { return std::get<std::string>(data_); }
  const List& list() const { return std::get<List>(data_); }
  const Record& record() const { return std::get<Record>(data_); }
  const Constant& constant() const { return std::get<Constant>(data_); }
  const FileRef& file() const { return std::get<FileRef>(data_); }
  const ObjectPtr& object() const { return std::get<ObjectPtr>(data_); }

 private:
  std::variant<NoValue, MissingValue, bool, std::int64_t, double, std::string, List, Record, Constant, FileRef,
               ObjectPtr>
      data_;
};

// The class names `as` knows, in the words a script writes them.
enum class TypeClass { text, integer, real, number, boolean, list, alias, record };

// How osascript prints a result: strings bare, lists as "a, b".
std::string formatForOutput(const Value& value);
// The value written back as source, as error messages quote it ("{1, \"a\"}").
std::string formatAsSource(const Value& value);

// Coercions raise "Can’t make ... into type ..." (-1700).
Value coerce(const Value& value, TypeClass type);
std::string asText(const Value& value);
std::int64_t asInteger(const Value& value);
double asNumber(const Value& value);
bool asBoolean(const Value& value);
List asList(const Value& value);

// Text equality as AppleScript compares by default: case is ignored.
bool textEquals(const std::string& a, const std::string& b, bool considerCase);
int textCompare(const std::string& a, const std::string& b, bool considerCase);
std::string foldCase(const std::string& text);
bool valuesEqual(const Value& a, const Value& b, bool considerCase);

// The classic path of the startup disk, as `file` and `alias` print.
std::string hfsPath(const std::string& posixPath, bool isFolder);
std::string posixFromHfs(const std::string& hfs);

}  // namespace sim::applescript
