#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Config.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "support/TemporaryHome.h"

// A headless platform whose home folder is a fresh temporary folder, so the
// profiles folder starts out missing and every test sees only its own files.
class ProfilesFixture : public ::testing::Test {
 private:
  // First, so that $HOME is set before anything below reads it, and removed last.
  TemporaryHome temporaryHome_{"profiles"};

 protected:
  // The profiles folder is found through the platform, once it is installed.
  ProfilesFixture() { dir = Paths::profilesDir(); }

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

  std::string home = temporaryHome_.path();
  std::string dir;
  headless::HeadlessPlatform platform;
};
