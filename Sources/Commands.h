#pragma once

// What a `kivora` command or a kivora:// URL asks of the running app, and its
// answer, with their one-line JSON forms on the command channel. Parsing is
// strict: anything but the exact shapes below is refused.
//
//   {"command": "list", "json": false}
//   {"command": "restore", "name": "Home", "iconsOnly": false}
//   {"command": "save", "name": "Home", "overwrite": false}
//   {"command": "undo"}
//   {"command": "status", "json": false}
//   {"command": "quit"}
//   answer: {"exit": 0, "output": "text to print"}
//
// The booleans may be left out (false). Names are checked by the app as the
// setup dialog checks them; no command takes a path.

#include <optional>
#include <string>
#include <variant>

#include "Platform/CommandChannel.h"

namespace Commands {

enum class Kind { list, restore, save, status, quit, undo };

struct Request {
  Kind kind = Kind::list;
  std::string name;        // restore, save
  bool iconsOnly = false;  // restore
  bool json = false;       // list, status
  bool overwrite = false;  // save: an existing profile may be replaced
  bool operator==(const Request&) const = default;
};

// The exit codes of the kivora command.
namespace Exit {
constexpr int ok = 0;
constexpr int failed = 1;
constexpr int busy = 2;        // another profile switch is in progress
constexpr int noProfile = 3;   // the profile does not exist
constexpr int notRunning = 4;  // no running Kivora answered
constexpr int partial = 5;     // done, but some item failed or was skipped for a missing permission
constexpr int usage = 64;      // the command line is wrong
}  // namespace Exit

struct Reply {
  int exit = Exit::ok;
  std::string output;  // printed on standard output for exit 0 and partial, else on standard error
  // The user was told already by a notification (not sent on the channel).
  bool notified = false;
};

std::string encode(const Request& request);
// The request, or why the line is refused (in the interface language).
std::variant<Request, std::string> decodeRequest(const std::string& line);
std::string encode(const Reply& reply);
std::optional<Reply> decodeReply(const std::string& line);

// The answer to a request the channel refused before it reached the app.
std::string rejection(platform::CommandServer::Rejection why);

// kivora://restore/NAME, kivora://save/NAME (NAME percent-encoded UTF-8) and
// kivora://undo; the scheme and the action in any case, nothing else. The
// request, or why not. A URL never carries `overwrite`: the app asks first.
std::variant<Request, std::string> fromURL(const std::string& url);

}  // namespace Commands
