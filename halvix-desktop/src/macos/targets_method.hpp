// The `targets` method: the owned process's windows as Targets the caller can observe.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// result {"targets": [{"application", "onScreen", "target", "title"}], "titlesAvailable": boolean}
ToolResult route_targets(ServiceState& state, const Json& params);

}  // namespace halvix
