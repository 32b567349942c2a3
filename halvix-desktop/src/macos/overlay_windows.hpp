// Foreign windows lying over a target window: what could intercept a click or hide what the caller sees.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct OverlayWindow {
  std::optional<std::string> application;
  std::optional<std::string> title;
  std::int64_t layer = 0;
  std::array<double, 4> bounds{};  // x, y, width, height
  std::int32_t pid = 0;
  std::uint32_t window_id = 0;
  bool blocking = false;  // above the ordinary window layer
};

inline constexpr std::size_t kMaxOverlayWindows = 8;

// The on-screen windows in front of the target that overlap it, belong to another process (not this host)
// and can be seen: at most eight, blocking ones first, front to back within each group.
Expected<std::vector<OverlayWindow>, ToolError> list_overlay_windows(const Target& target);

// {"application", "blocking", "bounds", "layer", "pid", "title", "windowId"}
Json serialize_overlay_window(const OverlayWindow& window);

}  // namespace halvix
