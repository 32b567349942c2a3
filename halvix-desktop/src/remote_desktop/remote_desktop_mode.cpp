#include "remote_desktop/remote_desktop_mode.hpp"

#include <stdexcept>
#include <system_error>
#include <thread>
#include <variant>

#include "desktop_receipt/receipt_target.hpp"
#include "desktop_receipt/terminal_receipt.hpp"
#include "protocol/json_reader.hpp"
#include "remote_desktop/error_code.hpp"
#include "remote_desktop/json_line_writer.hpp"
#include "remote_desktop/stdin_line_reader.hpp"
#include "remote_desktop/stop_watcher.hpp"
#include "remote_desktop/prepared_peer_connection.hpp"

namespace halvix {
namespace {

void write_error_line(const std::string& code) { write_json_line(Json::object({{"code", code}, {"type", "error"}})); }

// The one signal line: exactly one JSON value, white space around it allowed.
std::optional<Json> read_signal() {
  const BoundedLine line = read_bounded_stdin_line();
  if (line.kind != BoundedLine::Kind::line) return std::nullopt;
  auto parsed = parse_json(line.bytes);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

std::unique_ptr<SessionRuntime> try_build_runtime(const SessionRuntimeBuilder& build) {
  try {
    return build();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

int run_remote_desktop_mode() { return run_remote_desktop_mode(RemoteDesktopModeParts{}); }

int run_remote_desktop_mode(const RemoteDesktopModeParts& parts) {
  // The WebRTC stack's certificate and the session's peer connection are made while the caller is still writing
  // its signal; joined on return.
  const PeerConnectionWarmup warmup;
  // The session's worker threads start then too; a runtime that cannot be built is reported once the signal
  // named the receipt. Destroying it (on every return) stops its workers.
  const std::unique_ptr<SessionRuntime> runtime = try_build_runtime(parts.build_runtime);
  const auto signal = read_signal();
  if (!signal) {
    write_error_line("DESKTOP_SIGNAL_INVALID");
    return 0;
  }

  auto opened = open_receipt_target(*signal);
  if (auto* failure = std::get_if<ReceiptError>(&opened)) {
    write_error_line(sanitize_error_code(failure->text));
    return 0;
  }
  ReceiptTarget& target = std::get<ReceiptTarget>(opened);

  auto stop = StopFlag::create();
  try {
    std::thread(watch_stdin_for_stop, stop.writer).detach();
  } catch (const std::system_error&) {
    throw std::runtime_error("failed to spawn thread");
  }

  if (!runtime) {
    (void)write_terminal_receipt(target, "DESKTOP_NATIVE_FAILED");
    write_error_line("DESKTOP_NATIVE_FAILED");
    { StopFlag dropped = std::move(stop); }
    target.release();
    return 0;
  }

  bool receipt_allowed = true;
  const SessionResult failure =
      parts.run_session(*signal, std::move(stop.writer), std::move(stop.reader), receipt_allowed, *runtime);
  const std::optional<std::string> code =
      failure ? std::optional<std::string>(sanitize_error_code(*failure)) : std::nullopt;

  // Fixed order: the receipt exists before the caller can read the error line, and the lock is held until
  // everything the session started has ended.
  if (receipt_allowed) (void)write_terminal_receipt(target, code);
  if (code) write_error_line(*code);
  runtime->shutdown();
  target.release();
  return 0;
}

}  // namespace halvix
