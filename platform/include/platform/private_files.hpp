#pragma once
// Private per-user directories and lock files, shared by every program of the system that keeps a lock:
// the host's ownership and capture locks and the launcher's recorder. These are real files on every
// platform, never simulated.
#include <string>

namespace plat {

// Why a private directory could not be used.
enum class PrivateDirectoryFault {
  none,
  cannot_create,       // mkdir failed with something other than "already exists"
  status_unavailable,  // lstat of the directory failed
  not_private,         // not a directory (a symbolic link counts), foreign owner, or group/other bits set
};

struct PrivateDirectoryCheck {
  PrivateDirectoryFault fault = PrivateDirectoryFault::none;
  int error_number = 0;  // errno of the failing call, 0 for not_private
  bool ok() const { return fault == PrivateDirectoryFault::none; }
};

// Creates `path` with mode 0700 unless it exists (not recursively), then checks without following a
// symbolic link that it is a directory owned by the effective user with no group or other permission bits.
PrivateDirectoryCheck ensure_private_directory(const std::string& path);

// The same check for a directory that must already exist: nothing is created, and a missing directory is
// status_unavailable with its errno.
PrivateDirectoryCheck check_private_directory(const std::string& path);

// Why a private lock file could not be opened.
enum class PrivateLockFault {
  none,
  cannot_open,         // open failed (a symbolic link as the last component fails here)
  status_unavailable,  // fstat of the open file failed
  not_private,         // not a regular file, foreign owner, or group/other bits set
};

// An open lock file. The descriptor belongs to the caller; on a fault it is already closed (-1).
struct PrivateLockFile {
  int fd = -1;
  PrivateLockFault fault = PrivateLockFault::none;
  int error_number = 0;
  bool ok() const { return fault == PrivateLockFault::none; }
};

// Opens `path` for reading and writing, creating it with mode 0600 when missing, never truncating it,
// not following a symbolic link and closed on exec; then checks the open file with fstat.
PrivateLockFile open_private_lock_file(const std::string& path);

// The user's private temporary directory: "halvix-" and the effective user id inside $TMPDIR (when it is
// an absolute path) or /tmp. Every program resolves the same path from the same environment, so the
// host's capture lock and the recorder's meet. The directory is not created here.
std::string user_temporary_directory();

// The operating system's text for an error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace plat
