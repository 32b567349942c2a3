// Points that callers give relative to an observed window, turned into global screen points.
#pragma once

#include <string_view>

#include "platform/geometry.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// params.<x_name> and params.<y_name>, in points from the target window's top-left corner, as a global point.
// INVALID_ARGUMENT when either is missing or not a number; COORDINATE_OUTSIDE_WINDOW when it is not finite,
// negative, or not below the window's width and height.
Expected<plat::Point, ToolError> read_window_point(const Target& target, const Json& params, std::string_view x_name,
                                                   std::string_view y_name);

// The centre of the target window, as a global point.
plat::Point window_centre(const Target& target);

}  // namespace halvix
