#pragma once
// The session's peer connection, built while the host waits for the signal line. Its settings come from the
// environment, and an idle webrtcbin does nothing on the network until an offer is set, so nothing the caller
// can see moves ahead of the signal; the answer then starts from a running pipeline.
#include <memory>
#include <string>
#include <thread>

#include "remote_desktop/peer_connection.hpp"

namespace halvix {

// The webrtcbin connection with the ICE settings of the environment, built now; null with the stack's error
// text when it cannot be.
std::unique_ptr<PeerConnection> build_session_peer_connection(std::string& error);

// Warms the WebRTC stack up and builds the session's connection on a thread of its own (the certificate on a
// second one meanwhile). At most one exists at a time. Going away joins the threads and closes a connection
// nobody took.
class PeerConnectionWarmup {
public:
  PeerConnectionWarmup();
  ~PeerConnectionWarmup();
  PeerConnectionWarmup(const PeerConnectionWarmup&) = delete;
  PeerConnectionWarmup& operator=(const PeerConnectionWarmup&) = delete;

private:
  std::thread thread_;
};

// The connection the running warm-up built, once it is ready (waits for it); null when there is no warm-up,
// its build failed or the connection was taken already.
std::unique_ptr<PeerConnection> take_prepared_peer_connection();

}  // namespace halvix
