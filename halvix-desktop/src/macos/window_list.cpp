#include "macos/window_list.hpp"

#include <cmath>

#include "macos/process/process_identity.hpp"
#include "macos/window_dictionary.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

std::optional<WindowInfo> listed_window(const plat::CfValue& entry, bool all_layers) {
  auto window = read_window_dictionary(entry);
  if (!window || !window->layer || !window->pid || !window->window_number || !window->bounds) return std::nullopt;
  if (all_layers ? *window->layer < 0 : *window->layer != 0) return std::nullopt;
  const plat::Rect& bounds = *window->bounds;
  if (!(bounds.width >= 2 && bounds.height >= 2)) return std::nullopt;
  auto start = read_process_start(*window->pid);
  if (!start) return std::nullopt;
  return WindowInfo{Target{*window->pid, std::move(*start), *window->window_number,
                           {bounds.x, bounds.y, bounds.width, bounds.height}},
                    std::move(window->owner_name), std::move(window->name), window->on_screen};
}

}  // namespace

Expected<std::vector<WindowInfo>, ToolError> list_onscreen_windows(bool all_layers) {
  auto entries = plat::current().window_server().copy_window_list(plat::WindowListOption::all);
  if (!entries) return unexpected(window_list_unavailable());
  std::vector<WindowInfo> windows;
  for (const plat::CfValue& entry : *entries) {
    if (auto window = listed_window(entry, all_layers)) windows.push_back(std::move(*window));
  }
  return windows;
}

std::optional<ToolError> verify_window_unchanged(const Target& target) {
  auto start = read_process_start(target.pid);
  if (!start) return std::move(start).error();
  if (*start != target.process_start) return tool_errors::pid_reused();
  auto windows = list_onscreen_windows(false);
  if (!windows) return std::move(windows).error();
  for (const WindowInfo& window : *windows) {
    if (window.target.window_id != target.window_id) continue;
    // Exact comparison on purpose: a window that moved by any amount must be observed again.
    if (window.target != target) return tool_errors::window_changed();
    return std::nullopt;
  }
  return tool_errors::window_gone();
}

std::vector<WindowInfo> retain_owner_windows(std::vector<WindowInfo> windows,
                                             const std::optional<ProcessIdentity>& owner) {
  if (!owner) return windows;
  std::erase_if(windows, [&](const WindowInfo& window) { return !belongs_to(window.target, *owner); });
  return windows;
}

Json serialize_target_entry(const WindowInfo& window) {
  return Json::object({{"application", optional_text_to_json(window.application)},
                       {"onScreen", window.on_screen},
                       {"target", serialize_target(window.target)},
                       {"title", optional_text_to_json(window.title)}});
}

Json serialize_optional_pair(const std::optional<std::pair<double, double>>& pair) {
  if (!pair) return nullptr;
  auto component = [](double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); };
  return Json::array({component(pair->first), component(pair->second)});
}

}  // namespace halvix
