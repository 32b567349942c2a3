#pragma once
// The receipt a remote-desktop mode owes its caller, validated and locked before anything else starts.
#include <optional>
#include <string>
#include <variant>

#include "desktop_receipt/receipt_descriptor.hpp"
#include "desktop_receipt/receipt_error.hpp"
#include "desktop_receipt/receipt_lock.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"

namespace halvix {

struct ReceiptTarget {
  Descriptor descriptor;
  ProcessIdentity identity;  // of this very process, read when the target was opened
  ReceiptLock lock;          // held until the target is released

  // Closes the lock descriptor, which releases the lock. Nothing is deleted.
  void release() { lock.release(); }
};

// This process's identity; any failure is "PROCESS_IDENTITY_UNAVAILABLE".
std::variant<ProcessIdentity, ReceiptError> own_process_identity();

// Reads the signal's "receipt" member (null when the signal is not an object or lacks it), validates it,
// checks the receipt directory, takes its lock and reads this process's identity.
std::variant<ReceiptTarget, ReceiptError> open_receipt_target(const Json& signal);

}  // namespace halvix
