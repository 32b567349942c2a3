// The dispatcher every readable request passes through: id check, replay from the cache, admission, snapshot
// expiry, the params allow-list, `operation`, routing, the answer envelope and caching.
#pragma once

#include "protocol/request.hpp"
#include "protocol/response_envelope.hpp"
#include "protocol/service_state.hpp"

namespace halvix {

ResponseEnvelope dispatch_request(ServiceState& state, const Request& request);

// OPERATION_NOT_FOUND: `operation` asked for an id this service holds no answer for.
ToolError operation_not_found_error();

}  // namespace halvix
