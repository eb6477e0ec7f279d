#include "Commands.h"

#include <set>

#include "JSONNumber.h"
#include "LicenseText.h"
#include "Text.h"

using Localization::text;

namespace Commands {

namespace {

struct KindName {
  Kind kind;
  const char* name;
};
constexpr KindName kindNames[] = {{Kind::list, "list"},     {Kind::restore, "restore"}, {Kind::save, "save"},
                                  {Kind::status, "status"}, {Kind::quit, "quit"},       {Kind::undo, "undo"}};

const char* nameOf(Kind kind) {
  for (const auto& entry : kindNames)
    if (entry.kind == kind) return entry.name;
  return "";
}

// The members each command takes besides "command".
std::set<std::string> membersOf(Kind kind) {
  switch (kind) {
    case Kind::list:
    case Kind::status: return {"json"};
    case Kind::restore: return {"name", "iconsOnly"};
    case Kind::save: return {"name", "overwrite"};
    case Kind::quit:
    case Kind::undo: return {};
  }
  return {};
}

std::string malformed() { return text("Die Anfrage ist ungültig.", "The request is malformed."); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; nullopt for a broken escape or a result that is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view encoded) {
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      decoded += encoded[i];
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!Text::isValidUTF8(decoded)) return std::nullopt;
  return decoded;
}

}  // namespace

std::string encode(const Request& request) {
  JSON line{{"command", nameOf(request.kind)}};
  switch (request.kind) {
    case Kind::list:
    case Kind::status: line["json"] = request.json; break;
    case Kind::restore:
      line["name"] = request.name;
      line["iconsOnly"] = request.iconsOnly;
      break;
    case Kind::save:
      line["name"] = request.name;
      line["overwrite"] = request.overwrite;
      break;
    case Kind::quit:
    case Kind::undo: break;
  }
  return line.dump();
}

std::variant<Request, std::string> decodeRequest(const std::string& line) {
  // A member given twice would count only once, so such a line is refused.
  std::set<std::string> seen;
  bool repeated = false;
  JSON parsed = JSON::parse(
      line,
      [&](int depth, JSON::parse_event_t event, JSON& value) {
        if (depth == 1 && event == JSON::parse_event_t::key && !seen.insert(value.get<std::string>()).second)
          repeated = true;
        return true;
      },
      false);
  if (repeated || parsed.is_discarded() || !parsed.is_object()) return malformed();
  const JSON* command = JSONNumber::member(parsed, "command");
  if (!command || !command->is_string()) return malformed();
  std::optional<Kind> kind;
  for (const auto& entry : kindNames)
    if (command->get<std::string>() == entry.name) kind = entry.kind;
  if (!kind) return text("Unbekannter Befehl.", "Unknown command.");

  Request request;
  request.kind = *kind;
  const auto allowed = membersOf(*kind);
  for (const auto& [key, value] : parsed.items()) {
    if (key == "command") continue;
    if (!allowed.count(key)) return malformed();
    if (key == "name") {
      if (!value.is_string()) return malformed();
      request.name = value.get<std::string>();
    } else {
      if (!value.is_boolean()) return malformed();
      (key == "json" ? request.json : key == "overwrite" ? request.overwrite : request.iconsOnly) = value.get<bool>();
    }
  }
  if (allowed.count("name") && !parsed.contains("name")) return malformed();
  return request;
}

std::string encode(const Reply& reply) { return JSON{{"exit", reply.exit}, {"output", reply.output}}.dump(); }

std::optional<Reply> decodeReply(const std::string& line) {
  JSON parsed = JSON::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || parsed.size() != 2) return std::nullopt;
  const JSON* exit = JSONNumber::member(parsed, "exit");
  const JSON* output = JSONNumber::member(parsed, "output");
  if (!exit || !exit->is_number_integer() || !output || !output->is_string()) return std::nullopt;
  auto code = exit->get<std::int64_t>();
  if (code < 0 || code > 255) return std::nullopt;
  return Reply{static_cast<int>(code), output->get<std::string>()};
}

std::string rejection(platform::CommandServer::Rejection why) {
  using Rejection = platform::CommandServer::Rejection;
  std::string message;
  switch (why) {
    case Rejection::otherUser:
      message = text("Abgelehnt: Die Anfrage kommt von einem anderen Benutzer.",
                     "Refused: the request comes from another user.");
      break;
    case Rejection::tooLong: message = text("Die Anfrage ist zu lang.", "The request is too long."); break;
    case Rejection::unreadable: message = malformed(); break;
  }
  return encode(Reply{Exit::failed, message});
}

std::variant<Request, std::string> fromURL(const std::string& url) {
  auto invalid = [&] { return text("Ungültige Adresse: " + url, "Invalid address: " + url); };
  constexpr std::string_view prefix = "kivora://";
  if (url.size() <= prefix.size() || Text::lowercased(url.substr(0, prefix.size())) != prefix) return invalid();
  std::string_view rest(url);
  rest.remove_prefix(prefix.size());
  if (Text::lowercased(rest) == "undo" || Text::lowercased(rest) == "undo/") {
    Request request;
    request.kind = Kind::undo;
    return request;
  }
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return invalid();
  std::string action = Text::lowercased(rest.substr(0, slash));
  std::string_view encodedName = rest.substr(slash + 1);
  // One path segment, no query or fragment.
  if (encodedName.find_first_of("/?#") != std::string_view::npos) return invalid();
  auto name = percentDecoded(encodedName);
  if (!name || name->empty()) return invalid();
  Request request;
  if (action == "restore") request.kind = Kind::restore;
  else if (action == "save") request.kind = Kind::save;
  else return invalid();
  request.name = *name;
  return request;
}

}  // namespace Commands
