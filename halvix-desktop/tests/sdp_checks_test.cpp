// Offers may carry data-channel media only and no relay candidate; answers are checked for relay candidates.
#include "remote_desktop/sdp_checks.hpp"

#include <gtest/gtest.h>

namespace halvix {
namespace {

const std::string kOfferHead = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
const std::string kAppLine = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n";

TEST(OfferSdp, MediaLinesCandidatesAndSize) {
  struct Case {
    const char* name;
    std::string sdp;
    bool accepted;
  };
  const std::string host = "a=candidate:1 1 UDP 2122252543 127.0.0.1 40000 typ host\r\n";
  const std::string srflx = "a=candidate:2 1 UDP 1686052607 203.0.113.7 40000 typ srflx raddr 0.0.0.0 rport 0\r\n";
  const std::string relay = "a=candidate:3 1 UDP 41885439 203.0.113.9 3478 typ relay raddr 0.0.0.0 rport 0\r\n";
  auto padded_to = [&](std::size_t total) {
    std::string sdp = kOfferHead + kAppLine;
    sdp += "a=x-pad:" + std::string(total - sdp.size() - 10, 'p') + "\r\n";
    return sdp;
  };
  ASSERT_EQ(padded_to(60000).size(), 60000u);
  ASSERT_EQ(padded_to(60001).size(), 60001u);
  const Case cases[] = {
      {"application only", kOfferHead + kAppLine + host + srflx, true},
      {"two application lines", kOfferHead + kAppLine + kAppLine, true},
      {"no media at all", kOfferHead, true},
      {"audio line", kOfferHead + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n", false},
      {"audio beside application", kOfferHead + kAppLine + "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n", false},
      {"bare m=", kOfferHead + "m=\r\n", false},
      {"application without a space", kOfferHead + "m=applications 9\r\n", false},
      {"relay candidate", kOfferHead + kAppLine + relay, false},
      {"relay candidate as last line without newline",
       kOfferHead + kAppLine + relay.substr(0, relay.size() - 2), false},
      {"relay text outside a candidate line", kOfferHead + kAppLine + "a=note: typ relay\r\n", true},
      {"one-byte line skipped", kOfferHead + "m\n" + kAppLine, true},
      {"newline-only line endings", "v=0\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\n", true},
      {"60000 bytes", padded_to(60000), true},
      {"60001 bytes", padded_to(60001), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = check_offer_sdp(c.sdp);
    EXPECT_EQ(!refusal.has_value(), c.accepted);
    EXPECT_EQ(refusal.value_or("DESKTOP_SDP_INVALID"), "DESKTOP_SDP_INVALID");
  }
}

TEST(AnswerSdp, RelayCandidateDetection) {
  EXPECT_FALSE(sdp_has_relay_candidate(kOfferHead + kAppLine + "a=candidate:1 1 UDP 1 10.0.0.1 9 typ host\r\n"));
  EXPECT_TRUE(sdp_has_relay_candidate(kOfferHead + "a=candidate:1 1 UDP 1 10.0.0.1 9 typ relay\r\n"));
  EXPECT_FALSE(sdp_has_relay_candidate("a=candidate typ relay\r\n")) << "not a candidate line";
  EXPECT_TRUE(is_relay_candidate("x typ relay"));
  EXPECT_FALSE(is_relay_candidate("x typ host"));
}

}  // namespace
}  // namespace halvix
