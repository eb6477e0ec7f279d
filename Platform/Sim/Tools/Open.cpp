// open: starts or activates applications (-a name or path, -b bundle id, a
// bundle path), hands addresses and files to them or to their default handler.
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "Platform/Sim/HostDesktop.h"
#include "Platform/Sim/LaunchServices.h"
#include "Platform/Sim/Tools/ToolSupport.h"
#include "Platform/Sim/Tools/Tools.h"

namespace sim::tools {
namespace {

const char* const openUsage =
    "Usage: open [-e] [-t] [-f] [-W] [-R] [-n] [-g] [-j] [-h] [-s <partial SDK name>][-b <bundle identifier>] "
    "[-a <application>] [-u URL] [filenames] [--args arguments]\n";

struct Request {
  std::optional<std::string> bundleID;
  std::optional<std::string> application;
  bool background = false;
  std::vector<std::string> items;
};

std::optional<Request> parse(const std::vector<std::string>& args) {
  Request request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--args") break;  // the rest goes to the application
    if (arg == "-b" || arg == "-a" || arg == "-u") {
      if (i + 1 >= args.size()) return std::nullopt;
      const std::string& value = args[++i];
      if (arg == "-b") request.bundleID = value;
      if (arg == "-a") request.application = value;
      if (arg == "-u") request.items.push_back(value);
    } else if (arg == "-g") {
      request.background = true;
    } else if (arg == "-n" || arg == "-F" || arg == "-W" || arg == "-j" || arg == "-R") {
      // new instance, fresh start, waiting, hidden, reveal: nothing to tell apart here
    } else if (!arg.empty() && arg.front() == '-' && arg != "-") {
      return std::nullopt;
    } else {
      request.items.push_back(arg);
    }
  }
  return request;
}

// "https://…", "file:///…", "mailto:…": a scheme before the first colon.
bool isAddress(const std::string& item) {
  auto colon = item.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = item[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code ec;
  return (std::filesystem::current_path(ec) / path).lexically_normal().string();
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool isBundlePath(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return trimmed.size() > 4 && trimmed.compare(trimmed.size() - 4, 4, ".app") == 0;
}

int openTool(Invocation& call) {
  auto request = parse(call.args);
  if (!request || (!request->bundleID && !request->application && request->items.empty())) {
    err(openUsage);
    return 1;
  }
  std::vector<std::string> items;
  for (const auto& item : request->items) {
    if (isAddress(item)) {
      items.push_back(item);
      continue;
    }
    std::string path = absolute(item);
    // Application bundles are known to the Mac's list; other files must exist.
    bool known = isBundlePath(path) && !request->bundleID && !request->application;
    if (!known && !exists(path)) {
      err("The file " + path + " does not exist.\n");
      return 1;
    }
    items.push_back(path);
  }
  // URLs for apps that declare their scheme; they are handed over once mac.json is written.
  std::vector<std::pair<std::string, std::string>> handedOver;  // bundle id, URL
  std::vector<std::string> handed;
  int status = call.state.change([&](Mac& mac) {
    std::int32_t frontmost = mac.frontmost;
    const InstalledApp* app = nullptr;
    if (request->bundleID) {
      app = mac.installedByBundleID(*request->bundleID);
      if (!app) {
        err("Unable to find application with bundle identifier " + *request->bundleID + "\n");
        return 1;
      }
    } else if (request->application) {
      app = mac.installedByNameOrPath(*request->application);
      if (!app) {
        err("Unable to find application named '" + *request->application + "'\n");
        return 1;
      }
    }
    if (app) {
      InstalledApp chosen = *app;  // launch may grow the lists that `app` points into
      if (Mac::isBrowser(chosen.bundleID)) {
        mac.launch(chosen, items);
      } else {
        mac.launch(chosen);
        for (const auto& item : items) mac.opened.push_back(item);
      }
    } else {
      for (const auto& item : items) {
        if (isAddress(item) && !mac.hasURLHandler(item)) {
          err("No application knows how to open URL " + item +
              " (Error Domain=NSOSStatusErrorDomain Code=-10814 \"kLSApplicationNotFoundErr: E.g. no application "
              "claims the file\" UserInfo={_LSLine=1489, _LSFunction=runEvaluator}).\n");
          return 1;
        }
      }
      for (const auto& item : items) {
        if (const InstalledApp* bundle = isBundlePath(item) ? mac.installedByNameOrPath(item) : nullptr) {
          InstalledApp chosen = *bundle;
          mac.launch(chosen);
        } else if (isBundlePath(item) && !exists(item)) {
          err("The file " + item + " does not exist.\n");
          return 1;
        } else {
          if (auto handler = isAddress(item) ? mac.urlSchemeHandler(item) : std::nullopt)
            handedOver.emplace_back(*handler, item);
          mac.openURL(item);
          handed.push_back(item);
        }
      }
    }
    if (request->background) mac.frontmost = frontmost;
    return 0;
  });
  // Launch Services starts an app that does not run and hands it the URL once it has.
  const LaunchServices launchServices(call.state);
  for (const auto& [bundleID, url] : handedOver) {
    if (launchServices.openURL(bundleID, url) == LaunchServices::Handover::launchFailed) {
      err("LSOpenURLsWithRole() failed with error -10810 for the URL " + url + ".\n");
      status = 1;
    }
  }
  if (status == 0)
    for (const auto& item : handed) host::open(item);
  return status;
}

}  // namespace
}  // namespace sim::tools

int openMain(int argc, char** argv) { return sim::tools::run("open", argc, argv, sim::tools::openTool); }
