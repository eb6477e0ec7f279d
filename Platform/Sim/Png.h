#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A PNG file's bytes for an 8-bit RGB image (`rgb` holds width * height * 3
// bytes, rows top to bottom). The demo's pictures are made with it, so the sim
// library needs no image library of its own.
std::string encodePNG(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace sim
