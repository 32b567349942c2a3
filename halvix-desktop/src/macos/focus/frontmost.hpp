// The frontmost application, and handing the front back to an application noted earlier. Used by borrowed
// focus when typing text and by the focus guard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvix {

// The frontmost application's pid; none when there is no frontmost application, its pid is below 2, or the
// workspace is unavailable.
std::optional<std::int32_t> frontmost_application_pid();

struct ApplicationIdentity {
  std::int32_t pid = 0;
  std::string process_start;
};

// The frontmost application when it is not this host and its start token can be read.
std::optional<ApplicationIdentity> frontmost_foreign_identity();

// Brings the application back to the front (ignoring other apps) when its pid still belongs to the process
// with that start token; false when it ended, its pid was reused, it has no running application, or the
// activation was refused.
bool reactivate_application(std::int32_t pid, const std::string& process_start);

}  // namespace halvix
