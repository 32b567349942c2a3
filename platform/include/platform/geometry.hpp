#pragma once

namespace plat {

// Screen geometry in points, origin at the top-left of the main display, y growing downwards
// (the window server's convention; the overlay window's frame origin is the one bottom-up exception).
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace plat
