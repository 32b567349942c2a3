#include "macos/observe/observe_methods.hpp"
#include "macos/observe/window_context.hpp"
#include "macos/process/owner_verification.hpp"
#include "macos/window_list.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_validate_snapshot(ServiceState& state, const Json& params) {
  // Looked up before ownership: an unknown id is stale whoever asks.
  auto snapshot = read_snapshot_param(state, params);
  if (!snapshot) return unexpected(std::move(snapshot).error());
  if (auto error = require_owner(state, "Claim the original owned process before validating a snapshot")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  const Snapshot& found = **snapshot;
  if (auto error = require_snapshot_of_owner(state, found)) return unexpected(std::move(*error));

  if (auto error = verify_window_unchanged(found.target)) return unexpected(std::move(*error));
  if (found.window_context) {
    auto context = read_window_context(found.target);
    if (!context) return unexpected(std::move(context).error());
    if (*context != *found.window_context) {
      return unexpected(ToolError{code::WINDOW_CONTEXT_CHANGED, "Window context changed during screenshot capture"});
    }
  }
  return Json::object({{"snapshot_id", found.id}, {"target", serialize_target(found.target)}, {"valid", true}});
}

}  // namespace halvix
