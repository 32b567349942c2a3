// Whether the AI cursor is shown: on unless HALVIX_AI_CURSOR says otherwise.
#pragma once

#include <optional>
#include <string_view>

namespace halvix {

// Off only for "0", "no", "off" or "false" in any ASCII letter case, exactly (no trimming).
bool ai_cursor_switch_allows(std::optional<std::string_view> value);
// Read from the environment once, on first use.
bool ai_cursor_enabled();

}  // namespace halvix
