// The act method: one action on one element of a live snapshot of the owned process, after re-establishing
// that the window, its context and the element are exactly as observed.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult route_act(ServiceState& state, const Json& params);

}  // namespace halvix
