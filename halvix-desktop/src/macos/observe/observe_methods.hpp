// The observe and validate_snapshot methods: their router checks in order, then the handler.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult route_observe(ServiceState& state, const Json& params);
ToolResult route_validate_snapshot(ServiceState& state, const Json& params);

}  // namespace halvix
