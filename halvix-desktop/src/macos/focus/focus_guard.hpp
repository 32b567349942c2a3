// Keeps the application that is in front at request time in front for a while: applications started around
// or after the request that take the front are pushed back behind it; an older application the user brings
// to the front becomes the guarded one. A later guard supersedes a running one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// Starts a guard for the duration (clamped to 1 s .. 60 s) and answers {"guarding": true, "durationMs"}, or
// {"guarding": false, "reason": "NO_FRONT_APP" | "FRONT_APP_UNVERIFIED"} without touching a running guard.
Json start_focus_guard(std::uint64_t duration_ms);

// params {"durationMs"}: a JSON integer of at least 0, else 20000. Never an error.
ToolResult route_focus_guard(ServiceState& state, const Json& params);

// A start token as an unsigned decimal number (an optional leading "+"); nothing for any other text.
std::optional<unsigned __int128> read_start_token_number(std::string_view token);

}  // namespace halvix
