#include "protocol/router_steps.hpp"

#include <cmath>
#include <limits>

namespace halvix {

ToolFailure require_owner(const ServiceState& state, std::string_view message) {
  if (state.owner) return std::nullopt;
  return ToolError{code::OWNER_REQUIRED, std::string(message)};
}

ToolFailure require_input_confirmed(const ServiceState& state, std::string_view message) {
  if (!state.input_unconfirmed) return std::nullopt;
  return ToolError{code::EXECUTION_UNCONFIRMED, std::string(message)};
}

ToolFailure require_fresh_capture_helper(const ServiceState& state, std::string_view message) {
  if (!state.owner && !state.capture_lock_fd) return std::nullopt;
  return ToolError{code::CAPTURE_HELPER_REQUIRED, std::string(message)};
}

bool is_valid_window_identity(const Target& target) {
  for (const double v : target.bounds) {
    if (!std::isfinite(v)) return false;
  }
  return target.pid >= 2 && target.window_id != 0 && !target.process_start.empty() && target.bounds[2] > 0 &&
         target.bounds[3] > 0;
}

Expected<Target, ToolError> read_target_param(const Json& params) {
  const Json* member = params.find("target");
  auto target = deserialize_target(member ? *member : Json());
  if (!target) return unexpected(ToolError{code::INVALID_TARGET, std::move(target).error()});
  if (!is_valid_window_identity(*target)) return unexpected(tool_errors::invalid_target_geometry());
  return std::move(*target);
}

ToolFailure require_target_of_owner(const ServiceState& state, const Target& target) {
  if (state.owner && belongs_to(target, *state.owner)) return std::nullopt;
  return ToolError{code::OWNER_CONFLICT, "Window does not belong to this entity"};
}

Expected<Snapshot*, ToolError> read_snapshot_param(ServiceState& state, const Json& params) {
  const Json* id = params.find("snapshot_id");
  if (!id || !id->is_string()) return unexpected(tool_errors::snapshot_required());
  auto found = state.snapshots.find(id->as_string());
  if (found == state.snapshots.end()) return unexpected(tool_errors::stale_snapshot());
  return &found->second;
}

ToolFailure require_snapshot_of_owner(const ServiceState& state, const Snapshot& snapshot) {
  if (state.owner && belongs_to(snapshot.target, *state.owner)) return std::nullopt;
  return ToolError{code::OWNER_CONFLICT, "Foreign snapshot target"};
}

std::optional<std::int64_t> integer_param(const Json& params, std::string_view name) {
  const Json* member = params.find(name);
  std::int64_t value = 0;
  if (!member || !member->integer_in(std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace halvix
