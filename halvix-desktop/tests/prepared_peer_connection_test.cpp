// The peer connection the remote-desktop mode builds while it waits for the signal: it answers an offer that
// arrives later, it is handed out once, and nothing of it outlives the warm-up.
#include <gtest/gtest.h>

#include "remote_desktop/prepared_peer_connection.hpp"
#include "support/remote_signal.hpp"

using namespace halvix;

TEST(PreparedPeerConnection, BuiltBeforeTheOfferAnswersItAndIsHandedOutOnce) {
  PeerConnectionWarmup warmup;
  // Taking waits for the warm-up, so the first take always finds its connection.
  std::unique_ptr<PeerConnection> connection = take_prepared_peer_connection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(take_prepared_peer_connection(), nullptr);

  ASSERT_EQ(connection->set_remote_offer(test::kApplicationOffer), std::nullopt);
  ASSERT_EQ(connection->create_answer(), std::nullopt);
  ASSERT_EQ(connection->set_local_answer(), std::nullopt);
  const auto answer = connection->local_description();
  ASSERT_TRUE(answer.has_value());
  EXPECT_NE(answer->find("m=application"), std::string::npos);
  EXPECT_EQ(connection->close(), std::nullopt);
}

TEST(PreparedPeerConnection, NoneRemainsOnceTheWarmupIsOver) {
  { PeerConnectionWarmup untaken; }
  EXPECT_EQ(take_prepared_peer_connection(), nullptr);
  // The session then builds its own, as without a warm-up.
  std::string error;
  auto fresh = build_session_peer_connection(error);
  ASSERT_NE(fresh, nullptr) << error;
  EXPECT_EQ(fresh->close(), std::nullopt);
}
