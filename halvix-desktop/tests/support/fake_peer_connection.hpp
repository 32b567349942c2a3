#pragma once
// A scriptable PeerConnection and DataChannel for unit tests of the session: the test plays the remote peer
// (announces channels, opens them, delivers messages, changes the connection state) and reads back what the
// session sent. Every call is safe from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "remote_desktop/peer_connection.hpp"

namespace halvix::test {

class FakeDataChannel final : public DataChannel {
public:
  struct Sent {
    bool is_text;
    std::string data;
  };

  FakeDataChannel(std::string label, bool ordered) : label_(std::move(label)), ordered_(ordered) {}

  std::string label() const override { return label_; }
  bool ordered() const override { return ordered_; }

  void set_handlers(Handlers handlers) override {
    std::lock_guard lock(mutex_);
    handlers_ = std::make_shared<Handlers>(std::move(handlers));
  }

  std::uint64_t buffered_amount() const override { return buffered.load(); }

  StackError send_text(std::string_view text) override { return record(true, text); }
  StackError send_binary(std::span<const std::byte> data) override {
    return record(false, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }

  // ---- the remote peer's side ----
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    if (auto h = handlers(); h && h->on_open) h->on_open();
  }
  void deliver(std::string_view data, bool is_text = true) {
    if (auto h = handlers(); h && h->on_message) h->on_message(data, is_text);
  }
  void close_remote() {
    {
      std::lock_guard lock(mutex_);
      open_ = false;
    }
    if (auto h = handlers(); h && h->on_close) h->on_close();
  }
  bool has_handlers() const {
    std::lock_guard lock(mutex_);
    return handlers_ != nullptr;
  }
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  // Every later send fails with `text`; safe while the session is sending.
  void fail_sends(std::string text) {
    std::lock_guard lock(mutex_);
    send_failure_ = std::move(text);
  }

  std::atomic<std::uint64_t> buffered{0};

private:
  std::shared_ptr<Handlers> handlers() const {
    std::lock_guard lock(mutex_);
    return handlers_;
  }
  StackError record(bool is_text, std::string_view data) {
    std::lock_guard lock(mutex_);
    if (send_failure_) return send_failure_;
    if (!open_) return std::string("channel is not open");
    sent_.push_back({is_text, std::string(data)});
    return std::nullopt;
  }

  const std::string label_;
  const bool ordered_;
  mutable std::mutex mutex_;
  std::shared_ptr<Handlers> handlers_;
  bool open_ = false;
  std::optional<std::string> send_failure_;
  std::vector<Sent> sent_;
};

class FakePeerConnection final : public PeerConnection {
public:
  // ---- scripted results (set before the session runs) ----
  StackError remote_offer_failure;
  StackError answer_failure;
  StackError local_failure;
  StackError close_failure;
  std::optional<std::string> answer_sdp = std::string("v=0\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n");
  bool gather_on_set_local = true;  // false: gathering never completes unless the test calls complete_gathering

  void on_connection_state_change(std::function<void(PeerConnectionState)> handler) override {
    std::lock_guard lock(mutex_);
    on_state_ = std::move(handler);
  }
  void on_data_channel(std::function<void(std::shared_ptr<DataChannel>)> handler) override {
    std::lock_guard lock(mutex_);
    on_channel_ = std::move(handler);
  }
  StackError set_remote_offer(const std::string& sdp) override {
    log("set_remote_offer");
    std::lock_guard lock(mutex_);
    offer_ = sdp;
    return remote_offer_failure;
  }
  StackError create_answer() override {
    log("create_answer");
    return answer_failure;
  }
  void on_gathering_complete(std::function<void()> notify) override {
    log("on_gathering_complete");
    bool now = false;
    {
      std::lock_guard lock(mutex_);
      if (gathered_) now = true;
      else on_gathered_ = std::move(notify);
    }
    if (now && notify) notify();
  }
  bool gathering_complete() const override {
    std::lock_guard lock(mutex_);
    return gathered_;
  }
  StackError set_local_answer() override {
    log("set_local_answer");
    if (local_failure) return local_failure;
    {
      std::lock_guard lock(mutex_);
      local_set_ = true;
    }
    if (gather_on_set_local) complete_gathering();
    return std::nullopt;
  }
  std::optional<std::string> local_description() const override {
    std::lock_guard lock(mutex_);
    if (!local_set_) return std::nullopt;
    return answer_sdp;
  }
  StackError close() override {
    log("close");
    std::lock_guard lock(mutex_);
    closed_ = true;
    on_state_ = nullptr;
    on_channel_ = nullptr;
    return close_failure;
  }

  // ---- the remote peer's side ----
  void complete_gathering() {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      gathered_ = true;
      notify = std::move(on_gathered_);
    }
    if (notify) notify();
  }
  std::shared_ptr<FakeDataChannel> announce(std::string label = "halvix-desktop-v1", bool ordered = true) {
    auto channel = std::make_shared<FakeDataChannel>(std::move(label), ordered);
    std::function<void(std::shared_ptr<DataChannel>)> handler;
    {
      std::lock_guard lock(mutex_);
      handler = on_channel_;
    }
    if (handler) handler(channel);
    return channel;
  }
  void change_state(PeerConnectionState state) {
    std::function<void(PeerConnectionState)> handler;
    {
      std::lock_guard lock(mutex_);
      handler = on_state_;
    }
    if (handler) handler(state);
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  std::string offer() const {
    std::lock_guard lock(mutex_);
    return offer_;
  }

private:
  void log(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::function<void(PeerConnectionState)> on_state_;
  std::function<void(std::shared_ptr<DataChannel>)> on_channel_;
  std::function<void()> on_gathered_;
  bool gathered_ = false;
  bool local_set_ = false;
  bool closed_ = false;
  std::string offer_;
  std::vector<std::string> calls_;
};

// Hands a test-owned fake to code that takes ownership of its connection (the peer stage), so the test can
// still look at it afterwards.
class SharedPeerConnection final : public PeerConnection {
public:
  explicit SharedPeerConnection(std::shared_ptr<FakePeerConnection> fake) : fake_(std::move(fake)) {}
  void on_connection_state_change(std::function<void(PeerConnectionState)> h) override {
    fake_->on_connection_state_change(std::move(h));
  }
  void on_data_channel(std::function<void(std::shared_ptr<DataChannel>)> h) override {
    fake_->on_data_channel(std::move(h));
  }
  StackError set_remote_offer(const std::string& sdp) override { return fake_->set_remote_offer(sdp); }
  StackError create_answer() override { return fake_->create_answer(); }
  void on_gathering_complete(std::function<void()> notify) override { fake_->on_gathering_complete(std::move(notify)); }
  bool gathering_complete() const override { return fake_->gathering_complete(); }
  StackError set_local_answer() override { return fake_->set_local_answer(); }
  std::optional<std::string> local_description() const override { return fake_->local_description(); }
  StackError close() override { return fake_->close(); }

private:
  std::shared_ptr<FakePeerConnection> fake_;
};

}  // namespace halvix::test
