#pragma once
// The file a remote-desktop mode leaves behind when its session has ended.
#include <optional>
#include <string>

#include "desktop_receipt/receipt_error.hpp"
#include "desktop_receipt/receipt_target.hpp"

namespace halvix {

// The receipt's bytes: compact JSON, members sorted, no trailing newline. Without a code the session
// "stopped"; with one it ended with that (already sanitised) error code.
std::string terminal_receipt_json(const ReceiptTarget& target, const std::optional<std::string>& code);

// Writes the receipt crash-safely at the descriptor's path; it never replaces an existing file.
std::optional<ReceiptError> write_terminal_receipt(const ReceiptTarget& target,
                                                   const std::optional<std::string>& code);

}  // namespace halvix
