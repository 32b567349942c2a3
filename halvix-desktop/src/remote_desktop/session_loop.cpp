#include "remote_desktop/session_loop.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <random>

#include "macos/remote_screen/input_replay.hpp"
#include "platform/platform.hpp"
#include "remote_desktop/frame_stream.hpp"
#include "remote_desktop/frame_ticker.hpp"
#include "remote_desktop/json_line_writer.hpp"
#include "remote_desktop/sdp_checks.hpp"
#include "remote_desktop/session_bell.hpp"

namespace halvix {
namespace {

using Clock = plat::Clock;
using Time = std::chrono::nanoseconds;

// Branches of one wait are examined in cyclic order from a random start, so no source can starve another.
class BranchOrder {
public:
  std::size_t start(std::size_t branches) { return std::uniform_int_distribution<std::size_t>(0, branches - 1)(random_); }

private:
  std::minstd_rand random_{std::random_device{}()};
};

// Everything the waits of one session share.
struct Waits {
  Clock& clock;
  std::shared_ptr<SessionBell> bell;
  StopReader& stop;
  BranchOrder order;

  // The stop branch: a change this reader has not waited through yet (taken here), or every writer gone.
  bool take_stop() {
    if (!stop.change_ready()) return false;
    stop.wait_for_change();
    return true;
  }

  void sleep_until(std::uint64_t seen, Time deadline) {
    const Time left = deadline - clock.monotonic_now();
    bell->wait(seen, left > Time::zero() ? clock.to_real(left) : Time::zero());
  }
};

enum class GatheringOutcome { stopped, go_on };

GatheringOutcome select_stop_or_gathering(Waits& waits, const std::atomic<bool>& gathered) {
  const Time deadline = waits.clock.monotonic_now() + session_limits::gathering_wait;
  while (true) {
    const auto seen = waits.bell->rings();
    const std::size_t first = waits.order.start(2);
    for (std::size_t i = 0; i < 2; ++i) {
      if ((first + i) % 2 == 0) {
        if (waits.take_stop()) return GatheringOutcome::stopped;
      } else if (gathered.load()) {
        return GatheringOutcome::go_on;
      }
    }
    // Gathering that does not complete in time is not an error: the answer carries what was gathered.
    if (waits.clock.monotonic_now() >= deadline) return GatheringOutcome::go_on;
    waits.sleep_until(seen, deadline);
  }
}

struct ChannelOutcome {
  enum Kind { stopped, opened, closed, timed_out } kind;
  std::shared_ptr<DataChannel> channel;
};

ChannelOutcome select_stop_or_channel_open(Waits& waits, OpenQueue::Receiver& opened) {
  const Time deadline = waits.clock.monotonic_now() + session_limits::channel_wait;
  while (true) {
    const auto seen = waits.bell->rings();
    const std::size_t first = waits.order.start(2);
    for (std::size_t i = 0; i < 2; ++i) {
      if ((first + i) % 2 == 0) {
        if (waits.take_stop()) return {ChannelOutcome::stopped, nullptr};
        continue;
      }
      std::optional<std::shared_ptr<DataChannel>> channel;
      switch (opened.try_receive(channel)) {
        case OpenQueue::Receiver::Status::item: return {ChannelOutcome::opened, std::move(*channel)};
        case OpenQueue::Receiver::Status::closed: return {ChannelOutcome::closed, nullptr};
        case OpenQueue::Receiver::Status::empty: break;
      }
    }
    if (waits.clock.monotonic_now() >= deadline) return {ChannelOutcome::timed_out, nullptr};
    waits.sleep_until(seen, deadline);
  }
}

struct SessionEvent {
  enum Kind { stop, message, closed, tick } kind;
  std::optional<Json> received;
};

SessionEvent select_session_event(Waits& waits, MessageQueue::Receiver& messages, FrameTicker& ticker) {
  while (true) {
    const auto seen = waits.bell->rings();
    const std::size_t first = waits.order.start(3);
    for (std::size_t i = 0; i < 3; ++i) {
      switch ((first + i) % 3) {
        case 0:
          if (waits.take_stop()) return {SessionEvent::stop, std::nullopt};
          break;
        case 1: {
          std::optional<Json> message;
          const auto status = messages.try_receive(message);
          if (status == MessageQueue::Receiver::Status::item) return {SessionEvent::message, std::move(message)};
          if (status == MessageQueue::Receiver::Status::closed) return {SessionEvent::closed, std::nullopt};
          break;
        }
        default:
          if (ticker.take(waits.clock.monotonic_now())) return {SessionEvent::tick, std::nullopt};
          break;
      }
    }
    waits.sleep_until(seen, ticker.next());
  }
}

bool is_ping(const Json& message) {
  if (!message.is_object()) return false;
  const Json* type = message.find("type");
  return type && type->is_string() && type->as_string() == "ping";
}

// Step 8 of the loop: serving the open channel until something ends the session.
SessionResult serve_channel(Waits& waits, DataChannel& channel, SessionLoopInputs& in, const FrameCapture& capture,
                            RemoteInputState& input) {
  Clock& clock = waits.clock;
  const Time opened_at = clock.monotonic_now();
  Time last_ping = opened_at;
  std::optional<Time> last_frame;
  const Time deadline = opened_at + session_limits::session_length;
  FrameTicker ticker(opened_at, session_limits::frame_period);

  while (true) {
    if (in.stop_reader.value()) return std::nullopt;
    const Time now = clock.monotonic_now();
    if (now >= deadline) return std::nullopt;
    if (now - last_ping > session_limits::heartbeat) return std::nullopt;

    SessionEvent event = select_session_event(waits, in.message_receiver, ticker);
    switch (event.kind) {
      case SessionEvent::stop:
        return std::nullopt;
      case SessionEvent::closed:
        return "DESKTOP_CHANNEL_CLOSED";
      case SessionEvent::message: {
        const Time handled_at = clock.monotonic_now();
        const bool fresh = last_frame && handled_at - *last_frame < session_limits::fresh_frame;
        if (auto refusal = replay_input_event(input, *event.received, in.display, in.control_mode, fresh))
          return std::string(refusal->code);
        if (is_ping(*event.received)) last_ping = handled_at;
        break;
      }
      case SessionEvent::tick: {
        // Back-pressure: frames are skipped, never queued, while the peer does not drain the channel.
        if (channel.buffered_amount() > session_limits::max_buffered_bytes) {
          release_held_input(input);
          break;
        }
        auto task = in.runtime.spawn_blocking([&capture, display = in.display] { return capture(display); });
        std::optional<Expected<std::vector<std::uint8_t>, ToolError>> frame;
        try {
          frame.emplace(task.get());
        } catch (const std::exception& failure) {
          return std::string(failure.what());
        } catch (...) {
          return std::string("frame capture task failed");
        }
        if (!*frame) return std::string(frame->error().code);
        if (in.stop_reader.value()) return std::nullopt;
        if (auto failure = send_frame(channel, frame->value())) return *failure;
        last_frame = clock.monotonic_now();
        break;
      }
    }
  }
}

}  // namespace

SessionResult run_session_loop(SessionLoopInputs in, SessionLoopServices services) {
  Clock& clock = services.clock ? *services.clock : plat::current().clock();
  const FrameCapture capture = services.capture_frame ? services.capture_frame : FrameCapture(run_frame_capture);
  const auto write_line = services.write_line ? services.write_line : std::function<void(const Json&)>(write_json_line);

  auto bell = std::make_shared<SessionBell>();
  const auto stop_subscription = in.stop_reader.subscribe([bell] { bell->ring(); });
  in.open_receiver.set_wake([bell] { bell->ring(); });
  in.message_receiver.set_wake([bell] { bell->ring(); });
  Waits waits{clock, bell, in.stop_reader, {}};

  // 1. Negotiate; the gathering notifier is obtained before the local description starts the gathering.
  PeerConnection& connection = in.connection;
  if (auto failure = connection.set_remote_offer(in.offer_sdp)) return failure;
  if (auto failure = connection.create_answer()) return failure;
  auto gathered = std::make_shared<std::atomic<bool>>(false);
  connection.on_gathering_complete([bell, gathered] {
    gathered->store(true);
    bell->ring();
  });
  if (auto failure = connection.set_local_answer()) return failure;

  // 2-5. The answer, once, with the candidates gathered within the bound.
  if (select_stop_or_gathering(waits, *gathered) == GatheringOutcome::stopped) return std::nullopt;
  const auto answer = connection.local_description();
  if (!answer) return "DESKTOP_ANSWER_MISSING";
  if (answer->size() > kMaxSdpBytes || sdp_has_relay_candidate(*answer)) return "DESKTOP_SDP_INVALID";
  write_line(Json::object({{"sdp", *answer}, {"type", "answer"}}));

  // 6. The desktop channel.
  ChannelOutcome opened = select_stop_or_channel_open(waits, in.open_receiver);
  switch (opened.kind) {
    case ChannelOutcome::stopped: return std::nullopt;
    case ChannelOutcome::closed: return "DESKTOP_CHANNEL_CLOSED";
    case ChannelOutcome::timed_out: return "DESKTOP_DIRECT_CONNECTION_FAILED";
    case ChannelOutcome::opened: break;
  }

  // 7-9. Serve it; whatever ends the serving, nothing the peer pressed stays pressed.
  RemoteInputState input = RemoteInputState::at_display_origin(in.display.bounds);
  SessionResult result = serve_channel(waits, *opened.channel, in, capture, input);
  release_held_input(input);
  return result;
}

}  // namespace halvix
