// The `process_identity` method: the live identity of any process, no owner needed.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// params {"pid": integer 2..2147483647}; result {"executable", "pid", "process_start"}.
ToolResult route_process_identity(ServiceState& state, const Json& params);

}  // namespace halvix
