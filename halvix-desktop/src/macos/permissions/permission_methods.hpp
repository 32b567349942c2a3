// What this host can do and which privacy permissions it holds: `capabilities`, `permission_status` and
// `request_permissions`. None of them needs an owned process.
#pragma once

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// Built afresh on every call: live "granted" for Accessibility and Screen Recording, every other member fixed.
Json permission_status_document();
Json capabilities_document();
// Prompts for the named permissions (each at most once, none already granted), then reports again.
ToolResult request_permissions(const Json& params);

ToolResult route_capabilities(ServiceState& state, const Json& params);
ToolResult route_permission_status(ServiceState& state, const Json& params);
ToolResult route_request_permissions(ServiceState& state, const Json& params);

}  // namespace halvix
