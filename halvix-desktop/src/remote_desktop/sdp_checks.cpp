#include "remote_desktop/sdp_checks.hpp"

#include <functional>

namespace halvix {
namespace {

// Calls `visit` for each line: split at "\n", one "\r" before it dropped, a last line without newline
// included. Stops early when `visit` returns true, and returns whether it did.
bool any_sdp_line(std::string_view sdp, const std::function<bool(std::string_view)>& visit) {
  while (!sdp.empty()) {
    const auto newline = sdp.find('\n');
    std::string_view line = sdp.substr(0, newline);
    sdp = newline == std::string_view::npos ? std::string_view() : sdp.substr(newline + 1);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (visit(line)) return true;
  }
  return false;
}

bool is_candidate_line(std::string_view line) { return line.starts_with("a=candidate:"); }

}  // namespace

bool is_relay_candidate(std::string_view line) { return line.find(" typ relay") != std::string_view::npos; }

bool sdp_has_relay_candidate(std::string_view sdp) {
  return any_sdp_line(sdp, [](std::string_view line) { return is_candidate_line(line) && is_relay_candidate(line); });
}

std::optional<std::string> check_offer_sdp(std::string_view sdp) {
  if (sdp.size() > kMaxSdpBytes) return "DESKTOP_SDP_INVALID";
  const bool refused = any_sdp_line(sdp, [](std::string_view line) {
    if (line.starts_with("m=")) return !line.starts_with("m=application ");
    return is_candidate_line(line) && is_relay_candidate(line);
  });
  if (refused) return "DESKTOP_SDP_INVALID";
  return std::nullopt;
}

}  // namespace halvix
