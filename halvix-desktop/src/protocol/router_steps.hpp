// Checks that several methods run before their handler, each with the error it answers. A route calls
// the ones its method needs, in its method's order, and stops at the first failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// OWNER_REQUIRED with the method's own message when nothing has been claimed.
ToolFailure require_owner(const ServiceState& state, std::string_view message);
// EXECUTION_UNCONFIRMED with the method's own message while an earlier input's outcome is unknown.
ToolFailure require_input_confirmed(const ServiceState& state, std::string_view message);
// CAPTURE_HELPER_REQUIRED with the method's own message once the service has an owner or has captured.
ToolFailure require_fresh_capture_helper(const ServiceState& state, std::string_view message);

// params."target" (absent counts as null) read as a Target and checked for a usable window identity:
// INVALID_TARGET with the reader's text, or "Invalid process/window identity or geometry".
Expected<Target, ToolError> read_target_param(const Json& params);
bool is_valid_window_identity(const Target& target);
// OWNER_CONFLICT "Window does not belong to this entity" for another process's window.
ToolFailure require_target_of_owner(const ServiceState& state, const Target& target);

// params."snapshot_id" naming a live snapshot: SNAPSHOT_REQUIRED when it is not a string, STALE_SNAPSHOT
// when this service holds no such snapshot.
Expected<Snapshot*, ToolError> read_snapshot_param(ServiceState& state, const Json& params);
// OWNER_CONFLICT "Foreign snapshot target" for a snapshot of another process.
ToolFailure require_snapshot_of_owner(const ServiceState& state, const Snapshot& snapshot);

// A member that is a JSON integer (no fraction, no exponent); anything else counts as absent.
std::optional<std::int64_t> integer_param(const Json& params, std::string_view name);

}  // namespace halvix
