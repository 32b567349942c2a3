#include "desktop_receipt/receipt_error.hpp"

#include <cerrno>

#include "platform/private_files.hpp"

namespace halvix {

ReceiptError os_receipt_error() { return ReceiptError{plat::os_error_text(errno)}; }

}  // namespace halvix
