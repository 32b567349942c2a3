#pragma once
// The part of a session that talks to the remote peer: it starts once the signal was checked, no stop was
// requested yet and the desktop preconditions hold.
#include <functional>
#include <memory>
#include <string>

#include "macos/desktop_preconditions.hpp"
#include "remote_desktop/peer_connection.hpp"
#include "remote_desktop/session_loop.hpp"
#include "remote_desktop/session_result.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

// Makes the session's one peer connection; null with the stack's error text when it cannot.
using PeerConnectionFactory = std::function<std::unique_ptr<PeerConnection>(std::string& error)>;

// The webrtcbin connection with the ICE settings of the environment (one STUN server by default): the one the
// mode's warm-up built, else a new one.
std::unique_ptr<PeerConnection> create_session_peer_connection(std::string& error);

struct PeerStageInputs {
  std::string offer_sdp;
  bool control_mode = false;
  MainDisplay display;
  StopWriter stop_writer;
  StopReader stop_reader;
  // Cleared while a live peer connection may exist; a receipt is written only when it is set at the end.
  bool& receipt_allowed;
  SessionRuntime& runtime;
  // Tests substitute a fake connection and the loop's clock and capture.
  PeerConnectionFactory create_connection = create_session_peer_connection;
  SessionLoopServices loop_services = {};
};

// Creates the peer connection, serves the desktop channel until something ends the session, and closes
// the connection again. A failed close replaces the loop's result and leaves the receipt disallowed.
SessionResult run_peer_stage(PeerStageInputs inputs);

}  // namespace halvix
