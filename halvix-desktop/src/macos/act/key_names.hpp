// Key names and modifier names that act accepts, the virtual key codes they stand for (US layout positions),
// and the shortcuts that are never sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// Exact lower-case names: letters, digits, return/enter, tab, space, delete/backspace, escape/esc, home,
// end and the arrows. Anything else has no code.
std::optional<std::uint16_t> key_code_for_name(std::string_view name);

// The "modifiers" member (nullptr when absent) as combined event flags: "cmd"/"command", "alt"/"option",
// "ctrl"/"control", "shift". INVALID_ARGUMENT for anything but an array of those names.
Expected<std::uint64_t, ToolError> parse_modifiers(const Json* modifiers);

// False for the quit (Command-Q) and force-quit (Command-Option-Escape) shortcuts, whatever else is held.
bool shortcut_allowed(std::string_view key, std::uint64_t flags);

// Whether the key with these flags writes text into the focused field: a character key without Command or
// Control, or Command-V (paste).
bool key_produces_text(std::string_view key, std::uint64_t flags);

}  // namespace halvix
