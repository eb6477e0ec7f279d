#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

// Points $HOME at a fresh folder for its lifetime and removes the folder afterwards.
class TemporaryHome {
 public:
  TemporaryHome() {
    char pattern[] = "/tmp/kivora-home-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
    if (const char* old = getenv("HOME")) previous_ = old;
    setenv("HOME", path_.c_str(), 1);
  }
  ~TemporaryHome() {
    if (previous_) setenv("HOME", previous_->c_str(), 1);
    else unsetenv("HOME");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};
