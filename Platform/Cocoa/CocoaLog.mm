// The unified log: Console.app and `log stream --predicate 'subsystem == "com.kivora.app"'`.
#include "Platform/Cocoa/CocoaServices.h"

#include <os/log.h>

namespace cocoa {
namespace {

class UnifiedLog final : public platform::Log {
 public:
  UnifiedLog() : log_(os_log_create("com.kivora.app", "app")) {}
  // Public: the lines are the app's own messages, never secrets, and are of no
  // use redacted to the person reading Console.
  void write(const std::string& line) override { os_log(log_, "%{public}s", line.c_str()); }

 private:
  os_log_t log_;
};

}  // namespace

std::unique_ptr<platform::Log> makeLog() { return std::make_unique<UnifiedLog>(); }

}  // namespace cocoa
