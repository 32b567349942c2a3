// The four window placements on the main display's work area (the display less a top band for the menu bar).
#pragma once

#include <string_view>

#include "platform/geometry.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The frame of "full", "center", "left-half" or "right-half" on a display with these bounds; INVALID_ARGUMENT
// for any other name.
Expected<plat::Rect, ToolError> layout_frame(const plat::Rect& display, std::string_view placement);

}  // namespace halvix
