// The AI cursor's pixel-art arrow with its trail and press ring, drawn as small filled squares.
#pragma once

#include <cstdint>

#include "platform/image.hpp"

namespace halvix {

inline constexpr int kAiCursorWidth = 44;
inline constexpr int kAiCursorHeight = 48;
// The arrow's tip, from the image's top-left corner.
inline constexpr double kAiCursorHotSpot = 14;

struct AiCursorLook {
  double ux = 0;            // direction of the last glide (unit vector or zero)
  double uy = 0;
  std::uint32_t phase = 0;  // 0: no trail and no shimmer
  std::uint32_t ring = 0;   // 0: no ring
  std::uint32_t fade = 0;   // 0 to 8: how far the trail has faded
};

plat::Image draw_ai_cursor_image(const AiCursorLook& look);

}  // namespace halvix
