#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

// A fresh home folder in /tmp for the lifetime of the object: $HOME points at
// it, and the previous value comes back afterwards.
class TempHome {
 public:
  // `tag` becomes part of the folder name, so tests can use awkward characters.
  explicit TempHome(const std::string& tag = "home") {
    if (const char* previous = getenv("HOME")) previous_ = previous;
    std::string pattern = "/tmp/kivora-" + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    path_ = made ? made : "";
    setenv("HOME", path_.c_str(), 1);
  }
  ~TempHome() {
    if (previous_) setenv("HOME", previous_->c_str(), 1);
    else unsetenv("HOME");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};
