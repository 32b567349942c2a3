#include "macos/process/ownership_lock.hpp"

#include <sys/file.h>
#include <unistd.h>

#include "macos/process/process_identity.hpp"
#include "platform/private_files.hpp"

namespace halvix {

namespace {

ToolError lock_unavailable(const char* message) { return ToolError{code::OWNER_LOCK_UNAVAILABLE, message}; }

std::optional<ToolError> check_directory(const std::string& directory) {
  switch (plat::ensure_private_directory(directory).fault) {
    case plat::PrivateDirectoryFault::none:
      return std::nullopt;
    case plat::PrivateDirectoryFault::cannot_create:
      return lock_unavailable("Cannot create private native ownership directory");
    case plat::PrivateDirectoryFault::status_unavailable:
      return lock_unavailable("Ownership directory unavailable");
    case plat::PrivateDirectoryFault::not_private:
      break;
  }
  return lock_unavailable("Ownership directory must be private, owned and not a symlink");
}

Expected<int, ToolError> open_lock_file(const std::string& path) {
  auto file = plat::open_private_lock_file(path);
  switch (file.fault) {
    case plat::PrivateLockFault::none:
      return file.fd;
    case plat::PrivateLockFault::cannot_open:
      return unexpected(lock_unavailable("Cannot open private native ownership lock"));
    case plat::PrivateLockFault::status_unavailable:
      return unexpected(lock_unavailable("Cannot verify native lock"));
    case plat::PrivateLockFault::not_private:
      break;
  }
  return unexpected(lock_unavailable("Unsafe native ownership lock"));
}

}  // namespace

std::string ownership_lock_directory() { return "/tmp/halvix-native-entities-" + std::to_string(geteuid()); }

std::string ownership_lock_path(const ProcessIdentity& identity) {
  return ownership_lock_directory() + "/" + std::to_string(identity.pid) + "-" + identity.process_start + ".lock";
}

Expected<int, ToolError> acquire_ownership_lock(const ProcessIdentity& identity) {
  if (auto error = verify_process_identity(identity)) {
    return unexpected(std::move(*error));
  }
  if (auto error = check_directory(ownership_lock_directory())) {
    return unexpected(std::move(*error));
  }
  auto fd = open_lock_file(ownership_lock_path(identity));
  if (!fd) {
    return fd;
  }
  if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(*fd);
    return unexpected(ToolError{code::APP_ENTITY_IN_USE, "Another native helper exclusively owns this exact process"});
  }
  if (auto error = verify_process_identity(identity)) {
    ::close(*fd);
    return unexpected(std::move(*error));
  }
  return fd;
}

}  // namespace halvix
