// Which dialog a dialog_press means: an owned dialog by its position in the scan, or a companion prompt by
// its window number, and the exact title of the button to press.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct DialogSelector {
  std::uint64_t index = 0;                         // used when there is no window number
  std::optional<std::uint32_t> foreign_window_id;  // a companion prompt
  std::string button;
};

// params {"index", "button", "foreignWindowId"}. "index" defaults to 0. A member that is present but not
// what it must be is INVALID_ARGUMENT rather than ignored, so a mistyped selector never presses another
// dialog than the one meant.
Expected<DialogSelector, ToolError> read_dialog_selector(const Json& params);

}  // namespace halvix
