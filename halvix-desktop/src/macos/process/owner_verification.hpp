// The router's "owner re-verified" step: the recorded owner must still be the live process of its pid.
#pragma once

#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// Checks the recorded owner (the caller has required one) against its live process.
ToolFailure verify_recorded_owner(const ServiceState& state);

}  // namespace halvix
