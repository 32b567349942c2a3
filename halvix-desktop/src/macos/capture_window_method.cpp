#include "macos/capture_lock.hpp"
#include "macos/capture_methods.hpp"
#include "macos/shareable_windows.hpp"
#include "macos/window_capture.hpp"
#include "macos/window_list.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_capture(ServiceState& state, const Json& params) {
  if (auto refused =
          require_fresh_capture_helper(state, "ScreenCaptureKit capture requires a fresh unowned one-shot helper")) {
    return unexpected(std::move(*refused));
  }
  auto target = read_target_param(params);
  if (!target) return unexpected(std::move(target).error());

  auto lock = acquire_capture_lock();
  if (!lock) return unexpected(std::move(lock).error());
  // Kept even when the capture below fails: this process is a spent helper either way.
  state.capture_lock_fd = std::move(*lock);

  if (auto changed = verify_window_unchanged(*target)) return unexpected(std::move(*changed));
  auto window = list_shareable_windows(*target);
  if (!window) return unexpected(std::move(window).error());
  auto image = capture_window_png(*window);
  if (!image) return unexpected(std::move(image).error());
  // The window may have moved while it was captured; such an image is not answered.
  if (auto changed = verify_window_unchanged(*target)) return unexpected(std::move(*changed));
  return Json::object({{"target", serialize_target(*target)}, {"image", std::move(*image)}});
}

}  // namespace halvix
