#include "macos/observe/owned_snapshot.hpp"

#include "macos/process/owner_verification.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

Expected<Snapshot*, ToolError> find_owned_snapshot(ServiceState& state, const Json& params,
                                                   std::string_view owner_required) {
  auto snapshot = read_snapshot_param(state, params);
  if (!snapshot) return unexpected(std::move(snapshot).error());
  if (auto error = require_owner(state, owner_required)) return unexpected(std::move(*error));
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  if (auto error = require_snapshot_of_owner(state, **snapshot)) return unexpected(std::move(*error));
  return *snapshot;
}

}  // namespace halvix
