// Ties a window of the window server's list to exactly one accessibility window element, refusing whenever
// that mapping is not certain (two windows with the same frame, none, or several matching elements).
#pragma once

#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

Expected<plat::AxElement, ToolError> resolve_ax_window(const Target& target);

}  // namespace halvix
