// The webrtcbin adapter against a second webrtcbin offerer in the same process, on 127.0.0.1 only and
// without a STUN server.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "remote_desktop/ice_settings.hpp"
#include "remote_desktop/webrtcbin_peer_connection.hpp"

using namespace halvix;
using namespace std::chrono_literals;

namespace {

// Events the handlers report, in arrival order, for the test thread to wait on.
class Inbox {
public:
  void put(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  // Waits until `event` arrived and takes it.
  bool take(const std::string& event, std::chrono::seconds limit = 30s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (auto it = events_.begin(); it != events_.end(); ++it)
        if (*it == event) {
          events_.erase(it);
          return true;
        }
      return false;
    });
  }
  std::string dump() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& event : events_) all += "[" + event + "] ";
    return all;
  }
  int count(const std::string& event) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), event));
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> events_;
};

IceSettings loopback() {
  IceSettings settings;
  settings.stun_server.clear();
  settings.loopback_only = true;
  return settings;
}

DataChannel::Handlers recording_handlers(Inbox& inbox, const std::string& side) {
  DataChannel::Handlers handlers;
  handlers.on_open = [&inbox, side] { inbox.put(side + " open"); };
  handlers.on_message = [&inbox, side](std::string_view data, bool is_text) {
    inbox.put(side + (is_text ? " text " : " binary ") + std::to_string(data.size()) + " " +
              std::string(data.substr(0, 16)));
  };
  handlers.on_close = [&inbox, side] { inbox.put(side + " close"); };
  return handlers;
}

bool wait_gathered(PeerConnection& connection, Inbox& inbox, const std::string& side) {
  connection.on_gathering_complete([&inbox, side] { inbox.put(side + " gathered"); });
  return inbox.take(side + " gathered", 10s);
}

std::vector<std::string> candidate_lines(const std::string& sdp) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < sdp.size()) {
    size_t end = sdp.find('\n', start);
    if (end == std::string::npos) end = sdp.size();
    std::string line = sdp.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("a=candidate:")) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

TEST(WebRtcBinPeerConnection, AnswersAnOfferAndCarriesMessagesBothWays) {
  std::string error;
  auto offerer = WebRtcBinPeerConnection::create(loopback(), error);
  ASSERT_TRUE(offerer) << error;
  auto answerer = WebRtcBinPeerConnection::create(loopback(), error);
  ASSERT_TRUE(answerer) << error;

  Inbox inbox;
  std::shared_ptr<DataChannel> remote;
  std::mutex remote_mutex;
  answerer->on_data_channel([&](std::shared_ptr<DataChannel> channel) {
    {
      std::lock_guard lock(remote_mutex);
      remote = channel;
    }
    inbox.put("announced " + channel->label() + (channel->ordered() ? " ordered" : " unordered"));
    channel->set_handlers(recording_handlers(inbox, "answerer"));
  });
  answerer->on_connection_state_change(
      [&](PeerConnectionState state) { inbox.put("state " + std::string(peer_connection_state_name(state))); });

  auto local = offerer->create_data_channel("halvix-desktop-v1", true, error);
  ASSERT_TRUE(local) << error;
  local->set_handlers(recording_handlers(inbox, "offerer"));
  ASSERT_FALSE(offerer->create_offer_and_set_local());
  ASSERT_TRUE(wait_gathered(*offerer, inbox, "offerer"));
  auto offer = offerer->local_description();
  ASSERT_TRUE(offer);
  for (const auto& line : candidate_lines(*offer)) EXPECT_NE(line.find(" 127.0.0.1 "), std::string::npos) << line;

  ASSERT_FALSE(answerer->set_remote_offer(*offer));
  ASSERT_FALSE(answerer->create_answer());
  ASSERT_FALSE(answerer->set_local_answer());
  ASSERT_TRUE(wait_gathered(*answerer, inbox, "answerer"));
  EXPECT_TRUE(answerer->gathering_complete());
  auto answer = answerer->local_description();
  ASSERT_TRUE(answer);
  auto candidates = candidate_lines(*answer);
  ASSERT_FALSE(candidates.empty()) << *answer;
  for (const auto& line : candidates) EXPECT_NE(line.find(" 127.0.0.1 "), std::string::npos) << line;
  ASSERT_FALSE(offerer->set_remote_answer(*answer));

  ASSERT_TRUE(inbox.take("announced halvix-desktop-v1 ordered")) << inbox.dump();
  ASSERT_TRUE(inbox.take("answerer open")) << inbox.dump();
  ASSERT_TRUE(inbox.take("offerer open")) << inbox.dump();

  ASSERT_FALSE(local->send_text(R"({"type":"ping","sequence":1})"));
  ASSERT_TRUE(inbox.take(R"(answerer text 28 {"type":"ping",")")) << inbox.dump();

  std::vector<std::byte> chunk(16384, std::byte{0x5a});
  std::shared_ptr<DataChannel> answering_channel;
  {
    std::lock_guard lock(remote_mutex);
    answering_channel = remote;
  }
  ASSERT_FALSE(answering_channel->send_text(R"({"bytes":16384,"type":"frame"})"));
  ASSERT_FALSE(answering_channel->send_binary(chunk));
  ASSERT_TRUE(inbox.take(R"(offerer text 30 {"bytes":16384,")")) << inbox.dump();
  ASSERT_TRUE(inbox.take("offerer binary 16384 ZZZZZZZZZZZZZZZZ")) << inbox.dump();
  EXPECT_EQ(inbox.count("answerer open"), 0) << "open is reported once";

  // Closing the answering side tells the offerer and silences the answerer's handlers.
  ASSERT_FALSE(answerer->close());
  EXPECT_TRUE(inbox.take("offerer close")) << inbox.dump();
  EXPECT_EQ(inbox.count("answerer close"), 0);
  EXPECT_TRUE(answering_channel->send_text("{}").has_value()) << "a closed channel refuses to send";
  EXPECT_FALSE(offerer->close());
}

TEST(IceSettings, StunUrlsAreWrittenTheWayWebrtcbinReadsThem) {
  EXPECT_EQ(normalize_stun_url("stun:127.0.0.1:3478"), "stun://127.0.0.1:3478");
  EXPECT_EQ(normalize_stun_url("stun://127.0.0.1:3478"), "stun://127.0.0.1:3478");
  EXPECT_EQ(normalize_stun_url("turn://user:pw@127.0.0.1:3478"), "");
  EXPECT_EQ(normalize_stun_url("stun:"), "");
  EXPECT_EQ(normalize_stun_url(""), "");
  EXPECT_EQ(IceSettings{}.stun_server, "stun://stun.l.google.com:19302");
}
