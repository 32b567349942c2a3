// Background text insertion: replacing the focused element's selection through accessibility, which needs
// neither the front position nor the keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The error number of setting "AXSelectedText" of the focused element (0 on success). Fails when there is no
// focused element (NO_FOCUSED_ELEMENT), when it is or may be a password field (SECURE_FIELD_REFUSED), when
// its selection is not settable (INSERT_UNSUPPORTED), or when the budget is spent.
Expected<plat::AxError, ToolError> insert_text(std::int32_t pid, const std::string& text);

}  // namespace halvix
