#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

// Points $HOME at a fresh temporary folder for its lifetime; afterwards the
// previous value comes back and the folder is removed.
class TemporaryHome {
 public:
  // `tag` becomes part of the folder name, so tests can use awkward characters.
  explicit TemporaryHome(const std::string& tag = "home") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("kivora-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    if (const char* previous = getenv("HOME")) previous_ = previous;
    setenv("HOME", path_.c_str(), 1);
  }
  ~TemporaryHome() {
    if (previous_) setenv("HOME", previous_->c_str(), 1);
    else unsetenv("HOME");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};
