#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace sim::applescript {

// Byte offsets into the script text, end exclusive.
struct SourceRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The error numbers the scripts can meet, as the system reports them.
namespace ErrorNumber {
inline constexpr int fileNotFound = -43;
inline constexpr int notRunning = -600;
inline constexpr int cantCoerce = -1700;
inline constexpr int doesNotUnderstand = -1708;
inline constexpr int timedOut = -1712;
inline constexpr int invalidIndex = -1719;
inline constexpr int noAssistiveAccess = -1719;
inline constexpr int cantGet = -1728;
inline constexpr int notAuthorized = -1743;
inline constexpr int userError = -2700;
inline constexpr int divideByZero = -2701;
inline constexpr int cantMakeClass = -2710;
inline constexpr int syntax = -2741;
inline constexpr int undefinedVariable = -2753;
inline constexpr int cantSet = -10006;
}  // namespace ErrorNumber

// A script error as `on error msg number n` sees it; the range is filled in
// by the innermost part of the script that knows where it is.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int number, const std::string& message, std::optional<SourceRange> range = std::nullopt)
      : std::runtime_error(message), number_(number), range_(range) {}

  int number() const { return number_; }
  const std::optional<SourceRange>& range() const { return range_; }
  void setRangeIfUnknown(SourceRange range) {
    if (!range_) range_ = range;
  }
  bool isSyntaxError() const { return number_ == ErrorNumber::syntax; }

 private:
  int number_;
  std::optional<SourceRange> range_;
};

// "Finder got an error: Can’t get ..." for errors an application reports.
inline ScriptError applicationError(const std::string& application, int number, const std::string& message) {
  return ScriptError(number, application + " got an error: " + message);
}

}  // namespace sim::applescript
