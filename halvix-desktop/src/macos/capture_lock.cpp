#include "macos/capture_lock.hpp"

#include <cerrno>
#include <sys/file.h>

#include "platform/capture_lock_file.hpp"
#include "platform/platform.hpp"
#include "platform/private_files.hpp"

namespace halvix {

Expected<UniqueFd, ToolError> acquire_capture_lock() {
  plat::CaptureLockFile file = plat::open_capture_lock_file();
  if (!file.ok()) return unexpected(ToolError{code::CAPTURE_COORDINATOR_FAILED, std::move(file.failure)});
  UniqueFd lock(file.fd);

  plat::Clock& clock = plat::current().clock();
  const auto deadline = clock.monotonic_now() + capture_lock_wait_limit;
  while (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      return unexpected(ToolError{code::CAPTURE_COORDINATOR_FAILED, plat::os_error_text(errno)});
    }
    if (clock.monotonic_now() >= deadline) {
      return unexpected(
          ToolError{code::OBSERVATION_TIMEOUT, "Another ScreenCaptureKit capture helper is still draining"});
    }
    clock.sleep_for(capture_lock_retry_step);
  }
  return lock;
}

}  // namespace halvix
