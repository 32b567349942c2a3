#pragma once
// The one-shot capture methods: `capture` (one window as PNG) and `capture_display` (the main display as
// JPEG). Each runs only in a fresh unowned host, takes the shared capture lock and keeps it until the
// process ends, so a capturing host captures once.
#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult route_capture(ServiceState& state, const Json& params);
ToolResult route_capture_display(ServiceState& state, const Json& params);

}  // namespace halvix
