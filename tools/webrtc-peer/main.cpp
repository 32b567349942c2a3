// webrtc-peer: the remote end of a remote-desktop session, for tests and benchmarks.
//
//   webrtc-peer [--loopback] [--stun URL] [--label NAME] [--unordered] [--frames-dir DIR]
//
// It creates the data channel, gathers fully and prints {"event":"offer","sdp":...}. Then it reads lines on
// standard input: the desktop's answer line {"sdp":...,"type":"answer"}, and commands
//   {"cmd":"input","event":{...}}   send an input event, numbered with the next sequence
//   {"cmd":"send","text":"..."}     send a text message as it is
//   {"cmd":"send_binary","bytes":N} send N binary bytes
//   {"cmd":"ping_every","ms":N}     send numbered pings every N ms (0 stops)
//   {"cmd":"close"}                 close and end (so does the end of input)
// What happens is reported as JSON lines: offer, answer_set, state, open, frame, text, close, sent, error.
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "frame_assembler.hpp"
#include "peer_output.hpp"
#include "remote_desktop/webrtc_stack.hpp"
#include "remote_desktop/webrtcbin_peer_connection.hpp"

using nlohmann::json;
using webrtc_peer::emit;

namespace {

struct Options {
  halvix::IceSettings ice{.stun_server = "", .loopback_only = false};
  std::string label = "halvix-desktop-v1";
  bool ordered = true;
  std::string frames_dir;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--loopback") options.ice.loopback_only = true;
    else if (arg == "--unordered") options.ordered = false;
    else if (arg == "--stun" && has_value) options.ice.stun_server = halvix::normalize_stun_url(argv[++i]);
    else if (arg == "--label" && has_value) options.label = argv[++i];
    else if (arg == "--frames-dir" && has_value) options.frames_dir = argv[++i];
    else return false;
  }
  return true;
}

// Sends numbered messages; the counter and the send are one step so sequences leave in order.
class Sender {
public:
  explicit Sender(std::shared_ptr<halvix::DataChannel> channel) : channel_(std::move(channel)) {}

  // The sequence advances only with a message that left.
  json send_event(json event) {
    std::lock_guard lock(mutex_);
    event["sequence"] = sequence_ + 1;
    if (auto failure = channel_->send_text(event.dump())) return {{"event", "send_failed"}, {"error", *failure}};
    return {{"event", "sent"}, {"sequence", ++sequence_}};
  }

  json send_text(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (auto failure = channel_->send_text(text)) return {{"event", "send_failed"}, {"error", *failure}};
    return {{"event", "sent"}};
  }

  json send_binary(std::size_t bytes) {
    std::vector<std::byte> data(bytes, std::byte{0x42});
    std::lock_guard lock(mutex_);
    if (auto failure = channel_->send_binary(data)) return {{"event", "send_failed"}, {"error", *failure}};
    return {{"event", "sent"}};
  }

private:
  std::mutex mutex_;
  std::shared_ptr<halvix::DataChannel> channel_;
  std::uint64_t sequence_ = 0;
};

// Sends a ping every period until stopped.
class Pinger {
public:
  explicit Pinger(Sender& sender) : sender_(sender) {}
  ~Pinger() { set_period(0); }

  void set_period(int ms) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (ms <= 0) return;
    stop_ = false;
    thread_ = std::thread([this, ms] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        lock.unlock();
        if (auto result = sender_.send_event({{"type", "ping"}}); result["event"] != "sent") emit(result);
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
      }
    });
  }

private:
  Sender& sender_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr, "usage: webrtc-peer [--loopback] [--stun URL] [--label NAME] [--unordered] [--frames-dir DIR]\n");
    return 64;
  }
  halvix::prewarm_webrtc_stack();
  std::string error;
  auto connection = halvix::WebRtcBinPeerConnection::create(options.ice, error);
  if (!connection) {
    emit({{"event", "error"}, {"error", error}});
    return 1;
  }
  connection->on_connection_state_change([](halvix::PeerConnectionState state) {
    emit({{"event", "state"}, {"state", std::string(halvix::peer_connection_state_name(state))}});
  });

  auto channel = connection->create_data_channel(options.label, options.ordered, error);
  if (!channel) {
    emit({{"event", "error"}, {"error", error}});
    return 1;
  }
  std::mutex frames_mutex;
  webrtc_peer::FrameAssembler frames(options.frames_dir);
  halvix::DataChannel::Handlers handlers;
  handlers.on_open = [] { emit({{"event", "open"}}); };
  handlers.on_message = [&](std::string_view data, bool is_text) {
    std::lock_guard lock(frames_mutex);
    for (const auto& event : is_text ? frames.on_text(data) : frames.on_binary(data)) emit(event);
  };
  handlers.on_close = [] { emit({{"event", "close"}}); };
  handlers.on_error = [](std::string_view text) { emit({{"event", "channel_error"}, {"error", std::string(text)}}); };
  channel->set_handlers(std::move(handlers));

  std::mutex gather_mutex;
  std::condition_variable gathered;
  bool gathering_done = false;
  if (auto failure = connection->create_offer_and_set_local()) {
    emit({{"event", "error"}, {"error", *failure}});
    return 1;
  }
  connection->on_gathering_complete([&] {
    {
      std::lock_guard lock(gather_mutex);
      gathering_done = true;
    }
    gathered.notify_all();
  });
  {
    std::unique_lock lock(gather_mutex);
    gathered.wait_for(lock, std::chrono::seconds(10), [&] { return gathering_done; });
  }
  const auto offer = connection->local_description();
  if (!offer) {
    emit({{"event", "error"}, {"error", "no offer"}});
    return 1;
  }
  emit({{"event", "offer"}, {"sdp", *offer}, {"gathered", gathering_done}});

  Sender sender(channel);
  Pinger pinger(sender);
  std::string line;
  while (std::getline(std::cin, line)) {
    const json message = json::parse(line, nullptr, false);
    if (!message.is_object()) {
      if (!line.empty()) emit({{"event", "error"}, {"error", "not a JSON object"}, {"line", line}});
      continue;
    }
    if (message.value("type", "") == "answer" && message.contains("sdp") && message["sdp"].is_string()) {
      if (auto failure = connection->set_remote_answer(message["sdp"].get<std::string>()))
        emit({{"event", "error"}, {"error", *failure}});
      else
        emit({{"event", "answer_set"}});
      continue;
    }
    const std::string command = message.value("cmd", "");
    if (command == "input" && message.contains("event") && message["event"].is_object()) {
      emit(sender.send_event(message["event"]));
    } else if (command == "send" && message.contains("text") && message["text"].is_string()) {
      emit(sender.send_text(message["text"].get<std::string>()));
    } else if (command == "send_binary" && message.contains("bytes") && message["bytes"].is_number_unsigned()) {
      emit(sender.send_binary(message["bytes"].get<std::size_t>()));
    } else if (command == "ping_every" && message.contains("ms") && message["ms"].is_number_integer()) {
      pinger.set_period(message["ms"].get<int>());
    } else if (command == "close") {
      break;
    } else {
      emit({{"event", "error"}, {"error", "unknown command"}, {"line", line}});
    }
  }
  pinger.set_period(0);
  if (auto failure = connection->close()) emit({{"event", "error"}, {"error", *failure}});
  emit({{"event", "bye"}});
  return 0;
}
