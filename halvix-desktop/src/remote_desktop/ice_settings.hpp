#pragma once
// How the session's ICE agent is set up. The defaults are what a real session uses; two environment
// variables let tests keep every packet on this machine.

#include <string>
#include <string_view>

namespace halvix {

// The one ICE server of a session: a public STUN server on port 19302, written the way webrtcbin wants it.
inline constexpr std::string_view kDefaultStunServer = "stun://stun.l.google.com:19302";

// HALVIX_DESKTOP_STUN_SERVER: unset = the default; empty = no STUN server; otherwise a replacement
// ("stun:host:port" or "stun://host:port"; anything of another scheme means no server).
inline constexpr const char* kStunServerVariable = "HALVIX_DESKTOP_STUN_SERVER";
// HALVIX_DESKTOP_ICE_LOOPBACK=1: nothing leaves this machine. Candidates are gathered on 127.0.0.1 only, and
// the public STUN server is dropped (a replacement given above is kept).
inline constexpr const char* kIceLoopbackVariable = "HALVIX_DESKTOP_ICE_LOOPBACK";

struct IceSettings {
  std::string stun_server{kDefaultStunServer};  // empty: none
  bool loopback_only = false;
};

// Normalises a STUN URL to webrtcbin's "stun://host:port" form; empty when it is not a STUN URL.
std::string normalize_stun_url(std::string_view url);

IceSettings ice_settings_from_environment();

}  // namespace halvix
