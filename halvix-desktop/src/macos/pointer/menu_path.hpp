// A menu path as callers give it: menu-bar item, then items of successive submenus; the last is pressed.
#pragma once

#include <string>
#include <vector>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// params."path": 1 to 6 titles of 1 to 128 bytes each (INVALID_ARGUMENT otherwise). A path whose last title
// quits or force-quits the application, or restarts, shuts down or logs out of the machine, is refused with
// ACTION_UNSUPPORTED.
Expected<std::vector<std::string>, ToolError> read_menu_path(const Json& params);

}  // namespace halvix
