#include "remote_desktop/session_loop.hpp"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <variant>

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

// Everything the waits of one session share.
struct Waits {
  Clock& clock;
  std::shared_ptr<SessionBell> bell;
  StopReader& stop;
  std::minstd_rand random{std::random_device{}()};

  // The stop branch: a change this reader has not waited through yet (taken here), or every writer gone.
  bool take_stop() {
    if (!stop.change_ready()) return false;
    stop.wait_for_change();
    return true;
  }
};

// One source a wait listens to: its outcome when it has one now.
template <typename Outcome>
using Branch = std::function<std::optional<Outcome>()>;

// Waits for the first branch with an outcome, looking at all of them after every ring of the bell. They are
// examined in cyclic order from a random start, so no source can starve another. None once `deadline` passed.
template <typename Outcome, std::size_t N>
std::optional<Outcome> wait_for_first(Waits& waits, const std::array<Branch<Outcome>, N>& branches, Time deadline) {
  while (true) {
    const auto seen = waits.bell->rings();
    const std::size_t first = std::uniform_int_distribution<std::size_t>(0, N - 1)(waits.random);
    for (std::size_t i = 0; i < N; ++i) {
      if (auto outcome = branches[(first + i) % N]()) return outcome;
    }
    const Time left = deadline - waits.clock.monotonic_now();
    if (left <= Time::zero()) return std::nullopt;
    waits.bell->wait(seen, waits.clock.to_real(left));
  }
}

// A branch that yields `outcome` when `ready` holds.
template <typename Outcome, typename Ready>
Branch<Outcome> when(Ready ready, Outcome outcome) {
  return [ready = std::move(ready), outcome = std::move(outcome)]() -> std::optional<Outcome> {
    if (ready()) return outcome;
    return std::nullopt;
  };
}

enum class GatheringOutcome { stopped, go_on };

GatheringOutcome select_stop_or_gathering(Waits& waits, const std::atomic<bool>& gathered) {
  const std::array<Branch<GatheringOutcome>, 2> branches = {
      when([&] { return waits.take_stop(); }, GatheringOutcome::stopped),
      when([&] { return gathered.load(); }, GatheringOutcome::go_on),
  };
  // Gathering that does not complete in time is not an error: the answer carries what was gathered.
  return wait_for_first(waits, branches, waits.clock.monotonic_now() + session_limits::gathering_wait)
      .value_or(GatheringOutcome::go_on);
}

struct ChannelOutcome {
  enum Kind { stopped, opened, closed, timed_out } kind;
  std::shared_ptr<DataChannel> channel;
};

ChannelOutcome select_stop_or_channel_open(Waits& waits, OpenQueue::Receiver& opened) {
  const std::array<Branch<ChannelOutcome>, 2> branches = {
      when([&] { return waits.take_stop(); }, ChannelOutcome{ChannelOutcome::stopped, nullptr}),
      [&]() -> std::optional<ChannelOutcome> {
        std::optional<std::shared_ptr<DataChannel>> channel;
        switch (opened.try_receive(channel)) {
          case OpenQueue::Receiver::Status::item: return ChannelOutcome{ChannelOutcome::opened, std::move(*channel)};
          case OpenQueue::Receiver::Status::closed: return ChannelOutcome{ChannelOutcome::closed, nullptr};
          case OpenQueue::Receiver::Status::empty: break;
        }
        return std::nullopt;
      },
  };
  return wait_for_first(waits, branches, waits.clock.monotonic_now() + session_limits::channel_wait)
      .value_or(ChannelOutcome{ChannelOutcome::timed_out, nullptr});
}

struct SessionEvent {
  enum Kind { stop, message, closed, tick } kind;
  std::optional<Json> received;
};

SessionEvent select_session_event(Waits& waits, MessageQueue::Receiver& messages, FrameTicker& ticker) {
  const std::array<Branch<SessionEvent>, 3> branches = {
      when([&] { return waits.take_stop(); }, SessionEvent{SessionEvent::stop, std::nullopt}),
      [&]() -> std::optional<SessionEvent> {
        std::optional<Json> message;
        switch (messages.try_receive(message)) {
          case MessageQueue::Receiver::Status::item: return SessionEvent{SessionEvent::message, std::move(message)};
          case MessageQueue::Receiver::Status::closed: return SessionEvent{SessionEvent::closed, std::nullopt};
          case MessageQueue::Receiver::Status::empty: break;
        }
        return std::nullopt;
      },
      when([&] { return ticker.take(waits.clock.monotonic_now()); }, SessionEvent{SessionEvent::tick, std::nullopt}),
  };
  // The next tick is the only deadline here, and its branch then has an event.
  while (true) {
    if (auto event = wait_for_first(waits, branches, ticker.next())) return std::move(*event);
  }
}

bool is_ping(const Json& message) {
  if (!message.is_object()) return false;
  const Json* type = message.find("type");
  return type && type->is_string() && type->as_string() == "ping";
}

// Step 8 of the loop: serving the open channel until something ends the session.
SessionResult serve_channel(Waits& waits, DataChannel& channel, SessionLoopInputs& in, const FrameCapture& capture,
                            RemoteInputState& input, Time session_length, Time heartbeat) {
  Clock& clock = waits.clock;
  const Time opened_at = clock.monotonic_now();
  Time last_ping = opened_at;
  std::optional<Time> last_frame;
  const Time deadline = opened_at + session_length;
  FrameTicker ticker(opened_at, session_limits::frame_period);

  while (true) {
    if (in.stop_reader.value()) return std::nullopt;
    const Time now = clock.monotonic_now();
    if (now >= deadline) return std::nullopt;
    if (now - last_ping > heartbeat) return std::nullopt;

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
        // A capture that throws ends the session with its message, read on the capturing thread: an exception
        // handed over through the future would be freed by whichever thread lets go of it last, behind the C++
        // runtime's own reference count, which the thread sanitizer cannot see.
        using Captured = std::variant<Expected<std::vector<std::uint8_t>, ToolError>, std::string>;
        auto task = in.runtime.spawn_blocking([&capture, display = in.display]() -> Captured {
          try {
            return capture(display);
          } catch (const std::exception& failure) {
            return std::string(failure.what());
          } catch (...) {
            return std::string("frame capture task failed");
          }
        });
        Captured captured = task.get();
        if (auto* thrown = std::get_if<std::string>(&captured)) return std::move(*thrown);
        auto* frame = std::get_if<0>(&captured);
        if (!*frame) return std::string(frame->error().code);
        if (in.stop_reader.value()) return std::nullopt;
        if (auto failure = send_frame(channel, frame->value())) {
          // A send that failed because the channel closed is that close, which stops the session.
          if (in.stop_reader.value()) return std::nullopt;
          return *failure;
        }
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
  Waits waits{clock, bell, in.stop_reader};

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
  SessionResult result =
      serve_channel(waits, *opened.channel, in, capture, input, services.session_length, services.heartbeat);
  release_held_input(input);
  return result;
}

}  // namespace halvix
