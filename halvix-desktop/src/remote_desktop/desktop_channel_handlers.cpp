#include "remote_desktop/desktop_channel_handlers.hpp"

#include "protocol/json_reader.hpp"

namespace halvix {

void on_connection_state_change(PeerConnectionState state, const StopWriter& stop) {
  switch (state) {
    case PeerConnectionState::Disconnected:
    case PeerConnectionState::Failed:
    case PeerConnectionState::Closed:
      stop.raise();
      break;
    case PeerConnectionState::New:
    case PeerConnectionState::Connecting:
    case PeerConnectionState::Connected:
      break;
  }
}

void on_channel_message(std::string_view data, bool is_text, const MessageQueue::Sender& messages,
                        const StopWriter& stop) {
  if (!is_text || data.size() > kMaxChannelMessageBytes) {
    stop.raise();
    return;
  }
  auto parsed = parse_json(data);
  if (!parsed || messages.try_send(std::move(parsed).value()) != MessageQueue::SendResult::sent) stop.raise();
}

void accept_desktop_channel(const std::shared_ptr<DataChannel>& channel, const OpenQueue::Sender& opened,
                            const MessageQueue::Sender& messages, const StopWriter& stop) {
  if (channel->label() != kDesktopChannelLabel || !channel->ordered()) {
    stop.raise();
    return;
  }
  DataChannel::Handlers handlers;
  // The open handler holds the channel only weakly: the stack owns it, and a strong hold here would keep
  // the channel and its handlers alive through each other.
  handlers.on_open = [weak = std::weak_ptr<DataChannel>(channel), opened, stop] {
    auto channel = weak.lock();
    if (!channel || opened.try_send(std::move(channel)) != OpenQueue::SendResult::sent) stop.raise();
  };
  handlers.on_message = [messages, stop](std::string_view data, bool is_text) {
    on_channel_message(data, is_text, messages, stop);
  };
  handlers.on_close = [stop] { stop.raise(); };
  handlers.on_error = [stop](std::string_view) { stop.raise(); };
  channel->set_handlers(std::move(handlers));
}

void register_session_handlers(PeerConnection& connection, const OpenQueue::Sender& opened,
                               const MessageQueue::Sender& messages, const StopWriter& stop) {
  connection.on_connection_state_change([stop](PeerConnectionState state) { on_connection_state_change(state, stop); });
  connection.on_data_channel([opened, messages, stop](std::shared_ptr<DataChannel> channel) {
    accept_desktop_channel(channel, opened, messages, stop);
  });
}

}  // namespace halvix
