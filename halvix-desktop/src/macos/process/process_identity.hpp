// Identifying one process across pid reuse: its pid, its start token and its executable path, read live
// from the platform's process table and compared field for field with a recorded identity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/expected.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The start token of a live process: start seconds followed by six zero-padded microsecond digits.
// PROCESS_GONE when the process no longer exists (a zombie included), PROCESS_IDENTITY_UNAVAILABLE otherwise.
Expected<std::string, ToolError> read_process_start(std::int32_t pid);

// The live identity of a pid. The start token is read before and after the executable path, so a process
// that was replaced while it was being read is never reported.
Expected<ProcessIdentity, ToolError> read_process_identity(std::int32_t pid);

// Succeeds only when the pid still belongs to the very process that was recorded.
std::optional<ToolError> verify_process_identity(const ProcessIdentity& recorded);

}  // namespace halvix
