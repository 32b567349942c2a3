#pragma once
// A bounded queue between the WebRTC stack's handlers (senders, any thread, never waiting) and the session
// loop (one receiver). It reports closed to the receiver once every sender is gone, and to senders once the
// receiver is gone.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace halvix {

template <typename T>
class BoundedQueue {
  struct State {
    explicit State(std::size_t capacity) : capacity(capacity) {}
    std::mutex mutex;
    std::deque<T> items;
    const std::size_t capacity;
    std::size_t senders = 0;
    bool receiver_alive = true;
    std::function<void()> wake;  // the receiver's bell

    void notify() {
      std::function<void()> to_call;
      {
        std::lock_guard lock(mutex);
        to_call = wake;
      }
      if (to_call) to_call();
    }
  };

public:
  enum class SendResult { sent, full, closed };

  class Sender {
  public:
    Sender(const Sender& other) : state_(other.state_) { attach(); }
    Sender& operator=(const Sender& other) {
      if (this != &other) {
        detach();
        state_ = other.state_;
        attach();
      }
      return *this;
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender&& other) noexcept {
      if (this != &other) {
        detach();
        state_ = std::move(other.state_);
      }
      return *this;
    }
    ~Sender() { detach(); }

    // Never waits: a full queue or a gone receiver refuses the item.
    SendResult try_send(T item) const {
      {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return SendResult::closed;
        if (state_->items.size() >= state_->capacity) return SendResult::full;
        state_->items.push_back(std::move(item));
      }
      state_->notify();
      return SendResult::sent;
    }

  private:
    friend class BoundedQueue;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) { attach(); }
    void attach() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    void detach() {
      if (!state_) return;
      bool last = false;
      {
        std::lock_guard lock(state_->mutex);
        last = --state_->senders == 0;
      }
      if (last) state_->notify();
      state_.reset();
    }
    std::shared_ptr<State> state_;
  };

  class Receiver {
  public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
      if (!state_) return;
      std::deque<T> left;
      std::function<void()> wake;
      {
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        wake.swap(state_->wake);
        left.swap(state_->items);
      }
      // Destroyed outside the lock: an item may own a sender of this very queue (a channel's handlers).
    }

    // `wake` runs after every send and when the last sender goes.
    void set_wake(std::function<void()> wake) {
      std::lock_guard lock(state_->mutex);
      state_->wake = std::move(wake);
    }

    enum class Status { item, empty, closed };
    // Takes the next item; `closed` only once it is empty and every sender is gone.
    Status try_receive(std::optional<T>& out) {
      std::lock_guard lock(state_->mutex);
      if (!state_->items.empty()) {
        out = std::move(state_->items.front());
        state_->items.pop_front();
        return Status::item;
      }
      return state_->senders == 0 ? Status::closed : Status::empty;
    }

  private:
    friend class BoundedQueue;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> create(std::size_t capacity) {
    auto state = std::make_shared<State>(capacity);
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace halvix
