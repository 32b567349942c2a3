#include "desktop_receipt/durable_receipt_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "desktop_receipt/receipt_descriptor.hpp"
#include "protocol/unique_fd.hpp"

namespace halvix {
namespace {

// The full flush of the platform: on Linux fsync reaches the device (no F_FULLFSYNC distinction).
bool flush_to_stable_storage(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::optional<ReceiptError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_receipt_error();
    }
    if (written == 0) return ReceiptError{"failed to write whole buffer"};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

}  // namespace

std::string pending_receipt_path(const std::string& path) {
  const auto name_start = path.rfind('/') + 1;  // npos + 1 == 0
  const auto dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > name_start;
  return (has_extension ? path.substr(0, dot) : path) + ".pending";
}

std::optional<ReceiptError> sync_directory(const std::string& dir) {
  const UniqueFd directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return os_receipt_error();
  if (!flush_to_stable_storage(directory.get())) return os_receipt_error();
  return std::nullopt;
}

std::optional<ReceiptError> write_receipt_file_durably(const std::string& path, std::string_view bytes) {
  const std::string pending = pending_receipt_path(path);
  const UniqueFd file(
      ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return os_receipt_error();
  if (auto failure = write_all(file.get(), bytes)) return failure;
  if (!flush_to_stable_storage(file.get())) return os_receipt_error();
  if (::link(pending.c_str(), path.c_str()) != 0) return os_receipt_error();
  if (::unlink(pending.c_str()) != 0) return os_receipt_error();
  return sync_directory(receipt_directory(path));
}

}  // namespace halvix
