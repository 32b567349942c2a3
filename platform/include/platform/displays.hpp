#pragma once

#include <cstdint>
#include <vector>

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
  // The screens the desktop shows on: online displays, the main display (the one with the menu bar) first.
  virtual std::vector<DisplayId> screens() {
    const DisplayId main = main_display_id();
    return main ? std::vector<DisplayId>{main} : std::vector<DisplayId>{};
  }
  // The part of a display's bounds that windows may use: without the menu bar and the Dock. Global points; an
  // empty rectangle for an unknown display.
  virtual Rect visible_frame(DisplayId display) { return bounds(display); }
};

}  // namespace plat
