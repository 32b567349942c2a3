#include "macos/ax/resolve_ax_window.hpp"

#include <optional>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

constexpr std::string_view kNotFound = "The exact captured window is not present in the available AX window geometry";

bool same_bounds(const plat::Rect& frame, const std::array<double, 4>& bounds) {
  // Exact on purpose: any tolerance could map the target to a neighbouring window.
  return frame.x == bounds[0] && frame.y == bounds[1] && frame.width == bounds[2] && frame.height == bounds[3];
}

}  // namespace

Expected<plat::AxElement, ToolError> resolve_ax_window(const Target& target) {
  auto& platform = plat::current();
  if (!platform.permissions().accessibility_trusted()) {
    return unexpected(tool_errors::accessibility_not_granted());
  }

  auto windows = list_onscreen_windows(false);
  if (!windows) return unexpected(std::move(windows).error());
  int same_frame = 0;
  for (const WindowInfo& window : *windows) {
    if (window.target.pid == target.pid && window.target.bounds == target.bounds) ++same_frame;
  }
  if (same_frame != 1) {
    return unexpected(ToolError{code::AX_WINDOW_AMBIGUOUS,
                                "Multiple native windows share these bounds; cannot safely map AX identity"});
  }

  const plat::AxElement application = platform.accessibility().application_element(target.pid);
  if (auto error = check_ax_budget(application)) return unexpected(std::move(*error));
  auto candidates = read_ax_array(application, "AXWindows");
  if (!candidates) return unexpected(std::move(candidates).error());
  if (candidates->empty()) return unexpected(ToolError{code::AX_WINDOW_NOT_FOUND, std::string(kNotFound)});

  bool usable = false;
  int matches = 0;
  std::optional<plat::AxElement> match;
  for (const plat::AxElement& candidate : *candidates) {
    if (read_ax_string(candidate, "AXRole") != "AXWindow") continue;
    auto frame = read_ax_frame(candidate);
    if (!frame) continue;
    usable = true;
    if (same_bounds(*frame, target.bounds)) {
      ++matches;
      match = candidate;
    }
  }
  if (!usable) {
    return unexpected(ToolError{code::AX_WINDOW_DATA_INVALID,
                                "macOS returned AXWindows entries without usable window roles and bounds; the exact "
                                "window cannot be controlled safely"});
  }
  if (matches == 0) return unexpected(ToolError{code::AX_WINDOW_NOT_FOUND, std::string(kNotFound)});
  if (matches > 1) {
    return unexpected(
        ToolError{code::AX_WINDOW_AMBIGUOUS, "Cannot map the exact captured window to one AX window by geometry"});
  }
  return std::move(*match);
}

}  // namespace halvix
