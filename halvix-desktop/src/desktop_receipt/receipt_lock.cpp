#include "desktop_receipt/receipt_lock.hpp"

#include <sys/file.h>

#include "platform/private_files.hpp"

namespace halvix {

std::optional<ReceiptError> check_receipt_directory(const std::string& dir) {
  const auto check = plat::check_private_directory(dir);
  switch (check.fault) {
    case plat::PrivateDirectoryFault::none:
      return std::nullopt;
    case plat::PrivateDirectoryFault::not_private:
      return ReceiptError{"DESKTOP_RECEIPT_INVALID"};
    default:
      return ReceiptError{plat::os_error_text(check.error_number)};
  }
}

std::variant<ReceiptLock, ReceiptError> lock_receipt_directory(const std::string& dir) {
  const auto file = plat::open_private_lock_file(dir + "/" + kReceiptLockFileName);
  switch (file.fault) {
    case plat::PrivateLockFault::none:
      break;
    case plat::PrivateLockFault::not_private:
      return ReceiptError{"DESKTOP_RECEIPT_INVALID"};
    default:
      return ReceiptError{plat::os_error_text(file.error_number)};
  }
  ReceiptLock lock(file.fd);
  if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) return ReceiptError{"DESKTOP_BUSY"};
  return lock;
}

}  // namespace halvix
