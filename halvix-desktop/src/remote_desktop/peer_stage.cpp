#include "remote_desktop/peer_stage.hpp"

#include "remote_desktop/desktop_channel_handlers.hpp"
#include "remote_desktop/prepared_peer_connection.hpp"

namespace halvix {

std::unique_ptr<PeerConnection> create_session_peer_connection(std::string& error) {
  if (auto prepared = take_prepared_peer_connection()) return prepared;
  return build_session_peer_connection(error);
}

SessionResult run_peer_stage(PeerStageInputs inputs) {
  std::string error;
  std::unique_ptr<PeerConnection> connection = inputs.create_connection(error);
  if (!connection) return error.empty() ? "the peer connection could not be created" : error;

  // From here until a successful close a live peer connection may exist.
  inputs.receipt_allowed = false;

  auto [open_sender, open_receiver] = OpenQueue::create(kOpenQueueCapacity);
  auto [message_sender, message_receiver] = MessageQueue::create(kMessageQueueCapacity);
  register_session_handlers(*connection, open_sender, message_sender, inputs.stop_writer);
  // Only the handlers keep the queues open from now on: once they are gone, the loop sees the queues closed.
  {
    auto handed_over_open = std::move(open_sender);
    auto handed_over_messages = std::move(message_sender);
  }

  SessionResult result = run_session_loop(
      SessionLoopInputs{*connection, std::move(inputs.offer_sdp), std::move(open_receiver),
                        std::move(message_receiver), std::move(inputs.stop_reader), inputs.display,
                        inputs.control_mode, inputs.runtime},
      inputs.loop_services);

  if (auto failure = connection->close()) return failure;
  inputs.receipt_allowed = true;
  return result;
}

}  // namespace halvix
