// defaults: read, read-type, write, delete and domains over the preference
// domains of the simulated Mac.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

using nlohmann::json;

const char* const defaultsUsage =
    "Command line interface to a user's defaults.\n"
    "Syntax:\n\n"
    "'defaults' [-currentHost | -host <hostname>] followed by one of the following:\n\n"
    "  read                                 shows all defaults\n"
    "  read <domain>                        shows defaults for given domain\n"
    "  read <domain> <key>                  shows defaults for given domain, key\n\n"
    "  read-type <domain> <key>             shows the type for the given domain, key\n\n"
    "  write <domain> <domain_rep>          writes domain (overwrites existing)\n"
    "  write <domain> <key> <value>         writes key for domain\n\n"
    "  delete <domain>                      deletes domain\n"
    "  delete <domain> <key>                deletes the key in domain\n\n"
    "  domains                              lists all domains\n\n"
    "<value> is one of:\n"
    "  <value_rep>\n"
    "  -string <string_value>\n"
    "  -data <hex_digits>\n"
    "  -int[eger] <integer_value>\n"
    "  -float  <floating-point_value>\n"
    "  -bool[ean] (true | false | yes | no)\n"
    "  -date <date_rep>\n"
    "  -array <value1> <value2> ...\n"
    "  -array-add <value1> <value2> ...\n"
    "  -dict <key1> <value1> <key2> <value2> ...\n"
    "  -dict-add <key1> <value1> ...\n";

int usageError() {
  err(defaultsUsage);
  return 1;
}

// The log line the real tool puts before its error messages.
std::string logPrefix() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  char line[96];
  std::snprintf(line, sizeof line, "%s.%03lld defaults[%d:%d] ", stamp, static_cast<long long>(millis),
                static_cast<int>(getpid()), static_cast<int>(getpid()) + 1000);
  return line;
}

int failure(const std::string& message) {
  err("\n" + logPrefix() + "\n" + message + "\n");
  return 1;
}

std::string domainName(const std::string& domain) {
  if (domain == "-g" || domain == "-globalDomain" || domain == "NSGlobalDomain") return "NSGlobalDomain";
  return domain;
}

std::optional<std::int64_t> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

std::optional<double> parseFloat(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0') return std::nullopt;
  return value;
}

std::optional<bool> parseBool(const std::string& text) {
  std::string word = lowercase(text);
  if (word == "true" || word == "yes" || word == "1") return true;
  if (word == "false" || word == "no" || word == "0") return false;
  return std::nullopt;
}

// The value of a write from its type flag and words; absent on a malformed value.
std::optional<json> writtenValue(const std::vector<std::string>& words, const json* current) {
  const std::string& flag = words.front();
  if (flag.empty() || flag.front() != '-') return words.size() == 1 ? std::optional<json>(flag) : std::nullopt;
  std::vector<std::string> rest(words.begin() + 1, words.end());
  if (flag == "-string" && rest.size() == 1) return json(rest[0]);
  if ((flag == "-int" || flag == "-integer") && rest.size() == 1) {
    if (auto value = parseInteger(rest[0])) return json(*value);
    return std::nullopt;
  }
  if (flag == "-float" && rest.size() == 1) {
    if (auto value = parseFloat(rest[0])) return json(*value);
    return std::nullopt;
  }
  if ((flag == "-bool" || flag == "-boolean") && rest.size() == 1) {
    if (auto value = parseBool(rest[0])) return json(*value);
    return std::nullopt;
  }
  if (flag == "-array" || flag == "-array-add") {
    json array = flag == "-array-add" && current && current->is_array() ? *current : json::array();
    for (const auto& word : rest) array.push_back(word);
    return array;
  }
  if ((flag == "-dict" || flag == "-dict-add") && rest.size() % 2 == 0) {
    json dict = flag == "-dict-add" && current && current->is_object() ? *current : json::object();
    for (size_t i = 0; i < rest.size(); i += 2) dict[rest[i]] = rest[i + 1];
    return dict;
  }
  return std::nullopt;
}

std::string typeName(const json& value) {
  if (value.is_boolean()) return "boolean";
  if (value.is_number_integer()) return "integer";
  if (value.is_number_float()) return "float";
  if (value.is_array()) return "array";
  if (value.is_object()) return "dictionary";
  return "string";
}

// The Mac as `defaults` reads it: the Dock keeps its record of the Spaces current.
Mac defaultsReadableMac(Invocation& call) {
  Mac mac = call.state.read();
  mac.publishSpaces();
  return mac;
}

int read(Invocation& call, const std::vector<std::string>& args) {
  Mac mac = defaultsReadableMac(call);
  if (args.empty()) {
    json all = json::object();
    for (const auto& [domain, values] : mac.defaults) all[domain] = values;
    out(Mac::formatPreference(all) + "\n");
    return 0;
  }
  std::string domain = domainName(args[0]);
  auto found = mac.defaults.find(domain);
  if (args.size() == 1) {
    if (found == mac.defaults.end()) return failure("Domain " + domain + " does not exist");
    out(Mac::formatPreference(found->second) + "\n");
    return 0;
  }
  if (args.size() != 2) return usageError();
  const json* value = mac.preference(domain, args[1]);
  if (!value) return failure("The domain/default pair of (" + domain + ", " + args[1] + ") does not exist");
  out(Mac::formatPreference(*value) + "\n");
  return 0;
}

int readType(Invocation& call, const std::vector<std::string>& args) {
  if (args.size() != 2) return usageError();
  Mac mac = defaultsReadableMac(call);
  std::string domain = domainName(args[0]);
  const json* value = mac.preference(domain, args[1]);
  if (!value) return failure("The domain/default pair of (" + domain + ", " + args[1] + ") does not exist");
  out("Type is " + typeName(*value) + "\n");
  return 0;
}

int write(Invocation& call, const std::vector<std::string>& args) {
  if (args.size() < 3) return usageError();
  std::string domain = domainName(args[0]);
  std::vector<std::string> words(args.begin() + 2, args.end());
  return call.state.change([&](Mac& mac) {
    auto value = writtenValue(words, mac.preference(domain, args[1]));
    if (!value) return usageError();
    mac.setPreference(domain, args[1], std::move(*value));
    return 0;
  });
}

int remove(Invocation& call, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return usageError();
  std::string domain = domainName(args[0]);
  bool removed = call.state.change([&](Mac& mac) {
    if (args.size() == 2) return mac.deletePreference(domain, args[1]);
    return mac.defaults.erase(domain) > 0;
  });
  if (!removed) return failure("Domain (" + domain + ") not found.\nDefaults have not been changed.");
  return 0;
}

int domains(Invocation& call) {
  std::string list;
  const Mac mac = defaultsReadableMac(call);
  for (const auto& [domain, values] : mac.defaults) {
    if (domain == "NSGlobalDomain") continue;
    list += (list.empty() ? "" : ", ") + domain;
  }
  out(list + "\n");
  return 0;
}

int defaultsTool(Invocation& call) {
  std::vector<std::string> args = call.args;
  // Host selection changes nothing on a machine with one host.
  while (!args.empty() && (args.front() == "-currentHost" || args.front() == "-host")) {
    bool withName = args.front() == "-host";
    args.erase(args.begin());
    if (withName && !args.empty()) args.erase(args.begin());
  }
  if (args.empty()) return usageError();
  std::string command = args.front();
  args.erase(args.begin());
  if (command == "read") return read(call, args);
  if (command == "read-type") return readType(call, args);
  if (command == "write") return write(call, args);
  if (command == "delete") return remove(call, args);
  if (command == "domains" && args.empty()) return domains(call);
  return usageError();
}

}  // namespace
}  // namespace sim::tools

int defaultsMain(int argc, char** argv) { return sim::tools::run("defaults", argc, argv, sim::tools::defaultsTool); }
