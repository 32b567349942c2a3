// Keys that would type into whatever has the keyboard focus need the owned application in front.
#pragma once

#include <cstdint>

#include "protocol/tool_result.hpp"

namespace halvix {

// APP_NOT_FRONTMOST unless the pid's running application is active (no such application: not active).
ToolFailure require_frontmost(std::int32_t pid);

}  // namespace halvix
