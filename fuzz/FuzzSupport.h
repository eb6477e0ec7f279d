#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Headless/HeadlessPlatform.h"

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A headless platform for the whole run, with HOME in a fresh folder, so no
// input can reach the person's own files.
inline headless::HeadlessPlatform& platform() {
  static headless::HeadlessPlatform* mac = [] {
    static char home[] = "/tmp/kivora-fuzz-XXXXXX";
    if (!mkdtemp(home)) abort();
    setenv("HOME", home, 1);
    return new headless::HeadlessPlatform();
  }();
  return *mac;
}

}  // namespace fuzz
