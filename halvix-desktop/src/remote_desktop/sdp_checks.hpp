#pragma once
// Checks on SDP texts exchanged with the remote peer: the session speaks data channels only and never goes
// through a relay server.
#include <optional>
#include <string>
#include <string_view>

namespace halvix {

inline constexpr std::size_t kMaxSdpBytes = 60000;

// True when the line contains " typ relay".
bool is_relay_candidate(std::string_view line);

// True when some line is a candidate line ("a=candidate:", at least 12 bytes) of a relay candidate.
bool sdp_has_relay_candidate(std::string_view sdp);

// The offer's refusal code, or none: at most kMaxSdpBytes, media lines only "m=application ", no relay
// candidate. All refusals are "DESKTOP_SDP_INVALID".
std::optional<std::string> check_offer_sdp(std::string_view sdp);

}  // namespace halvix
