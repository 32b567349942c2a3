#include "macos/capture_lock.hpp"
#include "macos/capture_methods.hpp"
#include "macos/capture_size.hpp"
#include "macos/desktop_preconditions.hpp"
#include "macos/display_capture.hpp"
#include "macos/image_object.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_capture_display(ServiceState& state, const Json&) {
  if (auto refused = require_fresh_capture_helper(state, "Display capture requires a fresh unowned one-shot helper")) {
    return unexpected(std::move(*refused));
  }
  auto lock = acquire_capture_lock();
  if (!lock) return unexpected(std::move(lock).error());
  // Kept even when the capture below fails: this process is a spent helper either way.
  state.capture_lock_fd = std::move(*lock);

  auto display = check_desktop_preconditions(false);
  if (!display) return unexpected(std::move(display).error());
  auto jpeg = capture_main_display(display->id, display->bounds);
  if (!jpeg) return unexpected(std::move(jpeg).error());

  const plat::Rect& bounds = display->bounds;
  PixelSize size = display_capture_size(bounds.width, bounds.height);
  return Json::object({
      {"display", Json::object({{"scope", "main"}, {"pointWidth", bounds.width}, {"pointHeight", bounds.height}})},
      {"image", image_object("image/jpeg", *jpeg, size.width, size.height)},
  });
}

}  // namespace halvix
