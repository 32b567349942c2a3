#include "macos/overlay_windows.hpp"

#include <algorithm>

#include "macos/window_dictionary.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

bool overlaps(const plat::Rect& window, const std::array<double, 4>& target) {
  const double left = target[0], top = target[1], right = target[0] + target[2], bottom = target[1] + target[3];
  // Strict on every side: a window that only touches the target's edge does not cover it.
  return window.y + window.height > top && window.y < bottom && window.x + window.width > left && window.x < right;
}

bool ignored_owner(const std::optional<std::string>& owner) {
  return owner && (*owner == "Window Server" || *owner == "Dock");
}

std::optional<OverlayWindow> overlay(const plat::CfValue& entry, const Target& target, std::int32_t own_pid) {
  auto window = read_window_dictionary(entry);
  if (!window || !window->pid || !window->window_number || !window->layer) return std::nullopt;
  if (*window->pid == target.pid || *window->layer < 0 || *window->pid == own_pid) return std::nullopt;
  if (window->alpha && *window->alpha < 0.01) return std::nullopt;
  if (ignored_owner(window->owner_name) || !window->bounds) return std::nullopt;
  const plat::Rect& bounds = *window->bounds;
  if (!overlaps(bounds, target.bounds) || bounds.width < 2 || bounds.height < 2) return std::nullopt;
  return OverlayWindow{std::move(window->owner_name),
                       std::move(window->name),
                       *window->layer,
                       {bounds.x, bounds.y, bounds.width, bounds.height},
                       *window->pid,
                       *window->window_number,
                       *window->layer > 0};
}

}  // namespace

Expected<std::vector<OverlayWindow>, ToolError> list_overlay_windows(const Target& target) {
  plat::Platform& platform = plat::current();
  auto entries =
      platform.window_server().copy_window_list(plat::WindowListOption::on_screen_above_window, target.window_id);
  if (!entries) return unexpected(window_list_unavailable());
  const std::int32_t own_pid = platform.processes().own_pid();
  std::vector<OverlayWindow> overlays;
  for (const plat::CfValue& entry : *entries) {
    if (auto window = overlay(entry, target, own_pid)) overlays.push_back(std::move(*window));
  }
  std::stable_partition(overlays.begin(), overlays.end(), [](const OverlayWindow& window) { return window.blocking; });
  if (overlays.size() > kMaxOverlayWindows) overlays.resize(kMaxOverlayWindows);
  return overlays;
}

Json serialize_overlay_window(const OverlayWindow& window) {
  return Json::object({{"application", optional_text_to_json(window.application)},
                       {"blocking", window.blocking},
                       {"bounds", bounds_to_json(window.bounds)},
                       {"layer", window.layer},
                       {"pid", window.pid},
                       {"title", optional_text_to_json(window.title)},
                       {"windowId", window.window_id}});
}

}  // namespace halvix
