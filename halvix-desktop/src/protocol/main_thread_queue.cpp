#include "protocol/main_thread_queue.hpp"

namespace halvix {

bool MainThreadQueue::post(Job job) {
  std::lock_guard lock(mutex_);
  if (jobs_.size() >= kCapacity) return false;
  jobs_.push_back(std::move(job));
  return true;
}

void MainThreadQueue::drain() {
  while (true) {
    Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

MainThreadQueue& main_thread_queue() {
  // Never destroyed: detached threads may still post while the process exits.
  static MainThreadQueue& queue = *new MainThreadQueue;
  return queue;
}

void post_to_main_thread(MainThreadQueue::Job job) { main_thread_queue().post(std::move(job)); }

void drain_main_thread_queue() { main_thread_queue().drain(); }

}  // namespace halvix
