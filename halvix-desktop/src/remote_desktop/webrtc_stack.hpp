#pragma once
// Process-wide set-up of the WebRTC stack (GStreamer): initialisation and the DTLS certificate warm-up.

#include <thread>

#include "remote_desktop/peer_connection.hpp"

namespace halvix {

// Initialises GStreamer once per process; the error text when it cannot be initialised.
StackError ensure_webrtc_stack();

// Generates the process's DTLS certificate (GStreamer makes one per process on first use, which otherwise
// delays the first answer by a few hundred milliseconds). Blocking; runs once per process.
void prewarm_dtls_certificate();

// Runs prewarm_dtls_certificate on a thread of its own; joined when this object goes away.
class WebRtcPrewarm {
public:
  WebRtcPrewarm();
  ~WebRtcPrewarm();
  WebRtcPrewarm(const WebRtcPrewarm&) = delete;
  WebRtcPrewarm& operator=(const WebRtcPrewarm&) = delete;

private:
  std::thread thread_;
};

}  // namespace halvix
