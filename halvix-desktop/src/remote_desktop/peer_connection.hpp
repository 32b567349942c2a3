#pragma once
// The small slice of a WebRTC stack that the remote-desktop session uses: one answering peer connection and
// the data channels the remote peer opens on it. The session only ever talks to these interfaces, so unit
// tests can drive it with a fake while the binary runs the webrtcbin implementation.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvix {

// Empty on success, otherwise the stack's own error text.
using StackError = std::optional<std::string>;

enum class PeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };

std::string_view peer_connection_state_name(PeerConnectionState state);

// One data channel. Handlers are called on the stack's threads and must only hand work on (enqueue, raise a
// flag); they must never call back into the peer connection.
class DataChannel {
public:
  struct Handlers {
    std::function<void()> on_open;
    // The message as received; `is_text` tells a text message from a binary one.
    std::function<void(std::string_view data, bool is_text)> on_message;
    std::function<void()> on_close;
    std::function<void(std::string_view error)> on_error;
  };

  virtual ~DataChannel() = default;

  virtual std::string label() const = 0;
  virtual bool ordered() const = 0;

  // Installs the handlers once. `on_open` is reported exactly once, also when the channel was already open
  // before the handlers were installed.
  virtual void set_handlers(Handlers handlers) = 0;

  // Bytes handed to the channel and not yet passed on to the transport (0 without a transport).
  virtual std::uint64_t buffered_amount() const = 0;

  // Both fail while the channel is not open.
  virtual StackError send_text(std::string_view text) = 0;
  virtual StackError send_binary(std::span<const std::byte> data) = 0;
};

// An answering peer connection. Calls are made from one thread (the session's); handlers arrive on the
// stack's threads under the same rule as the channel's.
class PeerConnection {
public:
  virtual ~PeerConnection() = default;

  virtual void on_connection_state_change(std::function<void(PeerConnectionState)> handler) = 0;
  virtual void on_data_channel(std::function<void(std::shared_ptr<DataChannel>)> handler) = 0;

  virtual StackError set_remote_offer(const std::string& sdp) = 0;
  virtual StackError create_answer() = 0;

  // The gathering-complete notifier: `notify` runs once when ICE gathering completes (at once when it
  // already has). Obtain it before setting the local description so no completion is missed.
  virtual void on_gathering_complete(std::function<void()> notify) = 0;
  virtual bool gathering_complete() const = 0;

  // Sets the answer made by create_answer as the local description; gathering starts here.
  virtual StackError set_local_answer() = 0;

  // The pending local description, else the current one, with the candidates gathered so far.
  virtual std::optional<std::string> local_description() const = 0;

  // Stops the connection and every channel on it. After close no handler runs any more.
  virtual StackError close() = 0;
};

}  // namespace halvix
