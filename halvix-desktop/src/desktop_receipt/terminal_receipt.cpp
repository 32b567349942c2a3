#include "desktop_receipt/terminal_receipt.hpp"

#include "desktop_receipt/durable_receipt_file.hpp"
#include "protocol/json_writer.hpp"

namespace halvix {

std::string terminal_receipt_json(const ReceiptTarget& target, const std::optional<std::string>& code) {
  Json signal = code ? Json::object({{"code", *code}, {"type", "error"}}) : Json::object({{"type", "stopped"}});
  return to_compact_json(Json::object({
      {"generation", target.descriptor.generation},
      {"identity", serialize_process_identity(target.identity)},
      {"nonce", target.descriptor.nonce},
      {"sessionId", target.descriptor.session_id},
      {"signal", std::move(signal)},
      {"terminal", true},
      {"version", 1},
  }));
}

std::optional<ReceiptError> write_terminal_receipt(const ReceiptTarget& target,
                                                   const std::optional<std::string>& code) {
  return write_receipt_file_durably(target.descriptor.path, terminal_receipt_json(target, code));
}

}  // namespace halvix
