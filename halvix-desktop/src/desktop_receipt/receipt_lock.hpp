#pragma once
// Only one remote-desktop process works in a receipt directory at a time: it holds an exclusive advisory
// lock on "remote-desktop-native.lock" there from the opening of its receipt target to its very end.
#include <optional>
#include <string>
#include <variant>

#include "desktop_receipt/receipt_error.hpp"
#include "protocol/unique_fd.hpp"

namespace halvix {

inline constexpr const char* kReceiptLockFileName = "remote-desktop-native.lock";

// The open, locked lock file. Closing the descriptor releases the lock; the file itself stays.
class ReceiptLock {
 public:
  explicit ReceiptLock(int fd) : fd_(fd) {}

  void release() noexcept { fd_.reset(); }

 private:
  UniqueFd fd_;
};

// The directory must exist (checked without following a symbolic link in its last component), be a
// directory owned by the effective user and carry no group or other permission bits.
std::optional<ReceiptError> check_receipt_directory(const std::string& dir);

// Opens (creating with 0600) and locks the directory's lock file without waiting: "DESKTOP_BUSY" when another
// process holds it, "DESKTOP_RECEIPT_INVALID" when the file is not a private regular file.
std::variant<ReceiptLock, ReceiptError> lock_receipt_directory(const std::string& dir);

}  // namespace halvix
