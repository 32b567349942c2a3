// The window server's list of ordinary windows, and the exact-window check that guards every use of a
// Target: same process (not one that reused the pid), same window number, same bounds to the bit.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct WindowInfo {
  Target target;
  std::optional<std::string> application;  // owner name
  std::optional<std::string> title;        // given only to processes with Screen Recording access
  bool on_screen = false;
};

// Every window of layer 0 (or of any layer from 0 up with all_layers), front to back, off-screen and
// minimised ones included. Entries that cannot be read completely, windows narrower or lower than 2 points
// and windows whose process is gone are skipped.
Expected<std::vector<WindowInfo>, ToolError> list_onscreen_windows(bool all_layers);

// Succeeds when the target's process still has its start token and the window server still lists the
// window with exactly the target's pid, start token and bounds.
std::optional<ToolError> verify_window_unchanged(const Target& target);

// The windows of the owner, in their order; all of them when there is no owner.
std::vector<WindowInfo> retain_owner_windows(std::vector<WindowInfo> windows,
                                             const std::optional<ProcessIdentity>& owner);

// {"application", "onScreen", "target", "title"}
Json serialize_target_entry(const WindowInfo& window);

// null, or [a, b] with a non-finite component written as null.
Json serialize_optional_pair(const std::optional<std::pair<double, double>>& pair);

}  // namespace halvix
