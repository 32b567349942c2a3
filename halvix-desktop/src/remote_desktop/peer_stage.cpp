#include "remote_desktop/peer_stage.hpp"

namespace halvix {

// Until the peer connection is wired in here, a session that passed its checks stays up until it is asked
// to stop, and ends as "stopped".
SessionResult run_peer_stage(PeerStageInputs inputs) {
  inputs.stop_reader.wait_for_change();
  return std::nullopt;
}

}  // namespace halvix
