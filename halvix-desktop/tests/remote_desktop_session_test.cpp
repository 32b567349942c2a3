// Whole remote-desktop sessions: the real binary run with "--remote-desktop" against real offering peers,
// the C++ webrtcbin peer on 127.0.0.1 and headless Chromium inside a network namespace of the test's own.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "protocol/json_writer.hpp"
#include "support/browser_peer.hpp"
#include "support/private_network.hpp"
#include "support/remote_signal.hpp"
#include "support/test_peer.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ChildProcess;
using test::ReceiptPlace;
using test::TestPeer;
using test::kStoppedSignal;

// One session: a peer, the host answering it, the receipt place and the simulated desktop's event log.
class Session {
public:
  Session(TestPeer::Kind kind, const std::vector<std::string>& peer_arguments = {}, double clock_scale = 1)
      : peer_(kind, peer_arguments), log_(place_.dir.path("events.jsonl")), kind_(kind), clock_scale_(clock_scale) {}

  // Takes the peer's offer; false when it printed none.
  bool take_offer() {
    auto offer = peer_.next("offer");
    if (!offer) return false;
    offer_ = (*offer)["sdp"];
    return true;
  }
  std::string& offer() { return offer_; }

  // Starts the host and hands it the signal line with the offer.
  void start_host(const std::string& mode = "control") {
    std::vector<std::string> environment = {"HALVIX_SIM_DESKTOP", "HALVIX_SIM_LOG=" + log_,
                                            "HALVIX_SIM_CLOCK_SCALE=" + std::to_string(clock_scale_),
                                            "HALVIX_DESKTOP_STUN_SERVER="};
    // Chromium leaves loopback out of its candidates; inside the test's own namespace nothing leaves anyway.
    environment.push_back(kind_ == TestPeer::Kind::chromium ? "HALVIX_DESKTOP_ICE_LOOPBACK=0"
                                                            : "HALVIX_DESKTOP_ICE_LOOPBACK=1");
    host_.emplace(test::remote_host_command(), environment, place_.dir.path("host-stderr.txt"));
    host_->write(test::signal_line(mode, place_.descriptor(), offer_));
  }

  // Reads the answer line and passes it to the peer; the line as read.
  std::optional<std::string> forward_answer() {
    auto line = host_->read_line(60s);
    if (!line) return std::nullopt;
    peer_.command(json::parse(*line, nullptr, false));
    return line;
  }

  // A fully opened session: offer, answer, channel open on the peer's side.
  void open(const std::string& mode = "control") {
    ASSERT_TRUE(take_offer()) << peer_.seen_text();
    start_host(mode);
    const auto answer = forward_answer();
    ASSERT_TRUE(answer.has_value()) << "no answer line";
    ASSERT_TRUE(peer_.next("open")) << peer_.seen_text();
  }

  // Ends the session by closing the host's standard input; the host's further lines.
  std::vector<std::string> stop_host() {
    host_->close_stdin();
    return test::remaining_lines(*host_);
  }

  std::vector<std::string> hid_events() const {
    std::vector<std::string> events;
    std::istringstream log(test::read_file(log_));
    for (std::string line; std::getline(log, line);)
      if (line.find(R"("target":"hid")") != std::string::npos) events.push_back(line);
    return events;
  }

  TestPeer& peer() { return peer_; }
  ChildProcess& host() { return *host_; }
  // What the host wrote on standard error (a sanitizer's report among it), for a failure's message.
  std::string host_stderr() const { return test::read_file(place_.dir.path("host-stderr.txt")); }
  const ReceiptPlace& place() const { return place_; }

private:
  ReceiptPlace place_;
  TestPeer peer_;
  std::string log_;
  TestPeer::Kind kind_;
  double clock_scale_;
  std::string offer_;
  std::optional<ChildProcess> host_;
};

class RemoteDesktopSession : public ::testing::TestWithParam<TestPeer::Kind> {
protected:
  void SetUp() override {
    if (GetParam() != TestPeer::Kind::chromium) return;
    if (auto reason = test::prepare_browser_peer()) GTEST_SKIP() << *reason;
    if (auto reason = test::enter_private_network()) GTEST_SKIP() << *reason;
  }
};

TEST_P(RemoteDesktopSession, StreamsTheDisplayReplaysInputAndStopsWhenInputCloses) {
  Session session(GetParam());
  ASSERT_TRUE(session.take_offer()) << session.peer().seen_text();
  session.start_host("control");
  const auto answer = session.forward_answer();
  ASSERT_TRUE(answer.has_value());
  const auto answer_json = json::parse(*answer, nullptr, false);
  ASSERT_TRUE(answer_json.is_object()) << *answer;
  EXPECT_EQ(answer_json.size(), 2u);
  EXPECT_EQ(answer_json["type"], "answer");
  EXPECT_TRUE(answer_json["sdp"].get<std::string>().starts_with("v=0\r\n"));
  EXPECT_EQ(*answer, R"({"sdp":)" + json(answer_json["sdp"]).dump() + R"(,"type":"answer"})") << "compact, sorted";

  ASSERT_TRUE(session.peer().next("open")) << session.peer().seen_text();
  session.peer().command({{"cmd", "ping_every"}, {"ms", 1000}});

  // Frames: a header, then 16384-byte chunks that make up a JPEG of the whole simulated display.
  const auto frames = session.peer().collect("frame", 5, 60s);
  ASSERT_EQ(frames.size(), 5u) << session.peer().seen_text();
  for (const auto& frame : frames) {
    EXPECT_EQ(frame["chunks_ok"], true) << frame;
    EXPECT_EQ(frame["jpeg"], (json{{"height", 900}, {"width", 1440}})) << frame;
    EXPECT_LE(frame["bytes"].get<std::size_t>(), 2'097'152u);
  }
  // At most two frames a second, never a burst (unpaced frames would arrive within a fraction of a second).
  // Arrival times jitter, on a busy machine by a good part of an interval, and the first frames can be held back
  // together while the channel warms up (several, in a ThreadSanitizer build): this looks at the span of the last
  // three intervals, 1.5 s when paced; the exact pacing is the session loop's test.
  EXPECT_GE(frames[4]["t_ms"].get<double>() - frames[1]["t_ms"].get<double>(), 750.0);

  // In control mode the peer's pointer lands in the desktop's system-wide event stream.
  session.peer().command({{"cmd", "input"},
                          {"event", {{"type", "pointer"}, {"action", "move"}, {"x", 0.5}, {"y", 0.5}, {"button", -1}}}});
  bool moved = false;
  for (int i = 0; i < 3000 && !moved; ++i) {
    for (const auto& event : session.hid_events())
      moved = moved || (event.find(R"("event":"mouse")") != std::string::npos &&
                        event.find(R"("x":719.5)") != std::string::npos && event.find(R"("y":449.5)") != std::string::npos);
    if (!moved) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(moved) << "hid events: " << session.hid_events().size();

  // Closing standard input ends the session: no further line, status 0, a "stopped" receipt.
  EXPECT_TRUE(session.stop_host().empty());
  EXPECT_EQ(session.host().wait(60s), 0) << session.host_stderr();
  EXPECT_EQ(session.place().receipt_signal(), kStoppedSignal);
  // The peer learns that it is over.
  EXPECT_TRUE(session.peer().next_matching([](const json& event) {
    return event["event"] == "close" || event.value("state", "") == "disconnected" || event.value("state", "") == "failed";
  })) << session.peer().seen_text();
}

TEST_P(RemoteDesktopSession, PingsKeepTheSessionAliveAndTheirAbsenceEndsItAsStopped) {
  // A clock five times faster: 15 s without a ping are 3 s here.
  Session session(GetParam(), {}, 5);
  session.open("view");
  session.peer().command({{"cmd", "ping_every"}, {"ms", 300}});
  // Twice the heartbeat's time with pings: still running.
  EXPECT_FALSE(session.host().wait(6s).has_value()) << "the session ended although the peer pinged";
  session.peer().command({{"cmd", "ping_every"}, {"ms", 0}});
  const auto silent = std::chrono::steady_clock::now();
  EXPECT_EQ(session.host().wait(60s), 0) << session.host_stderr();
  EXPECT_GE(std::chrono::steady_clock::now() - silent, 2500ms);
  EXPECT_TRUE(test::without_answers(test::remaining_lines(session.host())).empty()) << "no error line";
  EXPECT_EQ(session.place().receipt_signal(), kStoppedSignal);
}

// A peer that closes its whole peer connection mid-session has hung up: the session ends as stopped, without
// an error line, whatever the channel's close looks like from this side.
TEST_P(RemoteDesktopSession, APeerThatHangsUpEndsTheSessionAsStopped) {
  Session session(GetParam());
  session.open("view");
  session.peer().command({{"cmd", "ping_every"}, {"ms", 1000}});
  ASSERT_EQ(session.peer().collect("frame", 2, 60s).size(), 2u) << session.peer().seen_text();
  session.peer().command({{"cmd", "close"}});
  EXPECT_EQ(session.host().wait(60s), 0) << session.host_stderr();
  EXPECT_TRUE(test::without_answers(test::remaining_lines(session.host())).empty()) << "no error line";
  EXPECT_EQ(session.place().receipt_signal(), kStoppedSignal);
}

INSTANTIATE_TEST_SUITE_P(Peers, RemoteDesktopSession, ::testing::Values(TestPeer::Kind::webrtcbin, TestPeer::Kind::chromium),
                         [](const auto& info) { return info.param == TestPeer::Kind::chromium ? "Chromium" : "Webrtcbin"; });

TEST(RemoteDesktopViolations, PeerMistakesEndTheSessionAsThePeerProtocolSays) {
  const std::string relay_candidate = "a=candidate:9 1 UDP 16777215 198.51.100.4 3478 typ relay raddr 0.0.0.0 rport 0\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> peer_arguments;
    std::function<void(Session&)> act;  // once the channel is open
    std::string receipt;
    std::vector<std::string> error_lines;
  };
  const Case cases[] = {
      {"channel with another label", {"--label", "halvix-desktop-v2"}, [](Session&) {}, kStoppedSignal, {}},
      {"unordered channel", {"--unordered"}, [](Session&) {}, kStoppedSignal, {}},
      {"binary message",
       {},
       [](Session& s) { s.peer().command({{"cmd", "send_binary"}, {"bytes", 16}}); },
       kStoppedSignal,
       {}},
      {"text message of 4097 bytes",
       {},
       [](Session& s) { s.peer().command({{"cmd", "send"}, {"text", "\"" + std::string(4095, 'x') + "\""}}); },
       kStoppedSignal,
       {}},
      {"input out of sequence",
       {},
       [](Session& s) { s.peer().command({{"cmd", "send"}, {"text", R"({"type":"ping","sequence":7})"}}); },
       R"({"code":"DESKTOP_INPUT_SEQUENCE","type":"error"})",
       {R"({"code":"DESKTOP_INPUT_SEQUENCE","type":"error"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(TestPeer::Kind::webrtcbin, c.peer_arguments);
    ASSERT_TRUE(session.take_offer());
    session.start_host("view");
    ASSERT_TRUE(session.forward_answer().has_value());
    ASSERT_TRUE(session.peer().next("open")) << session.peer().seen_text();
    c.act(session);
    // The session ends by itself; standard input stays open.
    EXPECT_EQ(session.host().wait(60s), 0) << session.host_stderr();
    EXPECT_EQ(test::remaining_lines(session.host()), c.error_lines);
    EXPECT_EQ(session.place().receipt_signal(), c.receipt);
  }

  // A relay candidate in the offer is refused before anything is answered.
  Session relayed(TestPeer::Kind::webrtcbin);
  ASSERT_TRUE(relayed.take_offer());
  relayed.offer() += relay_candidate;
  relayed.start_host("view");
  EXPECT_EQ(test::remaining_lines(relayed.host()),
            std::vector<std::string>{R"({"code":"DESKTOP_SDP_INVALID","type":"error"})"});
  EXPECT_EQ(relayed.host().wait(60s), 0) << relayed.host_stderr();
  EXPECT_EQ(relayed.place().receipt_signal(), R"({"code":"DESKTOP_SDP_INVALID","type":"error"})");
}

}  // namespace
}  // namespace halvix
