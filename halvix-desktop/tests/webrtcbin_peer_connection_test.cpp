// The webrtcbin adapter answering real offering peers without a STUN server: the C++ test peer on 127.0.0.1
// only, and headless Chromium inside a network namespace of the test's own.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "remote_desktop/ice_settings.hpp"
#include "remote_desktop/webrtcbin_peer_connection.hpp"
#include "support/browser_peer.hpp"
#include "support/private_network.hpp"
#include "support/test_peer.hpp"

using namespace halvix;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// What the adapter's handlers report, for the test thread to wait on.
class Inbox {
public:
  void put(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  bool take(const std::string& event, std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      auto it = std::find(events_.begin(), events_.end(), event);
      if (it == events_.end()) return false;
      events_.erase(it);
      return true;
    });
  }
  int count(const std::string& event) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), event));
  }
  std::string dump() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& event : events_) all += "[" + event.substr(0, 80) + "] ";
    return all;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> events_;
};

std::vector<std::string> candidate_lines(const std::string& sdp) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < sdp.size()) {
    size_t end = std::min(sdp.find('\n', start), sdp.size());
    std::string line = sdp.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("a=candidate:")) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A noisy picture, so its JPEG needs several chunks.
std::string noisy_jpeg(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(7);
  for (auto& p : pixels) p = static_cast<unsigned char>(random());
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
  std::string jpeg(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(encoder);
  return jpeg;
}

// The webrtcbin test peer's offer answered on loopback, up to the open channel the peer announced; every event of
// the adapter's handlers goes to `inbox`, and a handler that runs once `silenced` is set counts as "late". The
// connection is its channel's only owner.
std::unique_ptr<WebRtcBinPeerConnection> answer_on_loopback(test::TestPeer& peer, Inbox& inbox,
                                                            const std::atomic<bool>& silenced) {
  auto offer = peer.next("offer");
  EXPECT_TRUE(offer) << "the peer printed no offer\n" << peer.seen_text();
  if (!offer) return nullptr;
  IceSettings settings;
  settings.stun_server.clear();
  settings.loopback_only = true;
  std::string error;
  auto answerer = WebRtcBinPeerConnection::create(settings, error);
  EXPECT_TRUE(answerer) << error;
  if (!answerer) return nullptr;
  const auto note = [&inbox, &silenced](std::string event) { inbox.put(silenced ? "late" : std::move(event)); };
  answerer->on_data_channel([note](std::shared_ptr<DataChannel> announced) {
    DataChannel::Handlers handlers;
    handlers.on_open = [note] { note("open"); };
    handlers.on_message = [note](std::string_view, bool) { note("message"); };
    handlers.on_close = [note] { note("close"); };
    announced->set_handlers(std::move(handlers));
    note("announced");
  });
  if (answerer->set_remote_offer((*offer)["sdp"]) || answerer->create_answer() || answerer->set_local_answer())
    return nullptr;
  auto answer = answerer->local_description();
  EXPECT_TRUE(answer);
  if (!answer) return nullptr;
  peer.command(json{{"sdp", *answer}, {"type", "answer"}});
  EXPECT_TRUE(peer.next("open")) << peer.seen_text();
  EXPECT_TRUE(inbox.take("announced")) << inbox.dump();
  return answerer;
}

}  // namespace

class WebRtcBinPeerConnectionTest : public ::testing::TestWithParam<test::TestPeer::Kind> {};

TEST_P(WebRtcBinPeerConnectionTest, AnswersThePeerAndCarriesMessagesBothWays) {
  const bool chromium = GetParam() == test::TestPeer::Kind::chromium;
  if (chromium) {
    if (auto reason = test::prepare_browser_peer()) GTEST_SKIP() << *reason;
    if (auto reason = test::enter_private_network()) GTEST_SKIP() << *reason;
  }
  // Every candidate stays on this machine: loopback for webrtcbin, the namespace's own link for Chromium.
  const std::string local_address = chromium ? " 10.213.0." : " 127.0.0.1 ";
  test::TestPeer peer(GetParam());
  auto offer = peer.next("offer");
  ASSERT_TRUE(offer) << "the peer printed no offer\n" << peer.seen_text();
  const std::string offer_sdp = (*offer)["sdp"];
  ASSERT_FALSE(candidate_lines(offer_sdp).empty()) << offer_sdp;
  for (const auto& line : candidate_lines(offer_sdp)) EXPECT_NE(line.find(local_address), std::string::npos) << line;

  IceSettings settings;
  settings.stun_server.clear();
  settings.loopback_only = !chromium;
  std::string error;
  auto answerer = WebRtcBinPeerConnection::create(settings, error);
  ASSERT_TRUE(answerer) << error;

  Inbox inbox;
  std::mutex channel_mutex;
  std::shared_ptr<DataChannel> channel;
  answerer->on_data_channel([&](std::shared_ptr<DataChannel> announced) {
    {
      std::lock_guard lock(channel_mutex);
      channel = announced;
    }
    inbox.put("announced " + announced->label() + (announced->ordered() ? " ordered" : " unordered"));
    DataChannel::Handlers handlers;
    handlers.on_open = [&] { inbox.put("open"); };
    handlers.on_message = [&](std::string_view data, bool is_text) {
      inbox.put(is_text ? "text " + std::string(data) : "binary " + std::to_string(data.size()));
    };
    handlers.on_close = [&] { inbox.put("close"); };
    announced->set_handlers(std::move(handlers));
  });
  answerer->on_connection_state_change(
      [&](PeerConnectionState state) { inbox.put("state " + std::string(peer_connection_state_name(state))); });

  ASSERT_FALSE(answerer->set_remote_offer(offer_sdp));
  ASSERT_FALSE(answerer->create_answer());
  answerer->on_gathering_complete([&] { inbox.put("gathered"); });
  ASSERT_FALSE(answerer->set_local_answer());
  ASSERT_TRUE(inbox.take("gathered", 10s)) << inbox.dump();
  EXPECT_TRUE(answerer->gathering_complete());
  auto answer = answerer->local_description();
  ASSERT_TRUE(answer);
  auto candidates = candidate_lines(*answer);
  ASSERT_FALSE(candidates.empty()) << *answer;
  for (const auto& line : candidates) EXPECT_NE(line.find(local_address), std::string::npos) << line;

  peer.command(json{{"sdp", *answer}, {"type", "answer"}});
  ASSERT_TRUE(peer.next("answer_set")) << peer.seen_text();
  ASSERT_TRUE(inbox.take("announced halvix-desktop-v1 ordered")) << inbox.dump();
  ASSERT_TRUE(inbox.take("open")) << inbox.dump();
  ASSERT_TRUE(inbox.take("state connected")) << inbox.dump();
  ASSERT_TRUE(peer.next("open")) << peer.seen_text();

  // Peer to adapter: numbered input as text, then a binary message.
  peer.command({{"cmd", "input"}, {"event", {{"type", "ping"}}}});
  ASSERT_TRUE(inbox.take(chromium ? R"(text {"type":"ping","sequence":1})" : R"(text {"sequence":1,"type":"ping"})"))
      << inbox.dump();
  peer.command({{"cmd", "send_binary"}, {"bytes", 5000}});
  ASSERT_TRUE(inbox.take("binary 5000")) << inbox.dump();

  // Adapter to peer: one frame as a header and 16384-byte chunks, which the peer reassembles and decodes.
  const std::string jpeg = noisy_jpeg(320, 240);
  ASSERT_GT(jpeg.size(), 2u * 16384u);
  std::shared_ptr<DataChannel> answering;
  {
    std::lock_guard lock(channel_mutex);
    answering = channel;
  }
  ASSERT_FALSE(answering->send_text(json{{"bytes", jpeg.size()}, {"type", "frame"}}.dump()));
  for (size_t offset = 0; offset < jpeg.size(); offset += 16384) {
    const auto piece = std::string_view(jpeg).substr(offset, 16384);
    ASSERT_FALSE(answering->send_binary(std::as_bytes(std::span(piece.data(), piece.size()))));
  }
  auto frame = peer.next("frame");
  ASSERT_TRUE(frame) << peer.seen_text();
  EXPECT_EQ((*frame)["bytes"], jpeg.size());
  EXPECT_EQ((*frame)["chunks"], (jpeg.size() + 16383) / 16384);
  EXPECT_EQ((*frame)["chunks_ok"], true);
  EXPECT_EQ((*frame)["jpeg"], (json{{"height", 240}, {"width", 320}}));
  EXPECT_EQ(inbox.count("open"), 0) << "open is reported once";

  // Closing the answering side ends the peer's channel (by the closing handshake, or at the latest when the
  // peer's ICE gives up) and silences the adapter's handlers.
  ASSERT_FALSE(answerer->close());
  EXPECT_TRUE(peer.next_matching([](const json& event) {
    return event["event"] == "close" || event.value("state", "") == "disconnected" || event.value("state", "") == "failed";
  })) << peer.seen_text();
  EXPECT_EQ(inbox.count("close"), 0);
  EXPECT_TRUE(answering->send_text("{}").has_value()) << "a closed channel refuses to send";

  peer.close_input();
  EXPECT_TRUE(peer.next("bye"));
  EXPECT_EQ(peer.wait(), 0) << peer.seen_text();
}

// Closing while the peer has stopped answering (its process halted): the channel's closing handshake gets no
// reply, so close() gives up waiting for it and tears the transport down while webrtcbin's threads may still
// report the channel closed; close() returns, and no handler runs once it has.
TEST(WebRtcBinPeerConnectionClosing, APeerThatStoppedAnsweringDoesNotHoldCloseUp) {
  test::TestPeer peer(test::TestPeer::Kind::webrtcbin);
  Inbox inbox;
  std::atomic<bool> silenced = false;
  auto answerer = answer_on_loopback(peer, inbox, silenced);
  ASSERT_TRUE(answerer);
  peer.command({{"cmd", "ping_every"}, {"ms", 1}});
  ASSERT_TRUE(inbox.take("message")) << inbox.dump();

  ASSERT_EQ(kill(peer.pid(), SIGSTOP), 0);
  const auto closing = std::chrono::steady_clock::now();
  EXPECT_FALSE(answerer->close());
  silenced = true;
  answerer.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 30s * HALVIX_TEST_SLOWDOWN) << "close() waits boundedly";
  EXPECT_EQ(inbox.count("late"), 0) << inbox.dump();
  kill(peer.pid(), SIGCONT);
  peer.close_input();
  EXPECT_TRUE(peer.next("bye")) << peer.seen_text();
  EXPECT_EQ(peer.wait(), 0) << peer.seen_text();
}

INSTANTIATE_TEST_SUITE_P(Peers, WebRtcBinPeerConnectionTest,
                         ::testing::Values(test::TestPeer::Kind::webrtcbin, test::TestPeer::Kind::chromium),
                         [](const auto& info) {
                           return info.param == test::TestPeer::Kind::chromium ? "Chromium" : "Webrtcbin";
                         });

TEST(IceSettings, StunUrlsAreWrittenTheWayWebrtcbinReadsThem) {
  EXPECT_EQ(normalize_stun_url("stun:127.0.0.1:3478"), "stun://127.0.0.1:3478");
  EXPECT_EQ(normalize_stun_url("stun://127.0.0.1:3478"), "stun://127.0.0.1:3478");
  EXPECT_EQ(normalize_stun_url("turn://user:pw@127.0.0.1:3478"), "");
  EXPECT_EQ(normalize_stun_url("stun:"), "");
  EXPECT_EQ(normalize_stun_url(""), "");
  EXPECT_EQ(IceSettings{}.stun_server, "stun://stun.l.google.com:19302");
}

TEST(IceSettings, TheEnvironmentRemovesOrReplacesTheStunServerAndKeepsIceOnLoopback) {
  struct Case {
    const char* stun;      // null: unset
    const char* loopback;  // null: unset
    std::string expected_stun;
    bool expected_loopback;
  };
  const Case cases[] = {
      {nullptr, nullptr, "stun://stun.l.google.com:19302", false},
      {"", nullptr, "", false},
      {"stun:127.0.0.1:3478", nullptr, "stun://127.0.0.1:3478", false},
      {nullptr, "1", "", true},  // loopback only never looks up the public server
      {"stun:127.0.0.1:3478", "1", "stun://127.0.0.1:3478", true},
      {nullptr, "0", "stun://stun.l.google.com:19302", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stun ? c.stun : "(unset)") + " / " + (c.loopback ? c.loopback : "(unset)"));
    c.stun ? setenv(kStunServerVariable, c.stun, 1) : unsetenv(kStunServerVariable);
    c.loopback ? setenv(kIceLoopbackVariable, c.loopback, 1) : unsetenv(kIceLoopbackVariable);
    const IceSettings settings = ice_settings_from_environment();
    EXPECT_EQ(settings.stun_server, c.expected_stun);
    EXPECT_EQ(settings.loopback_only, c.expected_loopback);
  }
  setenv(kIceLoopbackVariable, "1", 1);
  unsetenv(kStunServerVariable);
}
