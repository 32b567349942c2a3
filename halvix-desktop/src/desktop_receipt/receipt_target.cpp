#include "desktop_receipt/receipt_target.hpp"

#include "macos/process/process_identity.hpp"
#include "platform/platform.hpp"

namespace halvix {

std::variant<ProcessIdentity, ReceiptError> own_process_identity() {
  auto identity = read_process_identity(plat::current().processes().own_pid());
  if (!identity) return ReceiptError{"PROCESS_IDENTITY_UNAVAILABLE"};
  return std::move(identity).value();
}

std::variant<ReceiptTarget, ReceiptError> open_receipt_target(const Json& signal) {
  static const Json null_member;
  const Json* member = signal.find("receipt");
  const auto descriptor = deserialize_descriptor(member ? *member : null_member);
  if (!descriptor || !descriptor_is_valid(*descriptor)) return ReceiptError{"DESKTOP_RECEIPT_INVALID"};

  const std::string dir = receipt_directory(descriptor->path);
  if (auto failure = check_receipt_directory(dir)) return *failure;
  auto locked = lock_receipt_directory(dir);
  if (auto* failure = std::get_if<ReceiptError>(&locked)) return *failure;
  auto identity = own_process_identity();
  // Returning drops the lock on this path, which releases it.
  if (auto* failure = std::get_if<ReceiptError>(&identity)) return *failure;
  return ReceiptTarget{*descriptor, std::get<ProcessIdentity>(std::move(identity)),
                       std::get<ReceiptLock>(std::move(locked))};
}

}  // namespace halvix
