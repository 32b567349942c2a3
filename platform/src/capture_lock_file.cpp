#include "platform/capture_lock_file.hpp"

#include "platform/private_files.hpp"

namespace plat {

std::string capture_lock_path() { return user_temporary_directory() + "/halvix-screen-capture.lock"; }

CaptureLockFile open_capture_lock_file() {
  PrivateDirectoryCheck directory = ensure_private_directory(user_temporary_directory());
  switch (directory.fault) {
    case PrivateDirectoryFault::none:
      break;
    case PrivateDirectoryFault::cannot_create:
    case PrivateDirectoryFault::status_unavailable:
      return {-1, os_error_text(directory.error_number)};
    case PrivateDirectoryFault::not_private:
      return {-1, "Temporary directory must be private, owned and not a symlink"};
  }
  PrivateLockFile file = open_private_lock_file(capture_lock_path());
  switch (file.fault) {
    case PrivateLockFault::none:
      return {file.fd, {}};
    case PrivateLockFault::cannot_open:
    case PrivateLockFault::status_unavailable:
      return {-1, os_error_text(file.error_number)};
    case PrivateLockFault::not_private:
      break;
  }
  return {-1, "Capture lock must be a private regular file"};
}

}  // namespace plat
