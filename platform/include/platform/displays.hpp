#pragma once

#include <cstdint>

#include "platform/geometry.hpp"

namespace plat {

using DisplayId = std::uint32_t;

class Displays {
 public:
  virtual ~Displays() = default;
  // 0 when there is no display.
  virtual DisplayId main_display_id() = 0;
  // Bounds in global points; an empty rectangle for an unknown display.
  virtual Rect bounds(DisplayId display) = 0;
  virtual bool is_active(DisplayId display) = 0;
  virtual bool is_online(DisplayId display) = 0;
};

}  // namespace plat
