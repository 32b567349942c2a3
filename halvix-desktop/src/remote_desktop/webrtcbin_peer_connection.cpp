#include "remote_desktop/webrtcbin_peer_connection.hpp"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "remote_desktop/webrtc_stack.hpp"

namespace halvix {
namespace {

// How long closing waits for the peer to acknowledge the channels' closing before the pipeline stops.
constexpr std::chrono::milliseconds kChannelCloseWait{500};
constexpr std::chrono::milliseconds kCloseLinger{100};

// Signal data is a heap copy of a shared_ptr that GLib deletes when the closure is finalised, which happens
// after its last running emission returned, on whichever thread that was. GLib orders the closure's creation,
// its emissions and its finalisation with locks and reference counts of its own; closure_data_mutex makes
// that order explicit in this file too: the heap copy is only written, read and deleted under it, and each
// callback holds its own owner of the hub until it returns, so the hub is never freed under a callback even
// when the connection or channel that made it is destroyed meanwhile on another thread.
std::mutex closure_data_mutex;

template <typename Hub>
gulong connect_shared(gpointer instance, const char* signal, GCallback callback, const std::shared_ptr<Hub>& hub) {
  std::shared_ptr<Hub>* data = nullptr;
  {
    std::lock_guard lock(closure_data_mutex);
    data = new std::shared_ptr<Hub>(hub);
  }
  return g_signal_connect_data(
      instance, signal, callback, data,
      [](gpointer data, GClosure*) {
        std::shared_ptr<Hub> last_owner;  // may be the hub's last owner: released outside the lock
        std::lock_guard lock(closure_data_mutex);
        auto* owner = static_cast<std::shared_ptr<Hub>*>(data);
        last_owner = std::move(*owner);
        delete owner;
      },
      GConnectFlags{});
}

template <typename Hub>
std::shared_ptr<Hub> hub_of(gpointer data) {
  std::lock_guard lock(closure_data_mutex);
  return *static_cast<std::shared_ptr<Hub>*>(data);
}

void disconnect_all(gpointer instance, std::vector<gulong>& ids) {
  for (gulong id : ids) g_signal_handler_disconnect(instance, id);
  ids.clear();
}

std::string error_text(GError* error, const char* fallback) {
  std::string text = (error && error->message && *error->message) ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

// Waits for one of webrtcbin's promises. The reply (when asked for) is copied out before the promise goes.
StackError wait_for_promise(GstPromise* promise, const char* what, GstStructure** reply_out = nullptr) {
  const GstPromiseResult result = gst_promise_wait(promise);
  StackError failure;
  if (result != GST_PROMISE_RESULT_REPLIED) {
    failure = std::string(what) + " was not answered";
  } else if (const GstStructure* reply = gst_promise_get_reply(promise)) {
    if (gst_structure_has_field(reply, "error")) {
      GError* error = nullptr;
      gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
      failure = error_text(error, what);
    } else if (reply_out) {
      *reply_out = gst_structure_copy(reply);
    }
  }
  gst_promise_unref(promise);
  return failure;
}

PeerConnectionState map_state(GstWebRTCPeerConnectionState state) {
  switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return PeerConnectionState::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return PeerConnectionState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return PeerConnectionState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return PeerConnectionState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return PeerConnectionState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return PeerConnectionState::Closed;
  }
  return PeerConnectionState::New;
}

// ---- data channel -------------------------------------------------------------------------------------

struct ChannelHub {
  std::mutex mutex;
  std::condition_variable closed_changed;
  std::shared_ptr<const DataChannel::Handlers> handlers;
  bool opened = false;
  bool open_reported = false;
  bool closed = false;

  std::shared_ptr<const DataChannel::Handlers> current() {
    std::lock_guard lock(mutex);
    return handlers;
  }

  // Reports the opening once, whichever of on-open and set_handlers comes last.
  void report_open_once() {
    std::shared_ptr<const DataChannel::Handlers> to_call;
    {
      std::lock_guard lock(mutex);
      if (!opened || open_reported || !handlers) return;
      open_reported = true;
      to_call = handlers;
    }
    if (to_call->on_open) to_call->on_open();
  }
};

class GstDataChannel final : public DataChannel {
public:
  // Takes over one reference to `channel`.
  explicit GstDataChannel(GstWebRTCDataChannel* channel) : channel_(channel), hub_(std::make_shared<ChannelHub>()) {
    signal_ids_.push_back(connect_shared(channel_, "on-open", G_CALLBACK(&GstDataChannel::on_open), hub_));
    signal_ids_.push_back(
        connect_shared(channel_, "on-message-string", G_CALLBACK(&GstDataChannel::on_message_string), hub_));
    signal_ids_.push_back(
        connect_shared(channel_, "on-message-data", G_CALLBACK(&GstDataChannel::on_message_data), hub_));
    signal_ids_.push_back(connect_shared(channel_, "on-close", G_CALLBACK(&GstDataChannel::on_close), hub_));
    signal_ids_.push_back(connect_shared(channel_, "on-error", G_CALLBACK(&GstDataChannel::on_error), hub_));
  }

  ~GstDataChannel() override {
    disconnect_all(channel_, signal_ids_);
    gst_object_unref(channel_);
  }

  std::string label() const override {
    gchar* label = nullptr;
    g_object_get(channel_, "label", &label, nullptr);
    std::string text = label ? label : "";
    g_free(label);
    return text;
  }

  bool ordered() const override {
    gboolean ordered = FALSE;
    g_object_get(channel_, "ordered", &ordered, nullptr);
    return ordered;
  }

  void set_handlers(Handlers handlers) override {
    {
      std::lock_guard lock(hub_->mutex);
      hub_->handlers = std::make_shared<const Handlers>(std::move(handlers));
    }
    // A channel announced by the remote peer usually is open already when it is handed over.
    if (ready_state() == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
      std::lock_guard lock(hub_->mutex);
      hub_->opened = true;
    }
    hub_->report_open_once();
  }

  std::uint64_t buffered_amount() const override {
    guint64 amount = 0;
    g_object_get(channel_, "buffered-amount", &amount, nullptr);
    return amount;
  }

  StackError send_text(std::string_view text) override {
    if (ready_state() != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) return closed_under_send();
    const std::string copy(text);
    GError* error = nullptr;
    if (gst_webrtc_data_channel_send_string_full(channel_, copy.c_str(), &error)) return std::nullopt;
    return failed_send(error, "the text message could not be sent");
  }

  StackError send_binary(std::span<const std::byte> data) override {
    if (ready_state() != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) return closed_under_send();
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_data_full(channel_, bytes, &error);
    g_bytes_unref(bytes);
    if (sent) return std::nullopt;
    return failed_send(error, "the binary message could not be sent");
  }

  // The peer connection is closing: no handler runs any more, and the remote end is told.
  void shut() {
    {
      std::lock_guard lock(hub_->mutex);
      hub_->handlers.reset();
    }
    if (ready_state() == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) gst_webrtc_data_channel_close(channel_);
    else mark_closed();
  }

  // The closing handshake needs the transport: waits (bounded) for it before the pipeline stops.
  void wait_closed(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(hub_->mutex);
    hub_->closed_changed.wait_until(lock, deadline, [&] { return hub_->closed; });
  }

private:
  // webrtcbin refuses such sends with a critical warning instead of an error; answer before asking it.
  static constexpr const char* kNotOpen = "channel is not open";

  // A peer that hangs up closes the channel under a send, and the send can fail before webrtcbin reports the
  // close: the failure is then that close, reported to the close handler as well.
  StackError closed_under_send() {
    if (auto handlers = hub_->current(); handlers && handlers->on_close) handlers->on_close();
    return kNotOpen;
  }
  StackError failed_send(GError* error, const char* fallback) {
    std::string text = error_text(error, fallback);
    if (ready_state() != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) closed_under_send();
    return text;
  }

  GstWebRTCDataChannelState ready_state() const {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(channel_, "ready-state", &state, nullptr);
    return state;
  }

  static void on_open(GstWebRTCDataChannel*, gpointer data) {
    const auto hub = hub_of<ChannelHub>(data);
    {
      std::lock_guard lock(hub->mutex);
      hub->opened = true;
    }
    hub->report_open_once();
  }

  static void on_message_string(GstWebRTCDataChannel*, gchar* text, gpointer data) {
    if (auto handlers = hub_of<ChannelHub>(data)->current(); handlers && handlers->on_message)
      handlers->on_message(text ? std::string_view(text) : std::string_view(), true);
  }

  static void on_message_data(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
    auto handlers = hub_of<ChannelHub>(data)->current();
    if (!handlers || !handlers->on_message) return;
    gsize size = 0;
    const void* raw = bytes ? g_bytes_get_data(bytes, &size) : nullptr;
    handlers->on_message(std::string_view(static_cast<const char*>(raw), raw ? size : 0), false);
  }

  static void on_close(GstWebRTCDataChannel*, gpointer data) {
    const auto hub = hub_of<ChannelHub>(data);
    mark_closed(*hub);
    if (auto handlers = hub->current(); handlers && handlers->on_close) handlers->on_close();
  }

  static void mark_closed(ChannelHub& hub) {
    {
      std::lock_guard lock(hub.mutex);
      hub.closed = true;
    }
    hub.closed_changed.notify_all();
  }
  void mark_closed() { mark_closed(*hub_); }

  static void on_error(GstWebRTCDataChannel*, GError* error, gpointer data) {
    if (auto handlers = hub_of<ChannelHub>(data)->current(); handlers && handlers->on_error)
      handlers->on_error(error && error->message ? error->message : "data channel error");
  }

  GstWebRTCDataChannel* channel_;
  std::shared_ptr<ChannelHub> hub_;
  std::vector<gulong> signal_ids_;
};

// ---- peer connection ----------------------------------------------------------------------------------

struct ConnectionHub {
  std::mutex mutex;
  bool closed = false;
  std::function<void(PeerConnectionState)> on_state;
  std::function<void(std::shared_ptr<DataChannel>)> on_channel;
  std::function<void()> on_gathering_complete;
  bool gathering_done = false;
  // The connection owns its channels, as the stack does; handlers may hold them weakly.
  std::vector<std::shared_ptr<GstDataChannel>> channels;

  void adopt(const std::shared_ptr<GstDataChannel>& channel) {
    std::lock_guard lock(mutex);
    channels.push_back(channel);
  }
};

void on_gathering_state(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
  if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
  const auto owner = hub_of<ConnectionHub>(data);
  ConnectionHub& hub = *owner;
  std::function<void()> notify;
  {
    std::lock_guard lock(hub.mutex);
    hub.gathering_done = true;
    notify = std::exchange(hub.on_gathering_complete, nullptr);
  }
  if (notify) notify();
}

void on_connection_state(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "connection-state", &state, nullptr);
  const auto owner = hub_of<ConnectionHub>(data);
  ConnectionHub& hub = *owner;
  std::function<void(PeerConnectionState)> handler;
  {
    std::lock_guard lock(hub.mutex);
    if (hub.closed) return;
    handler = hub.on_state;
  }
  if (handler) handler(map_state(state));
}

void on_remote_data_channel(GstElement*, GstWebRTCDataChannel* raw, gpointer data) {
  const auto owner = hub_of<ConnectionHub>(data);
  ConnectionHub& hub = *owner;
  auto channel = std::make_shared<GstDataChannel>(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(raw)));
  std::function<void(std::shared_ptr<DataChannel>)> handler;
  {
    std::lock_guard lock(hub.mutex);
    if (hub.closed) return;
    hub.channels.push_back(channel);
    handler = hub.on_channel;
  }
  if (handler) handler(channel);
}

// Everything the pipeline reports goes to standard error: standard output belongs to the signal protocol.
GstBusSyncReply log_bus_message(GstBus*, GstMessage* message, gpointer) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::fprintf(stderr, "halvix-desktop: webrtc: %s\n", error ? error->message : "pipeline error");
    if (error) g_error_free(error);
  }
  return GST_BUS_DROP;
}

StackError configure_ice_agent(GstElement* webrtc, const IceSettings& settings) {
  if (!settings.stun_server.empty()) g_object_set(webrtc, "stun-server", settings.stun_server.c_str(), nullptr);
  GObject* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (!ice) return "the ICE agent is not available";
  GObject* agent = nullptr;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) g_object_get(ice, "agent", &agent, nullptr);
  g_object_unref(ice);
  if (!agent) return "the ICE agent is not available";
  // UPnP would announce the host on the local network; it never runs.
  g_object_set(agent, "upnp", FALSE, nullptr);
  if (settings.loopback_only) {
    NiceAddress address;
    nice_address_init(&address);
    nice_address_set_from_string(&address, "127.0.0.1");
    nice_agent_add_local_address(NICE_AGENT(agent), &address);
  }
  g_object_unref(agent);
  return std::nullopt;
}

StackError parse_description(const std::string& sdp, GstWebRTCSDPType type, GstWebRTCSessionDescription** out) {
  // The parser takes a C string: an empty one trips its own assertion (printed on standard error), and a zero
  // byte would hide everything after it. Neither is a session description.
  if (sdp.empty()) return "the session description is empty";
  if (sdp.find('\0') != std::string::npos) return "the session description contains a zero byte";
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || !message) {
    if (message) gst_sdp_message_free(message);
    return "the session description could not be parsed";
  }
  // The parser skips lines it does not know, so any text reads as a message; one without its version line or
  // without a media section describes no session, and webrtcbin would only answer it with an empty answer.
  if (!gst_sdp_message_get_version(message) || gst_sdp_message_medias_len(message) == 0) {
    gst_sdp_message_free(message);
    return "the session description has no version line or no media section";
  }
  *out = gst_webrtc_session_description_new(type, message);
  return std::nullopt;
}

}  // namespace

struct WebRtcBinPeerConnection::Impl {
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  GstWebRTCSessionDescription* answer = nullptr;
  std::vector<gulong> signal_ids;
  std::shared_ptr<ConnectionHub> hub = std::make_shared<ConnectionHub>();
  bool closed = false;

  ~Impl() {
    if (answer) gst_webrtc_session_description_free(answer);
    if (pipeline) gst_object_unref(pipeline);
  }

  StackError set_remote(const std::string& sdp, GstWebRTCSDPType type) {
    GstWebRTCSessionDescription* description = nullptr;
    if (auto failure = parse_description(sdp, type, &description)) return failure;
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "set-remote-description", description, promise);
    auto failure = wait_for_promise(promise, "set-remote-description");
    gst_webrtc_session_description_free(description);
    return failure;
  }

  StackError create(const char* action, const char* field, GstWebRTCSessionDescription** out) {
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, action, nullptr, promise);
    GstStructure* reply = nullptr;
    if (auto failure = wait_for_promise(promise, action, &reply)) return failure;
    GstWebRTCSessionDescription* description = nullptr;
    if (reply) {
      gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
      gst_structure_free(reply);
    }
    if (!description) return std::string(action) + " gave no description";
    if (*out) gst_webrtc_session_description_free(*out);
    *out = description;
    return std::nullopt;
  }

  StackError set_local(GstWebRTCSessionDescription* description) {
    if (!description) return "there is no local description to set";
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "set-local-description", description, promise);
    return wait_for_promise(promise, "set-local-description");
  }
};

std::unique_ptr<WebRtcBinPeerConnection> WebRtcBinPeerConnection::create(const IceSettings& settings,
                                                                         std::string& error) {
  if (auto failure = ensure_webrtc_stack()) {
    error = *failure;
    return nullptr;
  }
  auto impl = std::make_shared<Impl>();
  impl->pipeline = gst_pipeline_new(nullptr);
  impl->webrtc = gst_element_factory_make("webrtcbin", nullptr);
  if (!impl->pipeline || !impl->webrtc) {
    if (impl->webrtc) gst_object_unref(impl->webrtc);
    error = "webrtcbin is not available";
    return nullptr;
  }
  gst_bin_add(GST_BIN(impl->pipeline), impl->webrtc);
  if (auto failure = configure_ice_agent(impl->webrtc, settings)) {
    error = *failure;
    return nullptr;
  }
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(impl->pipeline));
  gst_bus_set_sync_handler(bus, &log_bus_message, nullptr, nullptr);
  gst_object_unref(bus);

  impl->signal_ids.push_back(connect_shared(impl->webrtc, "notify::ice-gathering-state",
                                            G_CALLBACK(&on_gathering_state), impl->hub));
  impl->signal_ids.push_back(
      connect_shared(impl->webrtc, "notify::connection-state", G_CALLBACK(&on_connection_state), impl->hub));
  impl->signal_ids.push_back(
      connect_shared(impl->webrtc, "on-data-channel", G_CALLBACK(&on_remote_data_channel), impl->hub));

  if (gst_element_set_state(impl->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    disconnect_all(impl->webrtc, impl->signal_ids);
    gst_element_set_state(impl->pipeline, GST_STATE_NULL);
    error = "the webrtc pipeline could not be started";
    return nullptr;
  }
  return std::unique_ptr<WebRtcBinPeerConnection>(new WebRtcBinPeerConnection(std::move(impl)));
}

WebRtcBinPeerConnection::WebRtcBinPeerConnection(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebRtcBinPeerConnection::~WebRtcBinPeerConnection() { close(); }

void WebRtcBinPeerConnection::on_connection_state_change(std::function<void(PeerConnectionState)> handler) {
  std::lock_guard lock(impl_->hub->mutex);
  impl_->hub->on_state = std::move(handler);
}

void WebRtcBinPeerConnection::on_data_channel(std::function<void(std::shared_ptr<DataChannel>)> handler) {
  std::lock_guard lock(impl_->hub->mutex);
  impl_->hub->on_channel = std::move(handler);
}

StackError WebRtcBinPeerConnection::set_remote_offer(const std::string& sdp) {
  return impl_->set_remote(sdp, GST_WEBRTC_SDP_TYPE_OFFER);
}

StackError WebRtcBinPeerConnection::create_answer() {
  return impl_->create("create-answer", "answer", &impl_->answer);
}

void WebRtcBinPeerConnection::on_gathering_complete(std::function<void()> notify) {
  {
    std::lock_guard lock(impl_->hub->mutex);
    if (!impl_->hub->gathering_done) {
      impl_->hub->on_gathering_complete = std::move(notify);
      return;
    }
  }
  if (notify) notify();
}

bool WebRtcBinPeerConnection::gathering_complete() const {
  std::lock_guard lock(impl_->hub->mutex);
  return impl_->hub->gathering_done;
}

StackError WebRtcBinPeerConnection::set_local_answer() { return impl_->set_local(impl_->answer); }

std::optional<std::string> WebRtcBinPeerConnection::local_description() const {
  GstWebRTCSessionDescription* description = nullptr;
  g_object_get(impl_->webrtc, "local-description", &description, nullptr);
  if (!description) return std::nullopt;
  std::optional<std::string> text;
  if (gchar* sdp = description->sdp ? gst_sdp_message_as_text(description->sdp) : nullptr) {
    text = sdp;
    g_free(sdp);
  }
  gst_webrtc_session_description_free(description);
  return text;
}

StackError WebRtcBinPeerConnection::close() {
  if (impl_->closed) return std::nullopt;
  impl_->closed = true;
  std::vector<std::shared_ptr<GstDataChannel>> channels;
  {
    std::lock_guard lock(impl_->hub->mutex);
    impl_->hub->closed = true;
    impl_->hub->on_state = nullptr;
    impl_->hub->on_channel = nullptr;
    impl_->hub->on_gathering_complete = nullptr;
    channels.swap(impl_->hub->channels);
  }
  for (auto& channel : channels) channel->shut();
  const auto deadline = std::chrono::steady_clock::now() + kChannelCloseWait;
  for (auto& channel : channels) channel->wait_closed(deadline);
  // Our side counts as closed once the peer's reset arrived; the acknowledgement of that reset still has to
  // leave before the transport goes, or the peer never learns that its channel closed.
  if (!channels.empty()) std::this_thread::sleep_for(kCloseLinger);
  disconnect_all(impl_->webrtc, impl_->signal_ids);
  // webrtcbin has no close action: stopping the pipeline tears ICE, DTLS and SCTP down.
  if (gst_element_set_state(impl_->pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
    return "the webrtc pipeline could not be stopped";
  return std::nullopt;
}

std::shared_ptr<DataChannel> WebRtcBinPeerConnection::create_data_channel(const std::string& label, bool ordered,
                                                                         std::string& error) {
  GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, ordered ? TRUE : FALSE, nullptr);
  GstWebRTCDataChannel* raw = nullptr;
  g_signal_emit_by_name(impl_->webrtc, "create-data-channel", label.c_str(), options, &raw);
  gst_structure_free(options);
  if (!raw) {
    error = "the data channel could not be created";
    return nullptr;
  }
  auto channel = std::make_shared<GstDataChannel>(raw);
  impl_->hub->adopt(channel);
  return channel;
}

StackError WebRtcBinPeerConnection::create_offer_and_set_local() {
  GstWebRTCSessionDescription* offer = nullptr;
  if (auto failure = impl_->create("create-offer", "offer", &offer)) return failure;
  auto failure = impl_->set_local(offer);
  gst_webrtc_session_description_free(offer);
  return failure;
}

StackError WebRtcBinPeerConnection::set_remote_answer(const std::string& sdp) {
  return impl_->set_remote(sdp, GST_WEBRTC_SDP_TYPE_ANSWER);
}

}  // namespace halvix
