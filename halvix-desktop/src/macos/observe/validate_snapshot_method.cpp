#include "macos/observe/observe_methods.hpp"
#include "macos/observe/owned_snapshot.hpp"
#include "macos/observe/window_context.hpp"
#include "macos/window_list.hpp"

namespace halvix {

ToolResult route_validate_snapshot(ServiceState& state, const Json& params) {
  auto snapshot = find_owned_snapshot(state, params, "Claim the original owned process before validating a snapshot");
  if (!snapshot) return unexpected(std::move(snapshot).error());
  const Snapshot& found = **snapshot;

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
