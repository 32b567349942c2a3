#pragma once
// The PeerConnection over GStreamer's webrtcbin: a pipeline that holds one webrtcbin and nothing else (data
// channels only, no media). The offering calls exist for the test peer, which speaks to the session from
// the other end with the same element.

#include <memory>
#include <string>

#include "remote_desktop/ice_settings.hpp"
#include "remote_desktop/peer_connection.hpp"

namespace halvix {

class WebRtcBinPeerConnection final : public PeerConnection {
public:
  // Builds and starts the pipeline. On failure returns null and sets `error` to the stack's text.
  static std::unique_ptr<WebRtcBinPeerConnection> create(const IceSettings& settings, std::string& error);
  ~WebRtcBinPeerConnection() override;

  void on_connection_state_change(std::function<void(PeerConnectionState)> handler) override;
  void on_data_channel(std::function<void(std::shared_ptr<DataChannel>)> handler) override;
  StackError set_remote_offer(const std::string& sdp) override;
  StackError create_answer() override;
  void on_gathering_complete(std::function<void()> notify) override;
  bool gathering_complete() const override;
  StackError set_local_answer() override;
  std::optional<std::string> local_description() const override;
  StackError close() override;

  // Offering side.
  std::shared_ptr<DataChannel> create_data_channel(const std::string& label, bool ordered, std::string& error);
  StackError create_offer_and_set_local();
  StackError set_remote_answer(const std::string& sdp);

  struct Impl;

private:
  explicit WebRtcBinPeerConnection(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace halvix
