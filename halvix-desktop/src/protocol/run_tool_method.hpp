// The tool method router: picks the route by exact method name and runs it.
#pragma once

#include <string_view>

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolResult run_tool_method(ServiceState& state, std::string_view method, const Json& params);

// METHOD_NOT_FOUND, for any name the router does not run.
ToolError method_not_found_error();

}  // namespace halvix
