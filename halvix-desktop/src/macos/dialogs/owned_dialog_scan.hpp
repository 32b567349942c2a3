// The owned application's dialogs: its windows that are modal or have a dialog-like subrole, and the sheets
// attached to any of its windows, in the order of its accessibility window list.
#pragma once

#include <cstdint>
#include <vector>

#include "macos/dialogs/dialog_entry.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// Fails only when the application element cannot take a bounded messaging time-out; an application without
// readable windows has no dialogs.
Expected<std::vector<DialogEntry>, ToolError> scan_owned_dialogs(std::int32_t owner_pid);

}  // namespace halvix
