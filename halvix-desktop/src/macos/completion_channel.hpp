#pragma once
// Hands one result from a completion handler running on another thread to the thread that waits for it.
// The wait is bounded; a result that arrives after the waiter gave up is dropped.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/platform.hpp"

namespace halvix {

template <class T>
class CompletionChannel {
  // Declared before Sender, which names it.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> result;
    bool closed = false;
  };

 public:
  CompletionChannel() : shared_(std::make_shared<Shared>()) {}

  // The sending end for a completion handler; only the first result is kept. Copies stay valid after the
  // channel is gone.
  class Sender {
   public:
    void send(T value) const {
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed || shared_->result) return;
        shared_->result.emplace(std::move(value));
      }
      shared_->ready.notify_all();
    }

   private:
    friend class CompletionChannel;
    explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  Sender sender() const { return Sender(shared_); }

  // Waits at most `limit` of platform time for the result; closes the channel either way.
  std::optional<T> wait_for(std::chrono::nanoseconds limit) {
    plat::Clock& clock = plat::current().clock();
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait_for(lock, clock.to_real(limit), [this] { return shared_->result.has_value(); });
    shared_->closed = true;
    return std::move(shared_->result);
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// How long the host waits for any screen-capture completion.
inline constexpr std::chrono::seconds capture_completion_limit{5};

}  // namespace halvix
