// What a tool method gives back: its result (usually an object) or the error that stopped it.
#pragma once

#include <optional>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

using ToolResult = Expected<Json, ToolError>;
// A check that passed (nullopt) or the error that stops the method.
using ToolFailure = std::optional<ToolError>;

}  // namespace halvix
