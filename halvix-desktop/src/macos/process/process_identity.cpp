#include "macos/process/process_identity.hpp"

#include <cerrno>

#include "platform/platform.hpp"
#include "protocol/utf8.hpp"

namespace halvix {

namespace {

// A failed read means the process is gone only when the kernel says there is no such process; anything
// else (no permission, an unreadable record) leaves its identity unknown.
ToolError unreadable(std::int32_t pid, const char* message) {
  if (plat::current().processes().signal_probe(pid) == ESRCH) {
    return ToolError{code::PROCESS_GONE, message};
  }
  return ToolError{code::PROCESS_IDENTITY_UNAVAILABLE, message};
}

}  // namespace

Expected<std::string, ToolError> read_process_start(std::int32_t pid) {
  auto start = plat::current().processes().start_time(pid);
  if (!start) {
    return unexpected(unreadable(pid, "Cannot verify process start identity"));
  }
  return start->token();
}

Expected<ProcessIdentity, ToolError> read_process_identity(std::int32_t pid) {
  if (pid <= 1) {
    return unexpected(ToolError{code::INVALID_ARGUMENT, "Valid application PID required"});
  }
  auto first = read_process_start(pid);
  if (!first) {
    return unexpected(std::move(first).error());
  }
  auto path = plat::current().processes().executable_path(pid);
  if (!path || path->empty()) {
    return unexpected(unreadable(pid, "Cannot verify executable identity"));
  }
  std::string executable = path->substr(0, path->find('\0'));
  if (!is_valid_utf8(executable)) {
    return unexpected(ToolError{code::PROCESS_IDENTITY_UNAVAILABLE, "Executable path is not valid UTF-8"});
  }
  auto second = read_process_start(pid);
  if (!second) {
    return unexpected(std::move(second).error());
  }
  if (*second != *first) {
    return unexpected(ToolError{code::TARGET_CHANGED, "Process changed during identity read"});
  }
  return ProcessIdentity{pid, std::move(*first), std::move(executable)};
}

std::optional<ToolError> verify_process_identity(const ProcessIdentity& recorded) {
  auto live = read_process_identity(recorded.pid);
  if (!live) {
    return std::move(live).error();
  }
  if (*live != recorded) {
    return ToolError{code::TARGET_CHANGED, "Original process identity changed; never adopt a replacement PID"};
  }
  return std::nullopt;
}

}  // namespace halvix
