#include "macos/capture_size.hpp"

#include <algorithm>
#include <cmath>

namespace halvix {

namespace {

// s = min(long_side_limit / max(w, h), max_scale); each side round(side * s), halves away from zero, at least 1.
PixelSize scaled_size(double width, double height, double long_side_limit, double max_scale) {
  double longest = std::max(width, height);
  double scale = longest > 0 ? std::min(long_side_limit / longest, max_scale) : max_scale;
  auto side = [scale](double points) -> std::uint32_t {
    double pixels = std::round(points * scale);
    if (!(pixels >= 1)) return 1;  // also catches NaN from a degenerate frame
    return static_cast<std::uint32_t>(std::min(pixels, 4294967295.0));
  };
  return {side(width), side(height)};
}

}  // namespace

PixelSize window_capture_size(double point_width, double point_height) {
  return scaled_size(point_width, point_height, 2048.0, 2.0);
}

PixelSize display_capture_size(double point_width, double point_height) {
  return scaled_size(point_width, point_height, 1600.0, 1.0);
}

}  // namespace halvix
