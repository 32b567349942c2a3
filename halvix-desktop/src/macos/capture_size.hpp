#pragma once
// Pixel sizes of captured images, from the captured area's size in points.
#include <cstdint>

namespace halvix {

struct PixelSize {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool operator==(const PixelSize&) const = default;
};

// A window image: long side at most 2048 pixels and at most twice the window's point size.
PixelSize window_capture_size(double point_width, double point_height);

// A display image: long side at most 1600 pixels, never larger than the display's point size.
PixelSize display_capture_size(double point_width, double point_height);

}  // namespace halvix
