#pragma once

#include <vector>

#include "platform/displays.hpp"
#include "platform/geometry.hpp"

namespace plat {

// One screen the desktop shows on, in global points.
struct Screen {
  DisplayId display = 0;
  Rect frame;
  // The part windows may use: the frame without the menu bar and the Dock.
  Rect visible_frame;
  bool operator==(const Screen&) const = default;
};

// The installed platform's screens: the online displays, the main display (the one with the menu bar) first.
std::vector<Screen> screens();

}  // namespace plat
