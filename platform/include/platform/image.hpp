#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// A bitmap: 8-bit RGBA, not premultiplied, rows top to bottom without padding.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace plat
