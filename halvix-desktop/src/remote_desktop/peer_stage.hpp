#pragma once
// The part of a session that talks to the remote peer: it starts once the signal was checked, no stop was
// requested yet and the desktop preconditions hold.
#include <optional>
#include <string>

#include "macos/desktop_preconditions.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

// Success (none) or the error text the session ends with.
using SessionResult = std::optional<std::string>;

struct PeerStageInputs {
  std::string offer_sdp;
  bool control_mode = false;
  MainDisplay display;
  StopWriter stop_writer;
  StopReader stop_reader;
  // Cleared while a live peer connection may exist; a receipt is written only when it is set at the end.
  bool& receipt_allowed;
  SessionRuntime& runtime;
};

// Creates the peer connection, serves the desktop channel until something ends the session, and closes
// the connection again.
SessionResult run_peer_stage(PeerStageInputs inputs);

}  // namespace halvix
