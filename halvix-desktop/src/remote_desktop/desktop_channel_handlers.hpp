#pragma once
// The handlers through which the WebRTC stack hands the session its desktop channel and the peer's
// messages. They run on the stack's threads, never wait and never fail: whatever goes wrong in them becomes
// a stop request.
#include <memory>
#include <string_view>

#include "protocol/json_value.hpp"
#include "remote_desktop/bounded_queue.hpp"
#include "remote_desktop/peer_connection.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

inline constexpr std::string_view kDesktopChannelLabel = "halvix-desktop-v1";
inline constexpr std::size_t kOpenQueueCapacity = 1;
inline constexpr std::size_t kMessageQueueCapacity = 128;
inline constexpr std::size_t kMaxChannelMessageBytes = 4096;

using OpenQueue = BoundedQueue<std::shared_ptr<DataChannel>>;
using MessageQueue = BoundedQueue<Json>;

// Disconnected, Failed and Closed raise the stop; the other states do nothing.
void on_connection_state_change(PeerConnectionState state, const StopWriter& stop);

// Accepts only an ordered channel labelled "halvix-desktop-v1" and gives it its open, message and close
// handlers; any other channel raises the stop.
void accept_desktop_channel(const std::shared_ptr<DataChannel>& channel, const OpenQueue::Sender& opened,
                            const MessageQueue::Sender& messages, const StopWriter& stop);

// Queues the message when it is text of at most 4096 bytes holding exactly one JSON value and the queue
// takes it; otherwise raises the stop and drops it.
void on_channel_message(std::string_view data, bool is_text, const MessageQueue::Sender& messages,
                        const StopWriter& stop);

// Registers the connection-state and data-channel handlers, each holding its own stop writer and senders.
void register_session_handlers(PeerConnection& connection, const OpenQueue::Sender& opened,
                               const MessageQueue::Sender& messages, const StopWriter& stop);

}  // namespace halvix
