// The router's checks before a snapshot is used: the snapshot is looked up first (an unknown id is stale
// whoever asks), then an owner is required and re-verified, and the snapshot must be of the owner's process.
#pragma once

#include <string_view>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// `owner_required` is the method's OWNER_REQUIRED message.
Expected<Snapshot*, ToolError> find_owned_snapshot(ServiceState& state, const Json& params,
                                                   std::string_view owner_required);

}  // namespace halvix
