// The `attention` method: when the agent needs the user, bring the owned application's largest window
// forward (optionally placed), glide the AI cursor to it and post a notification. Each step is reported.
#pragma once

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_error.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

struct AttentionOutcome {
  Json result;
  bool placed = false;
};

// params {"message", "title", "placement", "windowId"}.
Expected<AttentionOutcome, ToolError> request_attention(const ProcessIdentity& owner, const Json& params);

// Requires and re-verifies the owner; a placed window makes the owner's snapshots stale.
ToolResult route_attention(ServiceState& state, const Json& params);

}  // namespace halvix
