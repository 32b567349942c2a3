// The state of a window that an action could silently depend on: title, document, modal and minimised
// flags, and the application's focused element with its selection. Read before and after an observation
// and again before an action, which is refused when it changed.
#pragma once

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

inline constexpr std::size_t kMaxContextSelectedChildren = 8;

// {"title", "document", "modal", "minimized", "focus": null | {"role", "identifier", "selectedText",
// "selectedChildren": null | [{"identifier", "title", "value"}]}}. A read cut short by the budget is
// AX_BUDGET_EXCEEDED, never a context with empty members.
Expected<Json, ToolError> read_window_context(const Target& target);

}  // namespace halvix
