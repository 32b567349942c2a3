// The `claim` method: makes this service the exclusive owner of one live application process.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// params: the identity {"pid", "process_start", "executable"}; result {"owner": identity}. A service keeps
// its first owner: claiming it again re-verifies it and keeps the lock, claiming another is refused.
ToolResult route_claim(ServiceState& state, const Json& params);

}  // namespace halvix
