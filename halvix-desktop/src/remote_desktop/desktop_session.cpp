#include "remote_desktop/desktop_session.hpp"

#include "remote_desktop/sdp_checks.hpp"

namespace halvix {

SessionResult desktop_session(const Json& signal, StopWriter stop_writer, StopReader stop_reader,
                              bool& receipt_allowed, SessionRuntime& runtime) {
  const Json* mode = signal.find("mode");
  if (mode == nullptr || !mode->is_string() || (mode->as_string() != "view" && mode->as_string() != "control")) {
    return "DESKTOP_MODE_INVALID";
  }
  const bool control_mode = mode->as_string() == "control";

  const Json* sdp = signal.find("sdp");
  if (sdp == nullptr || !sdp->is_string()) return "DESKTOP_SIGNAL_INVALID";
  if (auto refusal = check_offer_sdp(sdp->as_string())) return refusal;

  // A caller that already asked to stop gets a stopped session without any desktop access.
  if (stop_reader.value()) return std::nullopt;

  auto display = check_desktop_preconditions(control_mode);
  if (!display) return std::string(display.error().code);

  return run_peer_stage(PeerStageInputs{sdp->as_string(), control_mode, *display, std::move(stop_writer),
                                        std::move(stop_reader), receipt_allowed, runtime});
}

}  // namespace halvix
