#include "macos/pointer/foreign_overlay.hpp"

#include <string>

#include "macos/overlay_windows.hpp"

namespace halvix {

namespace {

bool contains(const std::array<double, 4>& bounds, plat::Point point) {
  return bounds[0] <= point.x && point.x < bounds[0] + bounds[2] && bounds[1] <= point.y &&
         point.y < bounds[1] + bounds[3];
}

}  // namespace

ToolFailure check_foreign_overlay(const Target& target, std::initializer_list<plat::Point> points) {
  auto overlays = list_overlay_windows(target);
  if (!overlays) return std::move(overlays).error();
  for (const OverlayWindow& overlay : *overlays) {
    if (!overlay.blocking) continue;
    for (const plat::Point point : points) {
      if (!contains(overlay.bounds, point)) continue;
      return ToolError{code::FOREIGN_OVERLAY_COVERS_TARGET,
                       "Another process window (" + overlay.application.value_or("unknown") +
                           ") covers the input point; observe overlays and ask the user to handle it"};
    }
  }
  return std::nullopt;
}

}  // namespace halvix
