#pragma once
// One remote-desktop session: its checks of the signal, the early stop and the desktop preconditions, then
// the peer stage.
#include "protocol/json_value.hpp"
#include "remote_desktop/peer_stage.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

SessionResult desktop_session(const Json& signal, StopWriter stop_writer, StopReader stop_reader,
                              bool& receipt_allowed, SessionRuntime& runtime);

}  // namespace halvix
