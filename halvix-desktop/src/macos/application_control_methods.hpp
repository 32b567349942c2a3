// The `activate` and `terminate` methods: bring the owned application to the front, or ask it to quit.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult route_activate(ServiceState& state, const Json& params);
// params {"pid", "process_start"}, which must name the owner. Once the quit request went out, every
// snapshot of the service is discarded.
ToolResult route_terminate(ServiceState& state, const Json& params);

}  // namespace halvix
