#pragma once

#include <optional>
#include <string>

#include "Platform/Service.h"

namespace platform {

// The main bundle: where the program lives and what it carries. Any thread.
class Bundle : public Service<Bundle> {
 public:
  virtual ~Bundle() = default;
  // The bundle's location: the ".app" folder, or the executable's folder for a bare executable.
  virtual std::string bundlePath() const = 0;
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  virtual std::optional<std::string> resourcePath() const = 0;
  virtual std::string executablePath() const = 0;
  // A string entry of the bundle's information dictionary; a bare executable has none.
  virtual std::optional<std::string> infoDictionaryString(const std::string& key) const {
    (void)key;
    return std::nullopt;
  }
};

// A bare executable: no identifier; its own folder is bundle and resource folder.
class ExecutableBundle final : public Bundle {
 public:
  // Empty path: the running executable.
  explicit ExecutableBundle(std::string executablePath = {});
  std::string bundlePath() const override;
  std::optional<std::string> bundleIdentifier() const override { return std::nullopt; }
  std::optional<std::string> resourcePath() const override { return bundlePath(); }
  std::string executablePath() const override { return executable_; }

 private:
  std::string executable_;
};

}  // namespace platform
