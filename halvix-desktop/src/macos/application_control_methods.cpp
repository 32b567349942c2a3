#include "macos/application_control_methods.hpp"

#include "macos/application_control.hpp"
#include "macos/process/owner_verification.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_activate(ServiceState& state, const Json&) {
  if (auto error = require_owner(state, "Claim the recorded owned identity before activation")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) {
    if (error->code == code::PROCESS_GONE) return unexpected(owned_application_exited());
    return unexpected(std::move(*error));
  }
  return activate_owner(*state.owner);
}

ToolResult route_terminate(ServiceState& state, const Json& params) {
  if (auto error = require_owner(state, "Claim the recorded owned identity before cleanup")) {
    return unexpected(std::move(*error));
  }
  const auto pid = integer_param(params, "pid");
  const Json* start = params.find("process_start");
  if (!pid || *pid != state.owner->pid || start == nullptr || !start->is_string() ||
      start->as_string() != state.owner->process_start) {
    return unexpected(ToolError{code::OWNER_CONFLICT, "Cleanup is restricted to the original owned process"});
  }
  if (auto error = require_input_confirmed(state, "Native input outcome remains uncertain; automatic cleanup refused")) {
    return unexpected(std::move(*error));
  }
  auto outcome = terminate_owner(*state.owner);
  if (!outcome) return unexpected(std::move(outcome).error());
  if (outcome->quit_requested) state.snapshots.clear();
  return std::move(outcome->result);
}

}  // namespace halvix
