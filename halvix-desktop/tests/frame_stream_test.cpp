// How frames are cut into messages and paced.
#include <gtest/gtest.h>

#include <vector>

#include "remote_desktop/frame_stream.hpp"
#include "remote_desktop/frame_ticker.hpp"
#include "support/fake_peer_connection.hpp"

using namespace halvix;
using namespace std::chrono_literals;

namespace {

std::vector<std::size_t> binary_sizes(const test::FakeDataChannel& channel) {
  std::vector<std::size_t> sizes;
  for (const auto& sent : channel.sent())
    if (!sent.is_text) sizes.push_back(sent.data.size());
  return sizes;
}

}  // namespace

TEST(FrameStream, AFrameIsItsHeaderThenChunksOf16384Bytes) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> chunks;
  };
  for (const Case& c : {Case{40000, {16384, 16384, 7232}}, Case{32768, {16384, 16384}}, Case{1, {1}}}) {
    test::FakeDataChannel channel("halvix-desktop-v1", true);
    channel.open();
    std::vector<std::uint8_t> jpeg(c.bytes);
    for (std::size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_FALSE(send_frame(channel, jpeg));
    const auto sent = channel.sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].is_text);
    EXPECT_EQ(sent[0].data, "{\"bytes\":" + std::to_string(c.bytes) + ",\"type\":\"frame\"}");
    EXPECT_EQ(binary_sizes(channel), c.chunks);
    std::string joined;
    for (std::size_t i = 1; i < sent.size(); ++i) joined += sent[i].data;
    EXPECT_EQ(joined, std::string(jpeg.begin(), jpeg.end()));
  }
}

TEST(FrameStream, AFailedSendEndsTheFrameThere) {
  test::FakeDataChannel closed("halvix-desktop-v1", true);
  EXPECT_EQ(send_frame(closed, std::vector<std::uint8_t>(40000)), "channel is not open");
  EXPECT_TRUE(closed.sent().empty());
}

TEST(FrameTicker, FirstTickAtOnceThenEveryPeriodSkippingMissedTicks) {
  FrameTicker ticker(1s, 500ms);
  EXPECT_TRUE(ticker.take(1s));
  EXPECT_FALSE(ticker.take(1s + 499ms));
  EXPECT_TRUE(ticker.take(1s + 500ms));
  // A capture that took 1.2 s: one tick at once, the next on the following boundary, no burst.
  EXPECT_TRUE(ticker.take(2s + 700ms));
  EXPECT_EQ(ticker.next(), 3s);
  EXPECT_FALSE(ticker.take(2s + 999ms));
  EXPECT_TRUE(ticker.take(3s));
}
