#include "macos/pointer/layout_frame.hpp"

#include <cmath>

namespace halvix {

namespace {

constexpr double kMenuBarBand = 38;

}  // namespace

Expected<plat::Rect, ToolError> layout_frame(const plat::Rect& display, std::string_view placement) {
  const plat::Rect area{display.x, display.y + kMenuBarBand, display.width, display.height - kMenuBarBand};
  const double left_width = std::floor(area.width / 2);
  if (placement == "full") return area;
  if (placement == "center") {
    return plat::Rect{area.x + 0.15 * area.width, area.y + 0.1 * area.height, 0.7 * area.width, 0.8 * area.height};
  }
  if (placement == "left-half") return plat::Rect{area.x, area.y, left_width, area.height};
  if (placement == "right-half") return plat::Rect{area.x + left_width, area.y, area.width - left_width, area.height};
  return unexpected(ToolError{code::INVALID_ARGUMENT, "placement must be left-half, right-half, center or full"});
}

}  // namespace halvix
