#pragma once
// Process-wide set-up of the WebRTC stack (GStreamer): initialisation and the warm-up of plugins and certificate.

#include <functional>

#include "remote_desktop/peer_connection.hpp"

namespace halvix {

// Initialises GStreamer once per process; the error text when it cannot be initialised.
StackError ensure_webrtc_stack();

// Loads the plugins a peer connection uses and generates the process's DTLS certificate (GStreamer makes one per
// process, a fresh RSA key, when the first DTLS decoder is made), which otherwise delay the first answer. The
// certificate is made on a thread of its own while this one runs `connection` (building a connection needs no
// certificate before an offer is set) and loads the transports' plugins, so with two cores the warm-up lasts
// about as long as its longer half. Blocking; the plugins and the certificate are made once per process.
void prewarm_webrtc_stack(const std::function<void()>& connection = {});

}  // namespace halvix
