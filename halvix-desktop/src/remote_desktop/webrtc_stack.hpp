#pragma once
// Process-wide set-up of the WebRTC stack (GStreamer): initialisation and the warm-up of plugins and certificate.

#include "remote_desktop/peer_connection.hpp"

namespace halvix {

// Initialises GStreamer once per process; the error text when it cannot be initialised.
StackError ensure_webrtc_stack();

// Loads the plugins a peer connection uses and generates the process's DTLS certificate (GStreamer makes one
// per process on first use), which otherwise delay the first answer. Blocking; runs once per process.
void prewarm_webrtc_stack();

}  // namespace halvix
