#pragma once

#include <cstdint>

namespace plat::sim {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Colour&) const = default;
};

}  // namespace plat::sim
