// The exclusive ownership of one application process: an flock on a private lock file named after the
// process's identity, so no two host processes can own the same process at once.
#pragma once

#include <string>

#include "protocol/expected.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// "/tmp/halvix-native-entities-" followed by the effective user id.
std::string ownership_lock_directory();

// The lock file of one identity: "<pid>-<process_start>.lock" in the ownership directory.
std::string ownership_lock_path(const ProcessIdentity& identity);

// Verifies the identity, opens its private lock file and locks it exclusively without waiting; verifies
// the identity again once the lock is held. Returns the open descriptor that keeps the lock (closed on
// exec). The lock file itself is never deleted.
Expected<int, ToolError> acquire_ownership_lock(const ProcessIdentity& identity);

}  // namespace halvix
