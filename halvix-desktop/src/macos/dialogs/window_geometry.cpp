#include "macos/dialogs/window_geometry.hpp"

#include <cmath>

namespace halvix {

bool frames_nearly_equal(const plat::Rect& frame, const std::array<double, 4>& bounds) {
  const double numbers[4] = {frame.x, frame.y, frame.width, frame.height};
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(numbers[i] - bounds[i]) < 2)) return false;
  }
  return true;
}

Json matching_window_number(const std::vector<WindowInfo>& windows, std::int32_t pid,
                            const std::optional<plat::Rect>& frame) {
  if (!frame) return nullptr;
  for (const WindowInfo& window : windows) {
    if (window.target.pid == pid && frames_nearly_equal(*frame, window.target.bounds)) {
      return window.target.window_id;
    }
  }
  return nullptr;
}

}  // namespace halvix
