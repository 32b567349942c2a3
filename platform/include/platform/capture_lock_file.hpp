#pragma once
// The lock file that keeps the screen captures of all programs of the system apart: the host's one-shot
// captures and the launcher's window recorder open the same file the same way and hold an exclusive flock.
#include <string>

namespace plat {

// "halvix-screen-capture.lock" in user_temporary_directory().
std::string capture_lock_path();

// The open lock file (not locked yet), or why it cannot be used.
struct CaptureLockFile {
  int fd = -1;          // owned by the caller when valid
  std::string failure;  // empty on success: the operating system's text or the check that failed
  bool ok() const { return fd >= 0; }
};

// Creates the private temporary directory when missing and checks it, then opens the lock file (0600,
// no symbolic link, closed on exec) and checks it.
CaptureLockFile open_capture_lock_file();

}  // namespace plat
