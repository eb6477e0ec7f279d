// The main bundle and this process, from Foundation.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>

#include <unistd.h>

#include "Platform/OS.h"

namespace cocoa {
namespace {

class MainBundle final : public platform::Bundle {
 public:
  // A bare executable (a development build) has a main bundle too: its folder.
  std::string bundlePath() const override { return fromNS(NSBundle.mainBundle.bundlePath); }
  std::optional<std::string> bundleIdentifier() const override {
    return optionalFromNS(NSBundle.mainBundle.bundleIdentifier);
  }
  std::optional<std::string> resourcePath() const override { return optionalFromNS(NSBundle.mainBundle.resourcePath); }
  std::string executablePath() const override {
    NSString* path = NSBundle.mainBundle.executablePath;
    return path ? fromNS(path) : platform::os::executablePath();
  }
  std::optional<std::string> infoDictionaryString(const std::string& key) const override {
    id value = [NSBundle.mainBundle objectForInfoDictionaryKey:toNS(key)];
    if (![value isKindOfClass:[NSString class]]) return std::nullopt;
    return fromNS(static_cast<NSString*>(value));
  }
};

class FoundationProcessInfo final : public platform::ProcessInfo {
 public:
  explicit FoundationProcessInfo(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

  // The arguments main() was given: NSProcessInfo adds nothing we need, and
  // the app's own parsing has seen these.
  std::vector<std::string> arguments() const override { return arguments_; }
  double systemUptime() const override { return NSProcessInfo.processInfo.systemUptime; }
  std::vector<std::string> preferredLanguages() const override {
    std::vector<std::string> result;
    for (NSString* language in NSLocale.preferredLanguages) result.push_back(fromNS(language));
    return result;
  }
  int processIdentifier() const override { return NSProcessInfo.processInfo.processIdentifier; }
  unsigned userID() const override { return static_cast<unsigned>(getuid()); }
  std::string operatingSystemVersion() const override {
    NSOperatingSystemVersion version = NSProcessInfo.processInfo.operatingSystemVersion;
    return "macOS " + std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
           std::to_string(version.patchVersion);
  }

 private:
  std::vector<std::string> arguments_;
};

}  // namespace

std::unique_ptr<platform::Bundle> makeBundle() { return std::make_unique<MainBundle>(); }

std::unique_ptr<platform::ProcessInfo> makeProcessInfo(std::vector<std::string> arguments) {
  return std::make_unique<FoundationProcessInfo>(std::move(arguments));
}

}  // namespace cocoa
