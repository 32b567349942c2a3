// The peer stage and its session loop against the fake peer connection, on a fast simulated clock: the answer
// line, the channel wait, frame pacing and back-pressure, the heartbeat and session limits, input replay and
// the receipt-allowed flag.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/json_writer.hpp"
#include "remote_desktop/peer_stage.hpp"
#include "support/fake_peer_connection.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;
using test::FakeDataChannel;
using test::FakePeerConnection;
using Frame = std::vector<std::uint8_t>;

constexpr std::size_t kFrameBytes = 40000;

// Waits in real time, polling, for something another thread does.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// One peer stage on the built-in simulated desktop with a clock `scale` times faster than real time. The
// test plays the remote peer through the fake connection.
class Stage {
public:
  explicit Stage(double scale, bool control_mode = true) : clock_(std::make_shared<plat::sim::ScaledClock>(scale)) {
    desktop_ = plat::sim::Desktop::from_json(plat::sim::default_description(), {.clock = clock_, .log_path = {}});
    plat::install(desktop_);
    display_ = check_desktop_preconditions(control_mode).value();
    control_mode_ = control_mode;
    capture = [](const MainDisplay&) -> Expected<Frame, ToolError> { return Frame(kFrameBytes, 0xab); };
  }

  ~Stage() {
    stop.writer.raise();
    if (result_.valid()) result_.wait();
  }

  void start() {
    result_ = std::async(std::launch::async, [this] {
      SessionLoopServices services;
      services.capture_frame = [this](const MainDisplay& display) {
        ++captures;
        return capture(display);
      };
      services.write_line = [this](const Json& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(to_compact_json(line));
      };
      services.session_length = session_length;
      services.heartbeat = heartbeat;
      return run_peer_stage(PeerStageInputs{
          .offer_sdp = "v=0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n",
          .control_mode = control_mode_,
          .display = display_,
          .stop_writer = stop.writer,
          .stop_reader = stop.reader,
          .receipt_allowed = receipt_allowed,
          .runtime = runtime_,
          .create_connection = create_connection,
          .loop_services = services,
      });
    });
  }

  // The session's result, once it ended by itself.
  SessionResult result(std::chrono::milliseconds limit = 60s) {
    if (result_.wait_for(limit) != std::future_status::ready) return "(the session did not end)";
    return result_.get();
  }
  bool running() { return result_.wait_for(0ms) != std::future_status::ready; }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool answered() {
    return eventually([this] { return !lines().empty(); });
  }

  // `buffered`: what the channel reports waiting from its first moment on.
  std::shared_ptr<FakeDataChannel> open_channel(std::uint64_t buffered = 0) {
    EXPECT_TRUE(answered());
    auto channel = connection->announce();
    channel->buffered = buffered;
    opening_ = now();
    channel->open();
    return channel;
  }
  // The session's time just before the channel opened. The session reads its own clock once it sees the channel
  // open, on its own thread, which may run before the test's thread reads the clock again: what it times from the
  // opening (frames, heartbeat, length) starts no earlier than this.
  std::chrono::nanoseconds opening() const { return opening_; }

  // Sends one input event with the next sequence number.
  void send(std::shared_ptr<FakeDataChannel>& channel, Json event) {
    event["sequence"] = ++sequence_;
    channel->deliver(to_compact_json(event));
  }

  std::chrono::nanoseconds now() const { return clock_->monotonic_now(); }
  // Real time for `scaled` of the session's time.
  std::chrono::milliseconds real(std::chrono::nanoseconds scaled) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->to_real(scaled)) + 1ms;
  }
  std::vector<std::string> hid_log() const {
    std::vector<std::string> entries;
    for (auto& entry : desktop_->event_log())
      if (entry.find(R"("target":"hid")") != std::string::npos) entries.push_back(entry);
    return entries;
  }

  std::shared_ptr<FakePeerConnection> connection = std::make_shared<FakePeerConnection>();
  PeerConnectionFactory create_connection = [this](std::string&) -> std::unique_ptr<PeerConnection> {
    return std::make_unique<test::SharedPeerConnection>(connection);
  };
  FrameCapture capture;
  std::chrono::nanoseconds session_length = session_limits::session_length;
  // The real heartbeat (15 s) is a few hundred milliseconds of real time on a clock many times faster, which a busy
  // machine may hold this thread back for between its pings: only the heartbeat's own test keeps it.
  std::chrono::nanoseconds heartbeat = 1h;
  std::atomic<int> captures{0};
  StopFlag stop = StopFlag::create();
  bool receipt_allowed = true;

private:
  std::shared_ptr<plat::sim::ScaledClock> clock_;
  std::shared_ptr<plat::sim::Desktop> desktop_;
  MainDisplay display_;
  bool control_mode_ = true;
  SessionRuntime runtime_;
  std::future<SessionResult> result_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::uint64_t sequence_ = 0;
  std::chrono::nanoseconds opening_{};
};

int headers(const FakeDataChannel& channel) {
  int count = 0;
  for (const auto& sent : channel.sent()) count += sent.is_text;
  return count;
}

bool has_entry(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& entry : log)
    if (entry.find(part) != std::string::npos) return true;
  return false;
}

TEST(SessionLoop, AnswersOnceThenStreamsPacedFramesUntilStopped) {
  Stage stage(100);
  stage.connection->answer_sdp = "v=0\r\na=candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host\r\n";
  stage.start();
  ASSERT_TRUE(stage.answered());
  EXPECT_EQ(stage.lines(), (std::vector<std::string>{
                               R"({"sdp":"v=0\r\na=candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host\r\n",)"
                               R"("type":"answer"})"}));
  // The gathering notifier exists before the local description starts the gathering.
  EXPECT_EQ(stage.connection->calls(),
            (std::vector<std::string>{"set_remote_offer", "create_answer", "on_gathering_complete", "set_local_answer"}));

  auto channel = stage.open_channel();
  const auto opened = stage.opening();
  stage.send(channel, Json::object({{"type", "ping"}}));
  ASSERT_TRUE(eventually([&] { return headers(*channel) >= 4; }));
  // First frame at once, then at most one per 500 ms: never a burst.
  const int frames = headers(*channel);
  const auto elapsed = stage.now() - opened;
  EXPECT_LE(frames, elapsed / 500ms + 1) << "frames in " << elapsed.count() << " ns";

  const auto sent = channel->sent();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[0].data, R"({"bytes":40000,"type":"frame"})");
  EXPECT_EQ(sent[1].data.size(), 16384u);
  EXPECT_EQ(sent[2].data.size(), 16384u);
  EXPECT_EQ(sent[3].data.size(), 7232u);
  EXPECT_FALSE(sent[3].is_text);

  stage.stop.writer.raise();
  EXPECT_EQ(stage.result(), SessionResult(std::nullopt));
  EXPECT_EQ(stage.lines().size(), 1u) << "the answer is written once";
  EXPECT_TRUE(stage.receipt_allowed);
  EXPECT_TRUE(stage.connection->closed());
}

TEST(SessionLoop, WaysOutBeforeTheChannelOpens) {
  const std::string relay = "v=0\r\na=candidate:1 1 udp 41885439 198.51.100.4 3478 typ relay raddr 0.0.0.0 rport 0\r\n";
  struct Case {
    const char* name;
    std::function<void(FakePeerConnection&)> script;
    SessionResult result;
    bool answer_line;
  };
  const Case cases[] = {
      {"relay candidate in the answer", [&](FakePeerConnection& c) { c.answer_sdp = relay; }, "DESKTOP_SDP_INVALID", false},
      {"answer over 60000 bytes", [](FakePeerConnection& c) { c.answer_sdp = "v=0\r\n" + std::string(59996, 'a'); },
       "DESKTOP_SDP_INVALID", false},
      {"answer of exactly 60000 bytes", [](FakePeerConnection& c) { c.answer_sdp = "v=0\r\n" + std::string(59995, 'a'); },
       "DESKTOP_DIRECT_CONNECTION_FAILED", true},
      {"no local description", [](FakePeerConnection& c) { c.answer_sdp.reset(); }, "DESKTOP_ANSWER_MISSING", false},
      {"offer refused by the stack", [](FakePeerConnection& c) { c.remote_offer_failure = "bad offer"; }, "bad offer",
       false},
      {"no answer from the stack", [](FakePeerConnection& c) { c.answer_failure = "no answer"; }, "no answer", false},
      {"local description refused", [](FakePeerConnection& c) { c.local_failure = "bad answer"; }, "bad answer", false},
      {"no channel opens", [](FakePeerConnection&) {}, "DESKTOP_DIRECT_CONNECTION_FAILED", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage(200);
    c.script(*stage.connection);
    const auto started = stage.now();
    stage.start();
    EXPECT_EQ(stage.result(), c.result);
    EXPECT_EQ(stage.lines().size(), c.answer_line ? 1u : 0u);
    if (c.result == SessionResult("DESKTOP_DIRECT_CONNECTION_FAILED")) {
      EXPECT_GE(stage.now() - started, 20s);
    }
    EXPECT_TRUE(stage.receipt_allowed);
    EXPECT_TRUE(stage.connection->closed());
  }
}

TEST(SessionLoop, GatheringIsWaitedForAtMostTenSecondsAndAStopMeanwhileWritesNoAnswer) {
  {
    Stage stage(100);
    stage.connection->gather_on_set_local = false;
    const auto started = stage.now();
    stage.start();
    ASSERT_TRUE(stage.answered());
    EXPECT_GE(stage.now() - started, 10s);
  }
  {
    Stage stage(10);
    stage.connection->gather_on_set_local = false;
    stage.start();
    ASSERT_TRUE(eventually([&] { return stage.connection->calls().size() == 4; }));
    stage.stop.writer.raise();
    EXPECT_EQ(stage.result(), SessionResult(std::nullopt));
    EXPECT_TRUE(stage.lines().empty());
  }
}

TEST(SessionLoop, PingsKeepTheSessionAliveAndFifteenSecondsWithoutOneEndIt) {
  {
    // Four times faster: the test may read the clock late by more than three seconds of a busy machine's real
    // time and still land before 30 s.
    Stage stage(4);
    stage.heartbeat = session_limits::heartbeat;
    stage.start();
    stage.open_channel();
    const auto opened = stage.opening();
    EXPECT_EQ(stage.result(), SessionResult(std::nullopt));
    EXPECT_GE(stage.now() - opened, 15s);
    EXPECT_LT(stage.now() - opened, 30s);
  }
  {
    // Four times faster: a ping may come more than three seconds of real time late before the session ends.
    Stage stage(4);
    stage.heartbeat = session_limits::heartbeat;
    stage.start();
    auto channel = stage.open_channel();
    const auto opened = stage.opening();
    while (stage.now() - opened < 40s) {
      stage.send(channel, Json::object({{"type", "ping"}}));
      std::this_thread::sleep_for(stage.real(2s));
      ASSERT_TRUE(stage.running()) << "ended after " << (stage.now() - opened).count() << " ns with "
                                   << stage.result().value_or("success");
    }
  }
}

TEST(SessionLoop, EndsAtTheSessionLengthWhateverThePeerDoes) {
  // A one-minute session rather than the real 900 s, twenty times faster (3 s of real time), pinged all along.
  Stage stage(20);
  stage.session_length = 60s;
  stage.capture = [](const MainDisplay&) -> Expected<Frame, ToolError> { return Frame(4, 0xab); };
  stage.start();
  auto channel = stage.open_channel();
  const auto opened = stage.opening();
  auto result = std::async(std::launch::async, [&] { return stage.result(120s); });
  while (result.wait_for(stage.real(1s)) != std::future_status::ready) {
    stage.send(channel, Json::object({{"type", "ping"}}));
  }
  EXPECT_EQ(result.get(), SessionResult(std::nullopt));
  EXPECT_GE(stage.now() - opened, 60s);
}

TEST(SessionLoop, InputNeedsControlModeAndAFreshFrame) {
  struct Case {
    const char* name;
    bool control_mode;
    bool frames_flow;  // false: the peer never drains, so no frame is ever sent
    std::vector<Json> events;
    SessionResult result;
  };
  const Json ping = Json::object({{"type", "ping"}});
  const Json shift = Json::object({{"type", "key"}, {"code", "ShiftLeft"}, {"down", true}});
  const Json pointer = Json::object({{"type", "pointer"}, {"action", "move"}, {"x", 0.5}, {"y", 0.5}, {"button", -1}});
  const Case cases[] = {
      {"key before any frame", true, false, {ping, shift}, "DESKTOP_INPUT_DENIED"},
      {"pointer in view mode", false, true, {pointer}, "DESKTOP_INPUT_DENIED"},
      {"ping and release in view mode", false, false, {ping, Json::object({{"type", "release"}})}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage(20, c.control_mode);
    stage.start();
    auto channel = stage.open_channel(c.frames_flow ? 0 : 2'097'153);
    if (c.frames_flow) {
      ASSERT_TRUE(eventually([&] { return channel->sent().size() >= 4; }));
    }
    for (const auto& event : c.events) stage.send(channel, event);
    if (c.result) {
      EXPECT_EQ(stage.result(), c.result);
    } else {
      std::this_thread::sleep_for(stage.real(2s));
      EXPECT_TRUE(stage.running());
    }
  }

  // A ping out of sequence ends the session and does not count as a heartbeat.
  Stage stage(20);
  stage.start();
  auto channel = stage.open_channel();
  channel->deliver(R"({"type":"ping","sequence":2})");
  EXPECT_EQ(stage.result(), SessionResult("DESKTOP_INPUT_SEQUENCE"));
}

TEST(SessionLoop, BackPressureSkipsFramesAndReleasesHeldInput) {
  Stage stage(50);
  stage.start();
  auto channel = stage.open_channel();
  ASSERT_TRUE(eventually([&] { return channel->sent().size() >= 4; }));
  stage.send(channel, Json::object({{"type", "key"}, {"code", "ShiftLeft"}, {"down", true}}));
  ASSERT_TRUE(eventually([&] { return has_entry(stage.hid_log(), R"("down":true)"); }));

  // The channel fills up: the next tick lets the held key go, and for a while no frame is captured.
  channel->buffered = 2'097'153;
  const int captures = stage.captures;
  ASSERT_TRUE(eventually([&] { return has_entry(stage.hid_log(), R"("down":false)"); })) << "the held key is let go";
  EXPECT_TRUE(stage.running());
  std::this_thread::sleep_for(stage.real(3s));
  EXPECT_LE(stage.captures - captures, 1) << "at most the capture already running";
  stage.send(channel, Json::object({{"type", "ping"}}));

  channel->buffered = 2'097'152;  // at the bound frames flow again
  const int before = stage.captures;
  EXPECT_TRUE(eventually([&] { return stage.captures > before + 1; }));
  stage.stop.writer.raise();
  EXPECT_EQ(stage.result(), SessionResult(std::nullopt));
}

TEST(SessionLoop, CaptureFailuresEndTheSessionAndAStopDropsTheFrameInHand) {
  {
    Stage stage(50);
    std::atomic<int> calls{0};
    stage.capture = [&](const MainDisplay&) -> Expected<Frame, ToolError> {
      if (++calls == 1) return Frame(kFrameBytes, 1);
      return unexpected(ToolError{code::DESKTOP_DISPLAY_CHANGED, "The display changed"});
    };
    stage.start();
    auto channel = stage.open_channel();
    stage.send(channel, Json::object({{"type", "ping"}}));
    EXPECT_EQ(stage.result(), SessionResult("DESKTOP_DISPLAY_CHANGED"));
    EXPECT_EQ(headers(*channel), 1);
  }
  {
    Stage stage(50);
    stage.capture = [](const MainDisplay&) -> Expected<Frame, ToolError> { throw std::runtime_error("capture died"); };
    stage.start();
    stage.open_channel();
    EXPECT_EQ(stage.result(), SessionResult("capture died"));
  }
  {
    Stage stage(50);
    std::promise<void> capturing;
    stage.capture = [&](const MainDisplay&) -> Expected<Frame, ToolError> {
      capturing.set_value();
      std::this_thread::sleep_for(100ms);
      return Frame(kFrameBytes, 1);
    };
    stage.start();
    auto channel = stage.open_channel();
    capturing.get_future().wait();
    stage.stop.writer.raise();
    EXPECT_EQ(stage.result(), SessionResult(std::nullopt));
    EXPECT_TRUE(channel->sent().empty());
  }
  {
    Stage stage(50);
    stage.start();
    auto channel = stage.open_channel();
    channel->fail_sends("Failed to send data");
    EXPECT_EQ(stage.result(), SessionResult("Failed to send data"));
  }
}

TEST(PeerStage, TheReceiptIsAllowedAgainOnlyAfterASuccessfulClose) {
  {
    Stage stage(50);
    stage.connection->close_failure = "close failed";
    stage.start();
    stage.open_channel();
    stage.stop.writer.raise();
    EXPECT_EQ(stage.result(), SessionResult("close failed"));
    EXPECT_FALSE(stage.receipt_allowed);
  }
  {
    Stage stage(50);
    stage.create_connection = [](std::string& error) -> std::unique_ptr<PeerConnection> {
      error = "no webrtcbin";
      return nullptr;
    };
    stage.start();
    EXPECT_EQ(stage.result(), SessionResult("no webrtcbin"));
    EXPECT_TRUE(stage.receipt_allowed);
  }
}

}  // namespace
}  // namespace halvix
