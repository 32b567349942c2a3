#pragma once
// The part of the session that talks to the remote peer: it answers the offer, writes the answer line,
// waits for the desktop channel and then serves it (frames, input, heartbeat, limits) until the session
// ends.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "macos/desktop_preconditions.hpp"
#include "platform/clock.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"
#include "remote_desktop/desktop_channel_handlers.hpp"
#include "remote_desktop/peer_connection.hpp"
#include "remote_desktop/session_result.hpp"
#include "remote_desktop/session_runtime.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

namespace session_limits {
using namespace std::chrono_literals;
inline constexpr std::chrono::nanoseconds gathering_wait = 10s;
inline constexpr std::chrono::nanoseconds channel_wait = 20s;
inline constexpr std::chrono::nanoseconds frame_period = 500ms;
inline constexpr std::chrono::nanoseconds heartbeat = 15s;
inline constexpr std::chrono::nanoseconds session_length = 900s;
inline constexpr std::chrono::nanoseconds fresh_frame = 5s;
inline constexpr std::uint64_t max_buffered_bytes = 2'097'152;
}  // namespace session_limits

struct SessionLoopInputs {
  PeerConnection& connection;
  std::string offer_sdp;
  OpenQueue::Receiver open_receiver;
  MessageQueue::Receiver message_receiver;
  StopReader stop_reader;
  MainDisplay display;
  bool control_mode = false;
  SessionRuntime& runtime;
};

using FrameCapture = std::function<Expected<std::vector<std::uint8_t>, ToolError>(const MainDisplay&)>;

// What the loop takes from the host. Empty members mean the real ones: the platform's clock,
// run_frame_capture and write_json_line.
struct SessionLoopServices {
  plat::Clock* clock = nullptr;
  FrameCapture capture_frame;
  std::function<void(const Json&)> write_line;
  // How long the open channel is served at most (a test shortens it rather than wait out the real one).
  std::chrono::nanoseconds session_length = session_limits::session_length;
  // How long the open channel is served without a ping (a test on a sped-up clock that is not about the heartbeat
  // lengthens it: there the real one is a fraction of a second, which a busy machine may hold the test back for).
  std::chrono::nanoseconds heartbeat = session_limits::heartbeat;
};

SessionResult run_session_loop(SessionLoopInputs inputs, SessionLoopServices services = {});

}  // namespace halvix
