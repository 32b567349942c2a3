#pragma once
#include <string>

namespace halvix {

// A failure of the receipt area: either a code ("DESKTOP_RECEIPT_INVALID", "DESKTOP_BUSY",
// "PROCESS_IDENTITY_UNAVAILABLE") or an operating system's text, which the mode reports as
// "DESKTOP_NATIVE_FAILED".
struct ReceiptError {
  std::string text;
};

// The operating system's text for the current errno.
ReceiptError os_receipt_error();

}  // namespace halvix
