#include "platform/private_files.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool private_to_user(const struct stat& status) {
  return status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

PrivateDirectoryCheck ensure_private_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return {PrivateDirectoryFault::cannot_create, errno};
  }
  return check_private_directory(path);
}

PrivateDirectoryCheck check_private_directory(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return {PrivateDirectoryFault::status_unavailable, errno};
  }
  if (!S_ISDIR(status.st_mode) || !private_to_user(status)) {
    return {PrivateDirectoryFault::not_private, 0};
  }
  return {};
}

PrivateLockFile open_private_lock_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return {-1, PrivateLockFault::cannot_open, errno};
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    int error_number = errno;
    close(fd);
    return {-1, PrivateLockFault::status_unavailable, error_number};
  }
  if (!S_ISREG(status.st_mode) || !private_to_user(status)) {
    close(fd);
    return {-1, PrivateLockFault::not_private, 0};
  }
  return {fd, PrivateLockFault::none, 0};
}

std::string user_temporary_directory() {
  // A relative or empty TMPDIR would make the path depend on the working directory.
  const char* configured = std::getenv("TMPDIR");
  std::string base = configured != nullptr && configured[0] == '/' ? configured : "/tmp";
  while (base.size() > 1 && base.back() == '/') {
    base.pop_back();
  }
  return base + "/halvix-" + std::to_string(geteuid());
}

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace plat
