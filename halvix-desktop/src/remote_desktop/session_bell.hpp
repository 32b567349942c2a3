#pragma once
// One wake-up source for a loop that waits on several things at once (stop flag, queues, ICE gathering,
// timers): each source rings the bell, the loop re-examines its branches after every ring.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace halvix {

class SessionBell {
public:
  void ring() {
    {
      std::lock_guard lock(mutex_);
      ++rings_;
    }
    changed_.notify_all();
  }

  // Read before examining the branches; waiting with it cannot miss a ring that came in between.
  std::uint64_t rings() const {
    std::lock_guard lock(mutex_);
    return rings_;
  }

  // Returns when the bell rang since `seen`, or after `real_limit` of real time.
  void wait(std::uint64_t seen, std::chrono::nanoseconds real_limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, real_limit, [&] { return rings_ != seen; });
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t rings_ = 0;
};

}  // namespace halvix
