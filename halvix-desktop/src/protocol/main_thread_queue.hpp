// Jobs that other threads hand to the main thread. The queue holds at most 256 pending jobs so that a
// stalled main thread cannot make posters grow memory; a job posted to a full queue is dropped.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace halvix {

class MainThreadQueue {
 public:
  using Job = std::function<void()>;
  static constexpr std::size_t kCapacity = 256;

  // Appends the job unless 256 are pending; never blocks beyond the queue's mutex. True when queued.
  bool post(Job job);
  // Runs every pending job and every job posted while it runs, in posting order, with the mutex released.
  void drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Job> jobs_;
};

// The process's queue; its jobs run on the main thread after each run-loop slice.
MainThreadQueue& main_thread_queue();
void post_to_main_thread(MainThreadQueue::Job job);
void drain_main_thread_queue();

}  // namespace halvix
