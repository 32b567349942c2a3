// The dialogs and dialog_press methods: list what stands between the agent and the owned application, and
// answer one of those dialogs with one exact button.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult route_dialogs(ServiceState& state, const Json& params);
ToolResult route_dialog_press(ServiceState& state, const Json& params);

}  // namespace halvix
