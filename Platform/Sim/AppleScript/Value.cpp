#include "Platform/Sim/AppleScript/Value.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "Platform/Sim/AppleScript/ObjectModel.h"
#include "Platform/Sim/AppleScript/ScriptError.h"

namespace sim::applescript {

namespace {

constexpr const char* startupDisk = "Macintosh HD";

std::string joined(const List& items, const char* separator, std::string (*format)(const Value&)) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) text += separator;
    text += format(items[i]);
  }
  return text;
}

std::string quoted(const std::string& text) {
  std::string source = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') source += '\\';
    source += c;
  }
  return source + "\"";
}

std::string constantText(const Constant& constant) {
  return constant.name.empty() ? "«constant ****" + constant.code + "»" : constant.name;
}

const char* typeName(TypeClass type) {
  switch (type) {
    case TypeClass::text: return "text";
    case TypeClass::integer: return "integer";
    case TypeClass::real: return "real";
    case TypeClass::number: return "number";
    case TypeClass::boolean: return "boolean";
    case TypeClass::list: return "list";
    case TypeClass::alias: return "alias";
    case TypeClass::record: return "record";
  }
  return "text";
}

[[noreturn]] void cantMake(const Value& value, TypeClass type) {
  throw ScriptError(ErrorNumber::cantCoerce,
                    "Can’t make " + formatAsSource(value) + " into type " + typeName(type) + ".");
}

// Decimal numbers as the language reads them from text: optional sign,
// digits, optional fraction and exponent, surrounding spaces allowed.
std::optional<Value> parseNumber(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::nullopt;
  const std::string digits = text.substr(begin, end - begin + 1);
  std::size_t i = 0;
  if (digits[i] == '+' || digits[i] == '-') ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i]))) ++i, ++intDigits;
  bool isReal = false;
  if (i < digits.size() && digits[i] == '.') {
    isReal = true;
    ++i;
    while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i]))) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
    isReal = true;
    ++i;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i]))) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != digits.size()) return std::nullopt;
  if (!isReal) {
    errno = 0;
    const long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno != ERANGE) return Value(static_cast<std::int64_t>(parsed));
  }
  return Value(std::strtod(digits.c_str(), nullptr));
}

Value numberOf(const Value& value, TypeClass type) {
  switch (value.kind()) {
    case Value::Kind::integer:
    case Value::Kind::real: return value;
    case Value::Kind::text:
      if (auto number = parseNumber(value.text())) return *number;
      break;
    case Value::Kind::list:
      if (value.list().size() == 1) return numberOf(value.list().front(), type);
      break;
    default: break;
  }
  cantMake(value, type);
}

// Simple case folding: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// capitals, the letters names on a desktop are made of.
char32_t foldCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x178) return 0xFF;
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reals as the language writes them: twelve significant digits, exponent
// notation from 10000 up and below 0.0001.
std::string formatReal(double value) {
  if (value == 0) return "0.0";
  if (!std::isfinite(value)) return value > 0 ? "1.797693134862E+308" : "-1.797693134862E+308";
  char buffer[40];
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-4 && magnitude < 1e4) {
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    std::string text = buffer;
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  std::snprintf(buffer, sizeof buffer, "%.11e", value);
  std::string text = buffer;
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa += '0';
  const int exponent = std::stoi(text.substr(e + 1));
  return mantissa + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

}  // namespace

const Value* Record::find(const std::string& label) const {
  for (const auto& [name, value] : fields) {
    if (textEquals(name, label, false)) return &value;
  }
  return nullptr;
}

std::string formatForOutput(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::nothing: return "";
    case Value::Kind::missing: return "missing value";
    case Value::Kind::boolean: return value.boolean() ? "true" : "false";
    case Value::Kind::integer: return std::to_string(value.integer());
    case Value::Kind::real: return formatReal(value.real());
    case Value::Kind::text: return value.text();
    case Value::Kind::list: return joined(value.list(), ", ", formatForOutput);
    case Value::Kind::record: {
      std::string text;
      for (const auto& [label, field] : value.record().fields) {
        if (!text.empty()) text += ", ";
        text += label + ":" + formatForOutput(field);
      }
      return text;
    }
    case Value::Kind::constant: return constantText(value.constant());
    case Value::Kind::file:
      return std::string(value.file().isAlias ? "alias " : "file ") +
             hfsPath(value.file().posixPath, value.file().isFolder);
    case Value::Kind::object: return value.object()->describe();
  }
  return "";
}

std::string formatAsSource(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::text: return quoted(value.text());
    case Value::Kind::list: return "{" + joined(value.list(), ", ", formatAsSource) + "}";
    case Value::Kind::record: {
      std::string text;
      for (const auto& [label, field] : value.record().fields) {
        if (!text.empty()) text += ", ";
        text += label + ":" + formatAsSource(field);
      }
      return "{" + text + "}";
    }
    case Value::Kind::file:
      return std::string(value.file().isAlias ? "alias " : "file ") +
             quoted(hfsPath(value.file().posixPath, value.file().isFolder));
    default: return formatForOutput(value);
  }
}

std::string asText(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::text: return value.text();
    case Value::Kind::integer:
    case Value::Kind::real:
    case Value::Kind::boolean:
    case Value::Kind::missing:
    case Value::Kind::constant: return formatForOutput(value);
    case Value::Kind::file: return hfsPath(value.file().posixPath, value.file().isFolder);
    case Value::Kind::list: {
      std::string text;
      for (const Value& item : value.list()) text += asText(item);
      return text;
    }
    default: cantMake(value, TypeClass::text);
  }
}

std::int64_t asInteger(const Value& value) {
  if (value.is(Value::Kind::boolean)) return value.boolean() ? 1 : 0;
  const Value number = numberOf(value, TypeClass::integer);
  if (number.is(Value::Kind::integer)) return number.integer();
  const double rounded = std::nearbyint(number.real());
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) cantMake(value, TypeClass::integer);
  return static_cast<std::int64_t>(rounded);
}

double asNumber(const Value& value) { return numberOf(value, TypeClass::number).number(); }

bool asBoolean(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::boolean: return value.boolean();
    case Value::Kind::text:
      if (textEquals(value.text(), "true", false)) return true;
      if (textEquals(value.text(), "false", false)) return false;
      break;
    case Value::Kind::integer:
      if (value.integer() == 0 || value.integer() == 1) return value.integer() == 1;
      break;
    case Value::Kind::list:
      if (value.list().size() == 1) return asBoolean(value.list().front());
      break;
    default: break;
  }
  cantMake(value, TypeClass::boolean);
}

List asList(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::list: return value.list();
    case Value::Kind::record: {
      List values;
      for (const auto& field : value.record().fields) values.push_back(field.second);
      return values;
    }
    default: return List{value};
  }
}

Value coerce(const Value& value, TypeClass type) {
  switch (type) {
    case TypeClass::text: return asText(value);
    case TypeClass::integer: return asInteger(value);
    case TypeClass::real: return asNumber(value);
    case TypeClass::number: return numberOf(value, TypeClass::number);
    case TypeClass::boolean: return asBoolean(value);
    case TypeClass::list: return asList(value);
    case TypeClass::record:
      if (value.is(Value::Kind::record)) return value;
      cantMake(value, type);
    case TypeClass::alias: cantMake(value, type);
  }
  cantMake(value, type);
}

std::string foldCase(const std::string& text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (i + length > text.size() || (byte >= 0x80 && byte < 0xC0)) {
      folded += text[i++];
      continue;
    }
    char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    appendUtf8(folded, foldCodePoint(c));
    i += length;
  }
  return folded;
}

bool textEquals(const std::string& a, const std::string& b, bool considerCase) {
  return considerCase ? a == b : foldCase(a) == foldCase(b);
}

int textCompare(const std::string& a, const std::string& b, bool considerCase) {
  const int order = considerCase ? a.compare(b) : foldCase(a).compare(foldCase(b));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool valuesEqual(const Value& a, const Value& b, bool considerCase) {
  if (a.isNumber() && b.isNumber()) {
    if (a.is(Value::Kind::integer) && b.is(Value::Kind::integer)) return a.integer() == b.integer();
    return a.number() == b.number();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::nothing:
    case Value::Kind::missing: return true;
    case Value::Kind::boolean: return a.boolean() == b.boolean();
    case Value::Kind::text: return textEquals(a.text(), b.text(), considerCase);
    case Value::Kind::constant: return a.constant().code == b.constant().code;
    case Value::Kind::file: return a.file().posixPath == b.file().posixPath && a.file().isAlias == b.file().isAlias;
    case Value::Kind::object:
      return a.object()->application() == b.object()->application() && a.object()->describe() == b.object()->describe();
    case Value::Kind::list: {
      const List& x = a.list();
      const List& y = b.list();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!valuesEqual(x[i], y[i], considerCase)) return false;
      }
      return true;
    }
    case Value::Kind::record: {
      const auto& x = a.record().fields;
      if (x.size() != b.record().fields.size()) return false;
      for (const auto& [label, field] : x) {
        const Value* other = b.record().find(label);
        if (!other || !valuesEqual(field, *other, considerCase)) return false;
      }
      return true;
    }
    default: return false;
  }
}

std::string hfsPath(const std::string& posixPath, bool isFolder) {
  std::string hfs = startupDisk;
  std::size_t i = 0;
  while (i < posixPath.size()) {
    while (i < posixPath.size() && posixPath[i] == '/') ++i;
    if (i >= posixPath.size()) break;
    std::size_t next = posixPath.find('/', i);
    if (next == std::string::npos) next = posixPath.size();
    std::string component = posixPath.substr(i, next - i);
    for (char& c : component) {
      if (c == ':') c = '/';
    }
    hfs += ':' + component;
    i = next;
  }
  if (isFolder || hfs == startupDisk) hfs += ':';
  return hfs;
}

std::string posixFromHfs(const std::string& hfs) {
  const std::size_t colon = hfs.find(':');
  if (colon == std::string::npos) return "/" + hfs;
  std::string posix = "/";
  for (char c : hfs.substr(colon + 1)) posix += c == ':' ? '/' : c == '/' ? ':' : c;
  return posix;
}

}  // namespace sim::applescript
