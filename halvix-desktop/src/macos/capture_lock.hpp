#pragma once
// The host's side of the shared capture lock: wait for it in short steps, then keep it until the process
// ends, so a capturing host is a one-shot helper and captures never overlap.
#include <chrono>

#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"
#include "protocol/unique_fd.hpp"

namespace halvix {

inline constexpr std::chrono::milliseconds capture_lock_retry_step{25};
inline constexpr std::chrono::seconds capture_lock_wait_limit{5};

// The open file holding the exclusive lock. CAPTURE_COORDINATOR_FAILED when the file cannot be used or
// locked; OBSERVATION_TIMEOUT when another process still holds it after the wait limit.
Expected<UniqueFd, ToolError> acquire_capture_lock();

}  // namespace halvix
