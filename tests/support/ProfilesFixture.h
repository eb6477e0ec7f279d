#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Config.h"
#include "Platform/Headless/HeadlessPlatform.h"

// A headless platform whose home folder is a fresh temporary folder, so the
// profiles folder starts out missing and every test sees only its own files.
class ProfilesFixture : public ::testing::Test {
 protected:
  ProfilesFixture() {
    if (const char* old = std::getenv("HOME")) previousHome_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "kivora-profiles-XXXXXX").string();
    home = mkdtemp(pattern.data());
    setenv("HOME", home.c_str(), 1);
    dir = Paths::profilesDir();
  }

  ~ProfilesFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (previousHome_) setenv("HOME", previousHome_->c_str(), 1);
    else unsetenv("HOME");
  }

  // Writes `text` as it is, creating the profiles folder first.
  void writeProfileFile(const std::string& fileName, const std::string& text) {
    std::filesystem::create_directories(dir);
    writeFile(dir + "/" + fileName, text);
  }

  static void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  std::string home;
  std::string dir;
  headless::HeadlessPlatform platform;

 private:
  std::optional<std::string> previousHome_;
};
