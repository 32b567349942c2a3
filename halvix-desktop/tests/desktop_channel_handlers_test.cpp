// The session's WebRTC handlers, driven through the fake peer connection: which channels and messages reach
// the loop, and which turn into a stop request.
#include <gtest/gtest.h>

#include <string>

#include "protocol/json_writer.hpp"
#include "remote_desktop/desktop_channel_handlers.hpp"
#include "support/fake_peer_connection.hpp"

using namespace halvix;
using test::FakeDataChannel;
using test::FakePeerConnection;

namespace {

struct Session {
  StopFlag stop = StopFlag::create();
  std::pair<OpenQueue::Sender, OpenQueue::Receiver> open = OpenQueue::create(kOpenQueueCapacity);
  std::pair<MessageQueue::Sender, MessageQueue::Receiver> messages = MessageQueue::create(kMessageQueueCapacity);
  FakePeerConnection connection;

  Session() { register_session_handlers(connection, open.first, messages.first, stop.writer); }

  bool stopped() const { return stop.reader.value(); }
  int queued_messages() {
    int count = 0;
    std::optional<Json> message;
    while (messages.second.try_receive(message) == MessageQueue::Receiver::Status::item) ++count;
    return count;
  }
};

}  // namespace

TEST(DesktopChannelHandlers, OnlyAnOrderedChannelWithTheDesktopLabelIsAccepted) {
  struct Case {
    const char* label;
    bool ordered;
    bool accepted;
  };
  for (const Case& c : {Case{"halvix-desktop-v1", true, true}, Case{"halvix-desktop-v2", true, false},
                        Case{"HALVIX-DESKTOP-V1", true, false}, Case{"halvix-desktop-v1", false, false}}) {
    SCOPED_TRACE(std::string(c.label) + (c.ordered ? " ordered" : " unordered"));
    Session session;
    auto channel = session.connection.announce(c.label, c.ordered);
    EXPECT_EQ(channel->has_handlers(), c.accepted);
    EXPECT_EQ(session.stopped(), !c.accepted);
    channel->open();
    std::optional<std::shared_ptr<DataChannel>> taken;
    EXPECT_EQ(session.open.second.try_receive(taken) == OpenQueue::Receiver::Status::item, c.accepted);
  }
}

TEST(DesktopChannelHandlers, MessagesAreQueuedOnlyAsTextHoldingOneJsonValueOfAtMost4096Bytes) {
  const std::string padded_4096 = R"({"type":"ping","sequence":1})" + std::string(4096 - 28, ' ');
  struct Case {
    std::string data;
    bool is_text;
    bool queued;
  };
  const Case cases[] = {
      {R"({"type":"ping","sequence":1})", true, true},
      {padded_4096, true, true},
      {padded_4096 + " ", true, false},  // 4097 bytes
      {R"({"type":"ping","sequence":1})", false, false},
      {"not json", true, false},
      {R"({"a":1} {"b":2})", true, false},
      {"", true, false},
      {"  42  ", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 40) + (c.is_text ? " (text)" : " (binary)"));
    Session session;
    auto channel = session.connection.announce();
    channel->deliver(c.data, c.is_text);
    EXPECT_EQ(session.queued_messages(), c.queued ? 1 : 0);
    EXPECT_EQ(session.stopped(), !c.queued);
  }
}

TEST(DesktopChannelHandlers, TheQueuesNeverWaitAFullQueueStops) {
  Session session;
  auto channel = session.connection.announce();
  for (int i = 0; i < 128; ++i) channel->deliver("{}");
  EXPECT_FALSE(session.stopped());
  channel->deliver("{}");
  EXPECT_TRUE(session.stopped());
  EXPECT_EQ(session.queued_messages(), 128);

  // A second channel that opens while the first still waits in the open queue stops the session too.
  Session twice;
  twice.connection.announce()->open();
  EXPECT_FALSE(twice.stopped());
  twice.connection.announce()->open();
  EXPECT_TRUE(twice.stopped());
}

TEST(DesktopChannelHandlers, ConnectionEndsAndChannelEndsStop) {
  for (auto state : {PeerConnectionState::New, PeerConnectionState::Connecting, PeerConnectionState::Connected}) {
    Session session;
    session.connection.change_state(state);
    EXPECT_FALSE(session.stopped()) << peer_connection_state_name(state);
  }
  for (auto state : {PeerConnectionState::Disconnected, PeerConnectionState::Failed, PeerConnectionState::Closed}) {
    Session session;
    session.connection.change_state(state);
    EXPECT_TRUE(session.stopped()) << peer_connection_state_name(state);
  }
  Session closed;
  auto channel = closed.connection.announce();
  channel->open();
  channel->close_remote();
  EXPECT_TRUE(closed.stopped());
}

TEST(DesktopChannelHandlers, QueuesCloseForTheLoopOnceEveryHandlerIsGone) {
  auto [sender, receiver] = MessageQueue::create(kMessageQueueCapacity);
  {
    auto copy = sender;
    EXPECT_EQ(copy.try_send(Json(1)), MessageQueue::SendResult::sent);
    auto dropped = std::move(sender);
  }
  std::optional<Json> message;
  EXPECT_EQ(receiver.try_receive(message), MessageQueue::Receiver::Status::item) << "queued items come first";
  EXPECT_EQ(receiver.try_receive(message), MessageQueue::Receiver::Status::closed);

  auto [orphan_sender, orphan_receiver] = MessageQueue::create(1);
  { auto gone = std::move(orphan_receiver); }
  EXPECT_EQ(orphan_sender.try_send(Json(1)), MessageQueue::SendResult::closed);
}
