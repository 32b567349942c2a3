// The remote-desktop signal line as the mode reads it: one line of at most 65536 bytes holding exactly one
// JSON value, its receipt descriptor checked, the receipt directory locked and the terminal receipt written,
// and the session's own checks of the signal (mode, offer) up to where it would touch the desktop.
//
// Receipts stay in a private temporary directory: the text "@RECEIPT_DIR@" in an input stands for it, and a
// descriptor that names any other directory is only validated, never opened. A written receipt must read back
// as a JSON object naming the descriptor's nonce; it is removed again so the next input can write its own.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "private_directory.hpp"

#include "desktop_receipt/receipt_descriptor.hpp"
#include "desktop_receipt/receipt_target.hpp"
#include "desktop_receipt/terminal_receipt.hpp"
#include "protocol/json_reader.hpp"
#include "remote_desktop/desktop_session.hpp"
#include "remote_desktop/error_code.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stdin_line_reader.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace {

constexpr std::string_view kPlaceholder = "@RECEIPT_DIR@";

// Only descriptors whose directory resolves to the private one may be opened.
bool confined(const halvix::Json& signal, const std::string& private_dir) {
  const halvix::Json* member = signal.find("receipt");
  if (!member) return true;  // refused before any directory is looked at
  const auto descriptor = halvix::deserialize_descriptor(*member);
  if (!descriptor || !halvix::descriptor_is_valid(*descriptor)) return true;
  char resolved[PATH_MAX];
  return realpath(halvix::receipt_directory(descriptor->path).c_str(), resolved) && private_dir == resolved;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

void check_code(const std::string& code) {
  if (code.empty() || code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
    fail("an error code that is not a code", code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const halvix::fuzz::PrivateDirectory directory("signal");
  static halvix::SessionRuntime runtime;

  std::string line(reinterpret_cast<const char*>(data), size);
  if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end + 1);
  if (line.size() > halvix::kMaxSignalLineBytes) return 0;  // refused before it is read as JSON
  for (auto at = line.find(kPlaceholder); at != std::string::npos; at = line.find(kPlaceholder, at))
    line.replace(at, kPlaceholder.size(), directory.path);

  auto signal = halvix::parse_json(line);
  if (!signal || !confined(*signal, directory.path)) return 0;

  auto opened = halvix::open_receipt_target(*signal);
  if (auto* failure = std::get_if<halvix::ReceiptError>(&opened)) {
    check_code(halvix::sanitize_error_code(failure->text));
    return 0;
  }
  halvix::ReceiptTarget& target = std::get<halvix::ReceiptTarget>(opened);

  // A caller that already asked to stop: the session checks its signal and ends before the desktop.
  auto stop = halvix::StopFlag::create();
  stop.writer.raise();
  bool receipt_allowed = true;
  const halvix::SessionResult result =
      halvix::desktop_session(*signal, stop.writer, std::move(stop.reader), receipt_allowed, runtime);
  std::optional<std::string> code;
  if (result) check_code(*(code = halvix::sanitize_error_code(*result)));

  if (auto failure = halvix::write_terminal_receipt(target, code)) fail("the receipt was not written", failure->text);
  std::ifstream written(target.descriptor.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  auto receipt = halvix::parse_json(text);
  const halvix::Json* nonce = receipt ? receipt->find("nonce") : nullptr;
  if (!nonce || !nonce->is_string() || nonce->as_string() != target.descriptor.nonce)
    fail("the receipt does not read back", text);
  target.release();
  directory.empty();
  return 0;
}
