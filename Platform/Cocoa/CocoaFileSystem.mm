// Files through the shared POSIX code; what Foundation knows better: the
// Downloads folder (it may have been moved) and the hidden flag (UF_HIDDEN,
// which the Finder and the desktop honour).
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>

#include <cerrno>

namespace cocoa {
namespace {

class FoundationFileSystem final : public platform::FileSystem {
 public:
  std::string downloadsDirectory() const override {
    NSArray<NSURL*>* urls = [NSFileManager.defaultManager URLsForDirectory:NSDownloadsDirectory
                                                                 inDomains:NSUserDomainMask];
    if (urls.count > 0 && urls.firstObject.path) return fromNS(urls.firstObject.path);
    return FileSystem::downloadsDirectory();
  }

  std::optional<bool> isHidden(const std::string& path) const override {
    if (!fileExists(path)) return std::nullopt;
    NSURL* url = [NSURL fileURLWithPath:toNS(path)];
    id value = nil;
    NSError* error = nil;
    if (![url getResourceValue:&value forKey:NSURLIsHiddenKey error:&error]) return std::nullopt;
    return [value boolValue];
  }

  platform::FileError setHidden(const std::string& path, bool hidden) override {
    if (!fileExists(path)) return describeErrno(ENOENT, path);
    NSURL* url = [NSURL fileURLWithPath:toNS(path)];
    NSError* error = nil;
    if (![url setResourceValue:@(hidden) forKey:NSURLIsHiddenKey error:&error])
      return fromNS(error.localizedDescription);
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<platform::FileSystem> makeFileSystem() { return std::make_unique<FoundationFileSystem>(); }

}  // namespace cocoa
