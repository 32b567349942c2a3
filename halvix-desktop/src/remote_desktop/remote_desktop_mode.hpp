#pragma once
// "--remote-desktop": one remote-desktop session instead of the request service. Every outcome is reported on
// standard output and in the terminal receipt.
#include <functional>

#include "protocol/json_value.hpp"
#include "remote_desktop/desktop_session.hpp"
#include "remote_desktop/peer_stage.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

// Runs the mode and returns the exit status, 0 for every outcome. Throws std::runtime_error("failed to spawn
// thread") when the stop watcher cannot start: an abnormal stop of the worker.
int run_remote_desktop_mode();

// The pieces the mode is built from; tests replace them to reach outcomes a real machine rarely gives.
struct RemoteDesktopModeParts {
  SessionRuntimeBuilder build_runtime = build_session_runtime;
  std::function<SessionResult(const Json& signal, StopWriter, StopReader, bool& receipt_allowed, SessionRuntime&)>
      run_session = desktop_session;
};
int run_remote_desktop_mode(const RemoteDesktopModeParts& parts);

}  // namespace halvix
