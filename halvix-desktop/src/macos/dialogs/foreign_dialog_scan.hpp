// Companion prompts: on-screen windows of other processes that belong to the owned application (its
// descendants' or its own bundle's dialog-sized windows) or that cover part of one of its windows. Windows of
// the host itself and of the excluded system and password-manager owners are never looked at.
#pragma once

#include <vector>

#include "macos/dialogs/dialog_entry.hpp"
#include "protocol/expected.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

inline constexpr std::size_t kMaxCompanionEntries = 4;

// WINDOW_ENUMERATION_FAILED when the window server gives no list.
Expected<std::vector<DialogEntry>, ToolError> scan_foreign_dialogs(const ProcessIdentity& owner);

}  // namespace halvix
