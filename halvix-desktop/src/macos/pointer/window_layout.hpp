// The "layout" action: moves and sizes the observed window to a fixed placement on the main display.
#pragma once

#include <string_view>

#include "macos/act/action.hpp"
#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// Sets the window's size, then its position, then its size again (a window may refuse a size that does not
// fit where it stands). The first non-zero error number ends it and is the answer; otherwise 0.
Expected<plat::AxError, ToolError> apply_layout(const plat::AxElement& window, std::string_view placement);

// params."placement" applied to the act's window. Native code: the geometry error number.
ActionResult perform_layout(ActionContext& context);

}  // namespace halvix
