#include "Platform/Programs.h"

namespace platform {

const char* Programs::macPath(Program program) {
  switch (program) {
    case Program::osascript: return "/usr/bin/osascript";
    case Program::defaults: return "/usr/bin/defaults";
    case Program::killall: return "/usr/bin/killall";
    case Program::open: return "/usr/bin/open";
    case Program::networksetup: return "/usr/sbin/networksetup";
    case Program::ipconfig: return "/usr/sbin/ipconfig";
    case Program::launchctl: return "/bin/launchctl";
    case Program::which: return "/usr/bin/which";
  }
  return "";
}

std::string Programs::path(Program program) const { return mapped(macPath(program)); }

}  // namespace platform
